// GEDCOM through /api/import and /api/export, on a home folder of its own.
#include "gedcom/gedcom_routes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gedcom/graph.h"
#include "gedcom/tree_doc.h"
#include "host/json_read.h"
#include "store/store_routes.h"
#include "store/tree_store.h"
#include "tests/gedcom/sample_trees.h"
#include "tests/gedcom/tree_text.h"
#include "tests/store/store_home.h"

namespace fs = std::filesystem;

namespace {

// Two families: the Levi family of five people and the Cohen family of three, in Windows-1255.
const std::string kTwoFamilies =
    "0 HEAD\r\n1 CHAR ANSI\r\n"
    "0 @C1@ INDI\r\n1 NAME \xE3\xE5\xE3 /\xEB\xE4\xEF/\r\n0 @C2@ INDI\r\n1 NAME \xEE\xF8\xE9\xED\r\n"
    "0 @C3@ INDI\r\n1 NAME \xE3\xE9\xF0\xE4\r\n"
    "0 @L1@ INDI\r\n1 NAME \xE9\xF2\xF7\xE1 /\xEC\xE5\xE9/\r\n0 @L2@ INDI\r\n1 NAME \xEC\xE0\xE4\r\n"
    "0 @L3@ INDI\r\n1 NAME \xF8\xE0\xE5\xE1\xEF\r\n0 @L4@ INDI\r\n1 NAME \xF9\xEE\xF2\xE5\xEF\r\n"
    "0 @L5@ INDI\r\n1 NAME \xEC\xE5\xE9\r\n"
    "0 @FC@ FAM\r\n1 HUSB @C1@\r\n1 WIFE @C2@\r\n1 CHIL @C3@\r\n"
    "0 @FL@ FAM\r\n1 HUSB @L1@\r\n1 WIFE @L2@\r\n1 CHIL @L3@\r\n1 CHIL @L4@\r\n1 CHIL @L5@\r\n0 TRLR\r\n";

class GedcomRoutes : public ::testing::Test {
 protected:
  Reply importWith(const std::string& body, const std::string& query = "") {
    Request request;
    request.method = "POST";
    request.body = body;
    request.query = query;
    App app;
    auto result = routeImport(app, request);
    return result ? *result : failReply(result.error());
  }
  static gedcom::TreeDoc storedTree(const std::string& id) {
    auto tree = gedcom::treeFromJson(StoreHome::read(treePath(id)));
    EXPECT_TRUE(tree);
    return tree ? *tree : gedcom::TreeDoc{};
  }
  static std::string field(const std::string& reply, const char* key) {
    auto fields = json::readSmallObject(reply);
    auto raw = fields ? fields->raw(key) : std::nullopt;
    return raw ? std::string(*raw) : "";
  }

  StoreHome home_;
};

TEST_F(GedcomRoutes, ImportStoresTheLargestFamilyAndOffersTheOthers) {
  Reply reply = importWith(kTwoFamilies);
  ASSERT_EQ(reply.status, 200) << reply.body;
  auto heads = listTrees();
  ASSERT_EQ(heads.size(), 1u);
  const auto& head = heads[0];
  EXPECT_EQ(head.title, "משפחת לוי");
  EXPECT_EQ(head.people, 5);
  EXPECT_EQ(reply.body, "{\"id\":\"" + head.id + "\",\"title\":\"משפחת לוי\",\"people\":5,\"modified\":" +
                            std::to_string(head.modified) +
                            ",\"family\":\"L1\",\"imported\":5,\"left\":3,\"damaged\":0,\"shortened\":0,\"families\":["
                            "{\"key\":\"L1\",\"name\":\"יעקב לוי + לאה\",\"people\":5,\"cards\":5},"
                            "{\"key\":\"C1\",\"name\":\"דוד כהן + מרים\",\"people\":3,\"cards\":3}],\"photos\":[]}\n");
  EXPECT_EQ(treeText(storedTree(head.id)), "יעקב לוי\n + לאה\n  ראובן\n  שמעון\n  לוי\n");

  // The other family, chosen by its key: a tree of its own.
  Reply other = importWith(kTwoFamilies, "family=C1");
  ASSERT_EQ(other.status, 200) << other.body;
  std::string id = json::decodeString(field(other.body, "id"));
  EXPECT_NE(id, head.id);
  EXPECT_EQ(field(other.body, "family"), "\"C1\"");
  EXPECT_EQ(field(other.body, "imported"), "3");
  EXPECT_EQ(field(other.body, "left"), "5");
  EXPECT_EQ(treeText(storedTree(id)), "דוד כהן\n + מרים\n  דינה\n");
  EXPECT_EQ(listTrees().size(), 2u);
}

// A file with a damaged letter, a name too long for a card and a picture: the reply says how many
// places were damaged and texts cut, and which person's picture the page is to fetch.
TEST_F(GedcomRoutes, ImportSaysWhatWasDamagedCutAndPictured) {
  Reply reply = importWith("0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME משה \xFF כהן " + std::string(90, 'x') +
                           "\n1 OBJE\n2 FILE media/משה.jpg\n0 TRLR\n");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(field(reply.body, "damaged"), "1");
  EXPECT_EQ(field(reply.body, "shortened"), "1");
  EXPECT_EQ(field(reply.body, "photos"), "[{\"id\":\"g1\",\"file\":\"media/משה.jpg\"}]");
}

TEST_F(GedcomRoutes, FailedImportsStoreNothing) {
  struct Case {
    std::string body;
    std::string query;
    const char* text;
  };
  const Case cases[] = {
      {kTwoFamilies, "family=NOBODY", "המשפחה לא נמצאה בקובץ"},
      {"0 HEAD\n1 CHAR UTF-8\n0 @N1@ NOTE only a note\n0 TRLR\n", "", "לא נמצאו אנשים בקובץ"},
      {"0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME " + std::string(9, '\xFF') + "\n", "",
       "לא הצלחנו לקרוא את הקובץ: רוב האותיות שבו פגומות, או שהוא כתוב בקידוד אחר מזה שהוא מציין"},
      {"0 HEADING\n0 @I1@ INDI\n", "", "הקובץ אינו עץ משפחה"},  // not GEDCOM: read as an exchange file
  };
  for (const auto& c : cases) {
    Reply reply = importWith(c.body, c.query);
    EXPECT_EQ(reply.status, 400) << c.body;
    EXPECT_EQ(reply.body, std::string(c.text) + "\n") << c.body;
  }
  StoreHome cut;
  Reply tooLong = cut.post(routeImport, kTwoFamilies.substr(0, 40), /*cut=*/true);
  EXPECT_EQ(tooLong.body, "הקובץ גדול מדי\n");
  EXPECT_FALSE(fs::exists(home_.trees()));
}

TEST_F(GedcomRoutes, ExportWritesGedcomThatImportsAsTheSameTree) {
  auto tree = sample::family();
  tree.title = "משפחת כהן: ענף/צפון";
  StoreHome::write(home_.trees() / "0123456789abcdef.json", gedcom::treeJson(tree, "0123456789abcdef", 5));

  Reply reply = home_.post(routeExport, R"({"id":"0123456789abcdef","format":"gedcom"})");
  ASSERT_EQ(reply.status, 200) << reply.body;
  fs::path file = home_.output() / "משפחת כהן ענףצפון.ged";
  EXPECT_EQ(reply.body, "{\"name\":\"משפחת כהן ענףצפון.ged\",\"path\":\"" + file.string() + "\"}\n");
  std::string written = StoreHome::read(file);
  EXPECT_EQ(written.substr(0, 8), "0 HEAD\r\n");

  Reply back = home_.post(routeImport, written);
  ASSERT_EQ(back.status, 200) << back.body;
  std::string id = json::decodeString(field(back.body, "id"));
  EXPECT_EQ(json::decodeString(field(back.body, "title")), "משפחת כהן: ענף/צפון");
  EXPECT_EQ(field(back.body, "left"), "0");
  EXPECT_EQ(treeText(storedTree(id)), treeText(tree));

  // The exchange file is still the default, by name or by absence; any other format is refused.
  ASSERT_EQ(home_.post(routeExport, R"({"id":"0123456789abcdef"})").status, 200);
  ASSERT_EQ(home_.post(routeExport, R"({"id":"0123456789abcdef","format":"etz"})").status, 200);
  EXPECT_TRUE(fs::exists(home_.output() / "משפחת כהן ענףצפון (2).etz"));
  Reply unknown = home_.post(routeExport, R"({"id":"0123456789abcdef","format":"pdf"})");
  EXPECT_EQ(unknown.body, "סוג הקובץ אינו מוכר\n");
  Reply missing = home_.post(routeExport, R"({"id":"00000000000000a1","format":"gedcom"})");
  EXPECT_EQ(missing.body, "העץ לא נמצא\n");
  StoreHome::write(home_.trees() / "00000000000000b2.json", "not json");
  Reply broken = home_.post(routeExport, R"({"id":"00000000000000b2","format":"gedcom"})");
  EXPECT_EQ(broken.body, "הקובץ אינו עץ משפחה\n");
}

// With the photos: a zip of the GEDCOM text, whose OBJE records name the pictures stored beside it.
TEST_F(GedcomRoutes, ExportWithPhotosWritesAGedzip) {
  auto tree = sample::family();
  const std::string jpeg = "\xFF\xD8\xFF\xE0 a picture \xFF\xD9";
  tree.people[3].photo = "data:image/jpeg;base64,/9j/4CBhIHBpY3R1cmUg/9k=";  // Rachel
  StoreHome::write(home_.trees() / "0123456789abcdef.json", gedcom::treeJson(tree, "0123456789abcdef", 5));
  // treeJson writes no photo: put it into the stored document as the page would.
  std::string doc = StoreHome::read(home_.trees() / "0123456789abcdef.json");
  std::size_t rachel = doc.find("\"name\":\"רחל\"");
  ASSERT_NE(rachel, std::string::npos);
  std::size_t photo = doc.find("\"photo\":\"\"", rachel);
  doc.replace(photo, 10, "\"photo\":\"" + tree.people[3].photo + "\"");
  StoreHome::write(home_.trees() / "0123456789abcdef.json", doc);

  Reply reply = home_.post(routeExport, R"({"id":"0123456789abcdef","format":"gdz"})");
  ASSERT_EQ(reply.status, 200) << reply.body;
  std::string zip = StoreHome::read(home_.output() / "משפחת כהן.gdz");
  EXPECT_EQ(zip.substr(0, 4), "PK\x03\x04");
  EXPECT_NE(zip.find("gedcom.ged0 HEAD\r\n"), std::string::npos);
  EXPECT_NE(zip.find("1 OBJE\r\n2 FILE media/I4.jpg\r\n3 FORM jpg\r\n"), std::string::npos);
  EXPECT_NE(zip.find("media/I4.jpg" + jpeg), std::string::npos);
  EXPECT_EQ(zip.substr(zip.size() - 22, 4), "PK\x05\x06");
}

// The GEDCOM route of its own, with the larger limit: the same reply as /api/import for a GEDCOM
// file; a body cut at the limit, or one that is not GEDCOM, stores nothing.
TEST_F(GedcomRoutes, TheGedcomRouteTakesGedcomOnly) {
  Reply reply = home_.post(gedcom::routeImportGedcom, kTwoFamilies);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(field(reply.body, "family"), "\"L1\"");
  EXPECT_EQ(field(reply.body, "imported"), "5");
  ASSERT_EQ(listTrees().size(), 1u);
  EXPECT_EQ(treeText(storedTree(listTrees()[0].id)), "יעקב לוי\n + לאה\n  ראובן\n  שמעון\n  לוי\n");

  StoreHome other;
  struct Case {
    std::string body;
    bool cut;
    const char* text;
  };
  const Case cases[] = {
      {kTwoFamilies.substr(0, 40), true, "הקובץ גדול מדי"},
      {R"({"v":1,"id":"0123456789abcdef","people":{}})", false, "הקובץ אינו קובץ GEDCOM"},
  };
  for (const auto& c : cases) {
    Reply refused = other.post(gedcom::routeImportGedcom, c.body, c.cut);
    EXPECT_EQ(refused.status, 400) << c.body;
    EXPECT_EQ(refused.body, std::string(c.text) + "\n") << c.body;
  }
  EXPECT_FALSE(fs::exists(other.trees()));
}

}  // namespace
