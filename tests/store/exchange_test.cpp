/*
 * Tests exporting stored trees and importing tree files. importedText rewrites a received JSON
 * object into the store's normal form with a given id and modified value, and refuses anything but
 * one object. The Exchange fixture writes tree files into a StoreHome, then posts to routeExport
 * and routeImport. routeExport copies a stored file's bytes into the output folder under its
 * title. routeImport stores each received tree under a new id, and listTrees and treePath show
 * what was stored.
 */
#include "store/exchange.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "store/store_routes.h"
#include "store/tree_id.h"
#include "store/tree_store.h"
#include "tests/store/store_home.h"

namespace fs = std::filesystem;

namespace {

// kId is the id of the tree the fixture stores, and kNewId is the id importedText is told to
// write.
constexpr char kId[] = "0123456789abcdef";
constexpr char kNewId[] = "fedcba9876543210";

struct Rewrite {
  std::string received;
  std::string stored;
  const char* why;
};

TEST(ImportedText, RewritesInTheNormalForm) {
  const Rewrite cases[] = {
      {R"({"title":"t","people":{},"modified":5,"id":"x"})",
       R"({"id":"fedcba9876543210","modified":1734000000000,"people":{},"title":"t"})",
       "id and modified replaced, keys sorted"},
      {R"({"people":{"p1":{"unions":[],"photo":"","name":"a","honor":"","dates":"","note":""}}})",
       R"({"id":"fedcba9876543210","modified":1734000000000,"people":{"p1":{"dates":"","honor":"","name":"a","note":"","photo":"","unions":[]}}})",
       "keys sorted inside every person"},
      {R"({"b":{"z":[{"y":1,"x":2}],"a":0}})",
       R"({"b":{"a":0,"z":[{"x":2,"y":1}]},"id":"fedcba9876543210","modified":1734000000000})",
       "keys sorted at every depth, array order kept"},
      {R"({"Z":1,"a":2,"_":3,"é":4})",
       R"({"Z":1,"_":3,"a":2,"id":"fedcba9876543210","modified":1734000000000,"é":4})",
       "by byte: capitals, then underscore, then small letters, then other letters"},
      {R"({"n":[1.0,-0.5,1e2,1E21,1.5e-7,0.000001,9007199254740993,-0]})",
       R"({"id":"fedcba9876543210","modified":1734000000000,"n":[1,-0.5,100,1e+21,1.5e-7,0.000001,9007199254740992,-0]})",
       "numbers as doubles in their shortest form"},
      {R"({"a":1,"a":2,"p":{"x":"first","x":"last"}})",
       R"({"a":2,"id":"fedcba9876543210","modified":1734000000000,"p":{"x":"last"}})",
       "a key written twice keeps its later value"},
      {R"({"modified":"yesterday","id":12})",
       R"({"id":"fedcba9876543210","modified":1734000000000})",
       "modified and id of any type replaced"},
      {"{\"s\":\"<b>&\\u2028\\/\\u00e9\xFF\"}",
       "{\"id\":\"fedcba9876543210\",\"modified\":1734000000000,\"s\":\"\\u003cb\\u003e\\u0026\\u2028/\xC3\xA9\xEF\xBF\xBD\"}",
       "strings in the host's form"},
      {"{\"people\":{\"\x80\":{\"name\":\"a\"},\"\x81\":{\"name\":\"b\"}}}",
       "{\"id\":\"fedcba9876543210\",\"modified\":1734000000000,\"people\":{\"\xEF\xBF\xBD\":{\"name\":\"b\"}}}",
       "keys that are not UTF-8 made valid first, so the later of two equal keys wins"},
      {"{\"\xC0\":1,\"\xEF\xBC\x81\":2}",
       "{\"id\":\"fedcba9876543210\",\"modified\":1734000000000,\"\xEF\xBC\x81\":2,\"\xEF\xBF\xBD\":1}",
       "keys sorted after they are made valid"},
      {R"({"s":"\ud83d!","\udc00":1})",
       "{\"id\":\"fedcba9876543210\",\"modified\":1734000000000,\"s\":\"\xEF\xBF\xBD!\",\"\xEF\xBF\xBD\":1}",
       "half a surrogate pair becomes U+FFFD"},
      {R"({"n":[1e-400,-1e-400],"\u0069d":5})",
       R"({"id":"fedcba9876543210","modified":1734000000000,"n":[0,-0]})",
       "numbers too small for a double are zero; an escaped key is the key it spells"},
      {"\n {\t\"t\" : true , \"f\":false,\"n\":null }\n",
       R"({"f":false,"id":"fedcba9876543210","modified":1734000000000,"n":null,"t":true})",
       "white space dropped, literals kept"},
  };
  for (const auto& c : cases) {
    // A fixed modified value keeps the expected text the same on every run.
    auto text = importedText(c.received, kNewId, 1734000000000);
    ASSERT_TRUE(text) << c.why << ": " << text.error().text;
    EXPECT_EQ(*text, c.stored) << c.why;
  }
}

// A text without escapes is written from its bytes as they stand; it must come out as the same
// text written with escapes does.
TEST(ImportedText, TextsWithAndWithoutEscapesComeOutAlike) {
  // The second input gives the first one's escaped characters as raw bytes, so the writer must
  // produce identical output whether or not the input used escapes.
  const std::string stored = "{\"id\":\"fedcba9876543210\",\"modified\":1734000000000,\"s\":\"\\u003cb\\u003e\\u0026\\u2028/\xC3\xA9\xEF\xBF\xBD\"}";
  for (std::string received : {"{\"s\":\"<b>&\\u2028\\/\\u00e9\xFF\"}", "{\"s\":\"<b>&\xE2\x80\xA8/\xC3\xA9\xFF\"}"}) {
    auto text = importedText(received, kNewId, 1734000000000);
    ASSERT_TRUE(text) << received;
    EXPECT_EQ(*text, stored) << received;
  }
}

// Whole values of 1e17 and up are written with the shortest digits that read back, then zeros,
// not with every digit of the double's exact value.
TEST(ImportedText, LargeWholeNumbersUseTheShortestDigits) {
  // 123456789012345678901 reads as the nearest double. Its shortest digits that read back are
  // 12345678901234568, which are then padded with zeros.
  auto text = importedText(R"({"n":[123456789012345678901,1e20]})", kNewId, 1);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"id":"fedcba9876543210","modified":1,"n":[123456789012345680000,100000000000000000000]})");
}

TEST(ImportedText, RefusesAnythingButOneObject) {
  // Every one of these must fail with the same not-a-tree text: other JSON values, nothing at all,
  // an unclosed object, and an object followed by anything, even another object.
  const char* bodies[] = {"null", "[]", "[{}]", "\"text\"", "12", "true", "", "{", "{} {}", "{}x"};
  for (const char* body : bodies) {
    auto text = importedText(body, kNewId, 1);
    ASSERT_FALSE(text) << body;
    EXPECT_EQ(text.error().text, "הקובץ אינו עץ משפחה") << body;
  }
}

class Exchange : public ::testing::Test {
 protected:
  // Writes a tree file for kId with a space, any extra members and a trailing newline, and returns
  // those bytes. Export must copy them exactly, not in the normal form.
  std::string store(const std::string& title, const std::string& extra = "") {
    std::string bytes = "{\"id\":\"0123456789abcdef\", \"title\":\"" + title +
                        "\",\"people\":{\"p\":{\"name\":\"a\"}},\"modified\":7" + extra + "}\n";
    StoreHome::write(home_.trees() / "0123456789abcdef.json", bytes);
    return bytes;
  }

  StoreHome home_;
};

TEST_F(Exchange, ExportCopiesTheStoredBytesUnderTheTitle) {
  // The <, >, :, / and ? in the title are dropped from the file name, which gets the extension
  // .etz.
  std::string bytes = store("משפחת <כהן>: ענף/צפון?", ",\"x\":1.0");
  Reply reply = home_.post(routeExport, R"({"id":"0123456789abcdef"})");
  ASSERT_EQ(reply.status, 200) << reply.body;
  fs::path file = home_.output() / "משפחת כהן ענףצפון.etz";
  EXPECT_EQ(reply.body, "{\"name\":\"משפחת כהן ענףצפון.etz\",\"path\":\"" + file.string() + "\"}\n");
  // The file matches the stored bytes exactly, keeping the 1.0, the space and the trailing
  // newline.
  EXPECT_EQ(StoreHome::read(file), bytes);

  // Exporting again adds (2) to the name and leaves the first file as it was.
  reply = home_.post(routeExport, R"({"id":"0123456789abcdef"})");
  EXPECT_EQ(reply.body, "{\"name\":\"משפחת כהן ענףצפון (2).etz\",\"path\":\"" +
                            (home_.output() / "משפחת כהן ענףצפון (2).etz").string() + "\"}\n");
  EXPECT_EQ(StoreHome::read(file), bytes);  // the first file untouched
}

TEST_F(Exchange, ExportOfABrokenDocumentUsesTheDefaultName) {
  // Although this file has a title, it is not a whole tree, so it is saved under the default name
  // with its bytes unchanged.
  StoreHome::write(home_.trees() / "0123456789abcdef.json", "{\"title\":\"x\"}");
  Reply reply = home_.post(routeExport, R"({"id":"0123456789abcdef"})");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(StoreHome::read(home_.output() / "עץ משפחה.etz"), "{\"title\":\"x\"}");
}

TEST_F(Exchange, ExportGoesToTheDocumentsFolderOfUserDirs) {
  // The output folder follows XDG_DOCUMENTS_DIR from user-dirs.dirs and adds a subfolder for
  // exported trees.
  StoreHome::write(home_.path() / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/מסמכים\"\n");
  std::string bytes = store("t");
  ASSERT_EQ(home_.post(routeExport, R"({"id":"0123456789abcdef"})").status, 200);
  EXPECT_EQ(StoreHome::read(home_.path() / "מסמכים" / "עצי משפחה" / "t.etz"), bytes);
}

TEST_F(Exchange, ExportFailures) {
  store("t");
  const char* unknown[] = {R"({"id":"00000000000000a1"})", R"({"id":"0123456789ABCDEF"})",
                           R"({"id":"../trees/0123456789abcdef"})", "", "[]"};
  // An unknown id, capital letters, a path, an empty body and a non-object all get the same
  // not-found reply, and none of them creates the output folder.
  for (const char* body : unknown) {
    Reply reply = home_.post(routeExport, body);
    EXPECT_EQ(reply.status, 400) << body;
    EXPECT_EQ(reply.body, "העץ לא נמצא\n") << body;
  }
  EXPECT_FALSE(fs::exists(home_.output()));

  // A file where Documents should be makes creating the folder fail, and the reply gives the
  // output folder's path.
  StoreHome::write(home_.path() / "Documents", "a file where the folder should be");
  Reply reply = home_.post(routeExport, R"({"id":"0123456789abcdef"})");
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.body, "לא הצלחנו ליצור את התיקייה " + home_.output().string() + "\n");
}

TEST_F(Exchange, ImportStoresANewTreeEachTime) {
  // The received id and modified are ignored. Each import gets a new valid id and a modified value
  // above 1700000000000, while the rest is stored in the normal form.
  std::string received = R"({"title":"<t>","people":{"p":{"name":"a","age":1.0}},"id":"0123456789abcdef","modified":"text","v":1})";
  Reply first = home_.post(routeImport, received);
  Reply second = home_.post(routeImport, received);
  ASSERT_EQ(first.status, 200) << first.body;
  ASSERT_EQ(second.status, 200) << second.body;
  // listTrees gives one head per stored tree, with its id, title, person count and modified value.
  auto heads = listTrees();
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_NE(heads[0].id, heads[1].id);
  for (const auto& head : heads) {
    EXPECT_TRUE(isTreeId(head.id));
    EXPECT_NE(head.id, kId);
    EXPECT_EQ(head.title, "<t>");
    EXPECT_EQ(head.people, 1);
    EXPECT_GT(head.modified, 1700000000000);
    EXPECT_EQ(StoreHome::read(treePath(head.id)),
              "{\"id\":\"" + head.id + "\",\"modified\":" + std::to_string(head.modified) +
                  ",\"people\":{\"p\":{\"age\":1,\"name\":\"a\"}},\"title\":\"\\u003ct\\u003e\",\"v\":1}");
  }
  // The first reply is the head JSON of one of the two trees; the order of the list is not relied
  // on.
  EXPECT_TRUE(first.body == headJson(heads[0]) + "\n" || first.body == headJson(heads[1]) + "\n");
}

TEST_F(Exchange, FailedImportsStoreNothing) {
  std::string longTitle;
  // A title of 201 letters, which must be refused as too long.
  for (int i = 0; i < 201; ++i) longTitle += "א";
  struct Case {
    std::string body;
    bool cut;
    const char* text;
  };
  // cut is passed to the post helper, and only the cut case expects the too-big text. For the
  // rest, people must be an object, and title, when present, must be text.
  const Case cases[] = {
      {R"({"people":{}})", true, "הקובץ גדול מדי"},
      {R"({"title":"t"})", false, "הקובץ אינו עץ משפחה"},
      {R"({"people":null})", false, "הקובץ אינו עץ משפחה"},
      {R"({"people":[]})", false, "הקובץ אינו עץ משפחה"},
      {R"({"people":{},"title":5})", false, "הקובץ אינו עץ משפחה"},
      {"null", false, "הקובץ אינו עץ משפחה"},
      {"[]", false, "הקובץ אינו עץ משפחה"},
      {R"("text")", false, "הקובץ אינו עץ משפחה"},
      {"not json", false, "הקובץ אינו עץ משפחה"},
      {R"({"people":{},"title":")" + longTitle + "\"}", false, "כותרת ארוכה מדי"},
  };
  for (const auto& c : cases) {
    Reply reply = home_.post(routeImport, c.body, c.cut);
    EXPECT_EQ(reply.status, 400) << c.body;
    EXPECT_EQ(reply.body, std::string(c.text) + "\n") << c.body;
  }
  // No refused import may create the trees folder.
  EXPECT_FALSE(fs::exists(home_.trees()));
}

}  // namespace
