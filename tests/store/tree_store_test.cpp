/*
 * Tests the tree store through its routes and its direct calls. Saving writes the bytes sent,
 * exactly, to trees/<id>.json and answers with the document's head. Listing reads the heads of the
 * tree files, newest first, and the tree, delete and new-id routes work by id. Each test gets a
 * fresh StoreHome, so the trees folder starts out absent. Refused saves must leave no folder
 * behind, and failures while writing the temporary file or renaming it onto the tree file come
 * back as 400 replies. Overlapping saves of one id must leave one whole document.
 */
#include "store/tree_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "store/store_routes.h"
#include "store/tree_id.h"
#include "tests/store/store_home.h"

namespace fs = std::filesystem;

namespace {

constexpr char kId[] = "0123456789abcdef";

std::string document(const std::string& id, const std::string& title, long long modified,
                     const std::string& people = "{}") {
  // people defaults to an empty object, so a document is a valid tree unless a test passes
  // something else.
  return "{\"id\":\"" + id + "\",\"title\":\"" + title + "\",\"people\":" + people +
         ",\"modified\":" + std::to_string(modified) + "}";
}

class TreeStore : public ::testing::Test {
 protected:
  fs::path file(const std::string& id) const { return home_.trees() / (id + ".json"); }
  // The trees route's body: a JSON array of heads followed by a line feed.
  std::string listed() { return home_.post(routeTrees, "").body; }

  StoreHome home_;
};

TEST_F(TreeStore, SaveStoresTheExactBytes) {
  // White space, key order, escapes and a stray byte are the page's business, kept as sent.
  std::string bytes = "{ \"title\" : \"<כהן> \\u0026 \xFF\",\n  \"people\": {\"p1\":{\"name\":\"a\"}},"
                      "\"modified\": 1734000000000, \"extra\": [1.0, 1e2], \"id\": \"" +
                      std::string(kId) + "\" }";
  Reply reply = home_.post(routeSave, bytes);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body,
            "{\"id\":\"0123456789abcdef\",\"title\":\"\\u003cכהן\\u003e \\u0026 \xEF\xBF\xBD\","
            "\"people\":1,\"modified\":1734000000000}\n");
  EXPECT_EQ(StoreHome::read(file(kId)), bytes);
  // No temporary file or other name is left beside the tree file.
  EXPECT_EQ(StoreHome::names(home_.trees()), std::vector<std::string>{"0123456789abcdef.json"});

  std::string second = document(kId, "שני", 2);
  // A second save of the same id replaces the whole file, shorter content included.
  ASSERT_EQ(home_.post(routeSave, second).status, 200);
  EXPECT_EQ(StoreHome::read(file(kId)), second);
}

// What the page's JSON.stringify sends for a name that holds half of a surrogate pair (cut by an
// older editor): a valid escape, saved byte for byte, with the title read as U+FFFD.
TEST_F(TreeStore, HalfASurrogatePairIsSavedAsSent) {
  std::string bytes = R"({"id":")" + std::string(kId) +
                      R"(","title":"כהן \ud83d","people":{"p1":{"name":"משה\udc00"}},"modified":5})";
  Reply reply = home_.post(routeSave, bytes);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.body, "{\"id\":\"0123456789abcdef\",\"title\":\"כהן \xEF\xBF\xBD\",\"people\":1,\"modified\":5}\n");
  EXPECT_EQ(StoreHome::read(file(kId)), bytes);
}

struct SaveFail {
  std::string body;
  bool cut;
  const char* text;
};

TEST_F(TreeStore, FailedSavesWriteNothing) {
  std::string longTitle;
  for (int i = 0; i < 201; ++i) longTitle += "א";
  // A cut body gets the size message even though the document in it is valid. A document without
  // people is refused as not a tree even when its id is valid. An id must be exactly 16 lowercase
  // hex digits, and a document with no id at all gets the id message.
  const SaveFail cases[] = {
      {document(kId, "t", 1), true, "העץ גדול מדי. אפשר להקטין או להוריד תמונות."},
      {"{\"id\":", false, "הקובץ אינו עץ משפחה"},
      {"[]", false, "הקובץ אינו עץ משפחה"},
      {document(kId, "t", 1, "null"), false, "הקובץ אינו עץ משפחה"},
      {"{\"id\":\"0123456789abcdef\",\"title\":\"t\"}", false, "הקובץ אינו עץ משפחה"},
      {"{\"id\":\"0123456789abcdef\",\"people\":{},\"modified\":\"17\"}", false, "הקובץ אינו עץ משפחה"},
      {"{\"id\":\"0123456789abcdef\",\"people\":{},\"modified\":1.5}", false, "הקובץ אינו עץ משפחה"},
      {document(kId, longTitle, 1), false, "כותרת ארוכה מדי"},
      {document("0123456789ABCDEF", "t", 1), false, "מזהה לא תקין"},
      {document("0123456789abcde", "t", 1), false, "מזהה לא תקין"},
      {document("0123456789abcdef0", "t", 1), false, "מזהה לא תקין"},
      {document("../../../../tmp/x", "t", 1), false, "מזהה לא תקין"},
      {"{\"people\":{}}", false, "מזהה לא תקין"},
  };
  for (const auto& c : cases) {
    Reply reply = home_.post(routeSave, c.body, c.cut);
    EXPECT_EQ(reply.status, 400) << c.body;
    EXPECT_EQ(reply.body, std::string(c.text) + "\n") << c.body;
  }
  // Every case fails before anything is written, so the trees folder is never even created.
  EXPECT_FALSE(fs::exists(home_.trees()));  // not even the folder
}

TEST_F(TreeStore, ATemporaryFileThatCannotBeWrittenIsReported) {
  // A folder at <id>.json.tmp makes writing the temporary file fail, so the generic save-failure
  // text comes back and no tree file appears.
  fs::create_directories(file(kId).string() + ".tmp");  // a folder where the temporary file goes
  Reply reply = home_.post(routeSave, document(kId, "t", 1));
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.body, "לא הצלחנו לשמור את העץ\n");
  EXPECT_FALSE(fs::exists(file(kId)));
}

TEST_F(TreeStore, AFailedRenameIsReportedInTheSystemsWords) {
  // A non-empty folder at the target path makes the rename fail after the temporary file is
  // written.
  fs::create_directories(file(kId) / "inside");  // a non-empty folder where the tree file goes
  Reply reply = home_.post(routeSave, document(kId, "t", 1));
  EXPECT_EQ(reply.status, 400);
  std::string tmp = file(kId).string() + ".tmp";
  // rfind at position 0 is a prefix test: the body starts with "rename <tmp> <target>: ", and the
  // system's own message follows.
  EXPECT_EQ(reply.body.rfind("rename " + tmp + " " + file(kId).string() + ": ", 0), 0u) << reply.body;
}

TEST_F(TreeStore, OverlappingSavesOfOneTreeNeverMix) {
  // Different lengths, so a write that interleaved with another would leave a broken document.
  std::vector<std::string> docs;
  // Notes of 20,000 to 160,000 letters, a different letter and length in each, so two interleaved
  // writes would match none of the eight documents.
  for (int i = 0; i < 8; ++i)
    docs.push_back(document(kId, "t", i, "{\"p\":{\"note\":\"" + std::string(20000 * (i + 1), 'a' + i) + "\"}}"));
  std::vector<std::thread> savers;
  std::vector<int> failures(docs.size(), 0);
  for (std::size_t i = 0; i < docs.size(); ++i)
    savers.emplace_back([&, i] {
      // Eight threads times 25 rounds make 200 saves of one id, each without a time argument.
      for (int round = 0; round < 25; ++round)
        if (!saveTree(docs[i])) ++failures[i];
    });
  for (auto& saver : savers) saver.join();
  for (int failed : failures) EXPECT_EQ(failed, 0);
  std::string stored = StoreHome::read(file(kId));
  // The stored file must equal one of the documents exactly.
  EXPECT_NE(std::find(docs.begin(), docs.end(), stored), docs.end());
  // No temporary file is left behind by the racing saves.
  EXPECT_EQ(StoreHome::names(home_.trees()), std::vector<std::string>{"0123456789abcdef.json"});
}

TEST_F(TreeStore, ListingWithNoFolderIsEmpty) {
  Reply reply = home_.post(routeTrees, "");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.contentType, "application/json");
  EXPECT_EQ(reply.body, "[]\n");
}

TEST_F(TreeStore, ListingKeepsOnlyTreeFilesThatHoldTrees) {
  struct Stored {
    std::string name;
    std::string bytes;
  };
  // Only names of 16 lowercase hex digits ending in lowercase .json are read. The id listed is the
  // one inside the document, so a2 appears as ffffffffffffffff. A file with people null, and a
  // file that is not JSON, are dropped.
  const Stored files[] = {
      {"00000000000000a1.json", document("00000000000000a1", "listed", 100)},
      {"00000000000000a2.json", document("ffffffffffffffff", "id from inside", 300)},
      {"00000000000000a3.json", document("00000000000000a3", "no people", 200, "{}")},
      {"00000000000000a4.json", document("00000000000000a4", "people null", 400, "null")},
      {"00000000000000a5.json", "not json"},
      {"00000000000000A6.json", document("00000000000000a6", "capital digit", 1)},
      {"000000000000a7.json", document("000000000000a7", "15 digits", 1)},
      {"00000000000000000a8.json", document("00000000000000a8", "17 digits", 1)},
      {"00000000000000a9.JSON", document("00000000000000a9", "capital extension", 1)},
      {"00000000000000b1.json.tmp", document("00000000000000b1", "temporary", 1)},
      {"00000000000000b2.etz", document("00000000000000b2", "exchange file", 1)},
  };
  for (const auto& f : files) StoreHome::write(home_.trees() / f.name, f.bytes);
  // A folder carrying a tree file's name is skipped rather than failing the listing.
  fs::create_directories(home_.trees() / "00000000000000b3.json");

  // The order follows modified, descending: 300, 200, 100. Each head has people 0 because these
  // documents use the default empty people.
  EXPECT_EQ(listed(),
            "[{\"id\":\"ffffffffffffffff\",\"title\":\"id from inside\",\"people\":0,\"modified\":300},"
            "{\"id\":\"00000000000000a3\",\"title\":\"no people\",\"people\":0,\"modified\":200},"
            "{\"id\":\"00000000000000a1\",\"title\":\"listed\",\"people\":0,\"modified\":100}]\n");
}

TEST_F(TreeStore, ListingIsNewestFirstAndCountsPeople) {
  ASSERT_TRUE(saveTree(document("00000000000000a1", "old", 100, R"({"a":{},"b":{}})")));
  ASSERT_TRUE(saveTree(document("00000000000000a2", "new", 200, R"({"c":{}})")));
  auto heads = listTrees();
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0].title, "new");
  EXPECT_EQ(heads[0].people, 1);
  EXPECT_EQ(heads[1].title, "old");
  EXPECT_EQ(heads[1].people, 2);
}

TEST_F(TreeStore, ListingSeesFilesChangedOnDisk) {
  ASSERT_TRUE(saveTree(document(kId, "saved", 1)));
  ASSERT_EQ(listTrees().at(0).title, "saved");

  // Changed by another program: same size, so only the time tells.
  std::string edited = document(kId, "other", 1);
  auto before = fs::last_write_time(file(kId));
  StoreHome::write(file(kId), edited);
  // The edit keeps the same length, so the write time is moved on a second to make the change show
  // in the listing.
  fs::last_write_time(file(kId), before + std::chrono::seconds(1));
  EXPECT_EQ(listTrees().at(0).title, "other");

  StoreHome::write(file(kId), document(kId, "longer title", 1));
  // The time is set to the same value as before, so only the size differs, and that alone must be
  // noticed.
  fs::last_write_time(file(kId), before + std::chrono::seconds(1));  // same time, new size
  EXPECT_EQ(listTrees().at(0).title, "longer title");

  StoreHome::write(file(kId), "broken");
  // A file that no longer parses drops out of the list instead of keeping its earlier head.
  EXPECT_TRUE(listTrees().empty());

  ASSERT_TRUE(saveTree(document(kId, "saved again", 1)));
  EXPECT_EQ(listTrees().at(0).title, "saved again");
  fs::remove(file(kId));
  // A removed file disappears from the listing.
  EXPECT_TRUE(listTrees().empty());
}

TEST_F(TreeStore, TreeRouteSendsTheFileAsItIs) {
  std::string bytes = document(kId, "<a>", 1) + "\n\n";
  StoreHome::write(file(kId), bytes);
  // Only the leading JSON object is read, and the text after it makes no difference. The reply is
  // the file's bytes as stored, trailing line feeds included.
  Reply reply = home_.post(routeTree, R"({"id":"0123456789abcdef"} trailing text is ignored)");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.contentType, "application/json");
  EXPECT_EQ(reply.body, bytes);
  // A key spelled ID also finds the tree.
  EXPECT_EQ(home_.post(routeTree, R"({"ID":"0123456789abcdef"})").body, bytes);
}

TEST_F(TreeStore, TreeAndDeleteRefuseUnknownIds) {
  StoreHome::write(home_.path() / "escape.json", document(kId, "outside", 1));
  StoreHome::write(file(kId), document(kId, "t", 1));
  const char* bodies[] = {
      R"({"id":"00000000000000a1"})",      // no such file
      R"({"id":"0123456789ABCDEF"})",      // capitals
      R"({"id":"../../../../../escape"})",  // a path
      R"({"id":"0123456789abcde"})",
      R"({"id":12})",
      R"({"id":)",
      "",
      "null",
  };
  for (const char* body : bodies) {
    Reply reply = home_.post(routeTree, body);
    EXPECT_EQ(reply.status, 400) << body;
    EXPECT_EQ(reply.body, "העץ לא נמצא\n") << body;
    // A well-formed id with no file is answered true by delete, as the next test shows, so it is
    // skipped here.
    if (std::string(body) == R"({"id":"00000000000000a1"})") continue;  // deleting a missing tree is fine
    reply = home_.post(routeDelete, body);
    EXPECT_EQ(reply.body, "העץ לא נמצא\n") << body;
  }
  EXPECT_TRUE(fs::exists(file(kId)));
  // The path-like id reaches no file outside the trees folder.
  EXPECT_TRUE(fs::exists(home_.path() / "escape.json"));
}

TEST_F(TreeStore, DeleteRemovesTheFileAndIgnoresAMissingOne) {
  ASSERT_TRUE(saveTree(document(kId, "t", 1)));
  ASSERT_TRUE(saveTree(document("00000000000000a1", "kept", 1)));
  Reply reply = home_.post(routeDelete, R"({"id":"0123456789abcdef"})");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "true\n");
  EXPECT_FALSE(fs::exists(file(kId)));
  // Deleting the same tree again still answers true.
  EXPECT_EQ(home_.post(routeDelete, R"({"id":"0123456789abcdef"})").body, "true\n");
  ASSERT_EQ(listTrees().size(), 1u);
  EXPECT_EQ(listTrees()[0].title, "kept");
}

TEST_F(TreeStore, NewIdsAreFreshTreeIds) {
  Reply first = home_.post(routeNewId, "");
  Reply second = home_.post(routeNewId, "");
  // The body is a JSON string: a quote, 16 digits, a quote and a line feed, 19 bytes in all.
  // substr(1, 16) is the id itself.
  ASSERT_EQ(first.body.size(), 19u);  // quotes, 16 digits, line feed
  EXPECT_EQ(first.body.front(), '"');
  EXPECT_EQ(first.body.substr(17), "\"\n");
  EXPECT_TRUE(isTreeId(first.body.substr(1, 16))) << first.body;
  EXPECT_NE(first.body, second.body);
}

}  // namespace
