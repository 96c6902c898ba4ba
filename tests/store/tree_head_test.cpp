/*
 * Tests headOf, which reads a tree document's id, title, people count and modified time, and
 * headJson, which writes such a head as JSON. Table cases pair each document with the head it
 * should give or the Hebrew refusal text it should get. The people count is the number of distinct
 * keys, and titles may hold at most 200 code points, where each stray byte counts as one. A
 * reference reader parses the whole document and then walks the people members, so headOf's single
 * pass can be checked for the same counts and the same refusals.
 */
#include "store/tree_head.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "host/json_read.h"

namespace {

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A minimal valid document with no people and modified 1, so only the title varies between cases.
std::string titled(const std::string& title) {
  return R"({"id":"0123456789abcdef","title":")" + title + R"(","people":{},"modified":1})";
}

struct HeadCase {
  std::string document;
  TreeHead head;
  // Printed on failure, so a failing row can be identified.
  const char* why;
};

TEST(HeadOf, ReadsTheFourKeys) {
  const HeadCase cases[] = {
      {R"({"v":1,"id":"0123456789abcdef","title":"כהן","people":{"a":{},"b":{"name":"x"}},"modified":1734000000000})",
       {"0123456789abcdef", "כהן", 2, 1734000000000}, "a plain document"},
      {R"({"people":{}})", {"", "", 0, 0}, "missing id, title and modified are empty"},
      {R"({"id":null,"title":null,"people":{},"modified":null})", {"", "", 0, 0}, "null is empty"},
      {R"({"people":{"a":1,"a":2,"b":3}})", {"", "", 2, 0}, "a person written twice counts once"},
      {R"({"title":"a","title":"b","people":{}})", {"", "b", 0, 0}, "the last occurrence counts"},
      {R"({"title":"a\u003cb","people":{},"modified":-5})", {"", "a<b", 0, -5}, "escapes decoded"},
      {" \n" + titled("t") + "\n ", {"0123456789abcdef", "t", 0, 1}, "white space around"},
      {titled(repeat("א", 200)), {"0123456789abcdef", repeat("א", 200), 0, 1}, "200 letters"},
  };
  for (const auto& c : cases) {
    auto head = headOf(c.document);
    ASSERT_TRUE(head) << c.why << ": " << head.error().text;
    EXPECT_EQ(head->id, c.head.id) << c.why;
    EXPECT_EQ(head->title, c.head.title) << c.why;
    EXPECT_EQ(head->people, c.head.people) << c.why;
    EXPECT_EQ(head->modified, c.head.modified) << c.why;
  }
}

struct FailCase {
  std::string document;
  const char* text;
};

TEST(HeadOf, RefusesWhatIsNotATree) {
  const char* notATree = "הקובץ אינו עץ משפחה";
  const char* tooLong = "כותרת ארוכה מדי";
  // A valid document is one object holding a people object. id and title must be strings or null,
  // and modified must be a plain integer within 64 bits, so 1.5, 1e3, 1.0, "17" and a twenty-digit
  // number all fail. The 201-character titles are refused whatever their width.
  const FailCase cases[] = {
      {"", notATree},
      {"not json", notATree},
      {R"({"people":{}} {})", notATree},
      {R"({"people":{})", notATree},
      {"null", notATree},
      {"[]", notATree},
      {R"("text")", notATree},
      {R"({"title":"t"})", notATree},
      {R"({"people":null})", notATree},
      {R"({"people":[]})", notATree},
      {R"({"people":"x"})", notATree},
      {R"({"people":{},"title":5})", notATree},
      {R"({"people":{},"id":12})", notATree},
      {R"({"people":{},"modified":1.5})", notATree},
      {R"({"people":{},"modified":"17"})", notATree},
      {R"({"people":{},"modified":1e3})", notATree},
      {R"({"people":{},"modified":1.0})", notATree},
      {R"({"people":{},"modified":99999999999999999999})", notATree},
      {R"({"people":{},"modified":true})", notATree},
      {titled(repeat("א", 201)), tooLong},
      {titled(repeat("a", 201)), tooLong},
      {titled(repeat("\xFF", 201)), tooLong},  // each stray byte counts as one
      {titled(repeat("😀", 201)), tooLong},
  };
  for (const auto& c : cases) {
    auto head = headOf(c.document);
    ASSERT_FALSE(head) << c.document;
    EXPECT_EQ(head.error().text, c.text) << c.document;
  }
}

// The reading the check had before it read a document in one pass: the document parsed, then the
// people object's members walked again. The one pass must give the same heads and refuse the same
// documents.
std::int64_t peopleCountTheLongWay(std::string_view document) {
  // Gives -1 when the full reader refuses the document or when people is not an object. The test
  // takes -1 to mean headOf must refuse the document too.
  auto fields = json::readDocumentObject(document);
  if (!fields) return -1;
  auto people = fields->raw("people");
  if (!people || json::kindOf(*people) != json::Kind::Object) return -1;
  std::unordered_set<std::string> keys;
  // The set keeps each key once, so a person written twice counts once, as headOf counts.
  for (auto& member : json::membersOf(*people)) keys.insert(member.key);
  return static_cast<std::int64_t>(keys.size());
}

TEST(HeadOf, OnePassCountsAsTheFullReadingDid) {
  // The cases cover keys written as escapes, people keys at other cases or nesting depths, a
  // second people that is null, surrounding white space, and trailing text.
  const std::string documents[] = {
      R"({"people":{"a":1,"\u0061":2,"b":{"c":{},"d":[{"e":1}]}}})",
      R"({"People":{"a":1},"people":{"x":1,"y":2}})",
      R"({"people":{"x":1},"PEOPLE":{"a":{},"b":{},"c":{}}})",
      R"({"people":{"x":1},"people":null})",
      R"({"people":{"x":{"people":{"deep":1}}},"unions":{"u":{"kids":["x"]}}})",
      R"({"nested":{"people":{"n":1}},"people":{}})",
      R"({"people":{"\u00e9":1,"\u00E9":2,"é":3}})",
      R"({"people":{"a\"b":1,"a\u0022b":2}})",
      R"( { "people" : { "a" : 1 , "b" : 2 } , "title" : "t" } )",
      R"({"people":[{"a":1}]})",
      R"({"people":{"a":1}} x)",
  };
  for (const auto& document : documents) {
    auto head = headOf(document);
    std::int64_t expected = peopleCountTheLongWay(document);
    if (expected < 0) {
      EXPECT_FALSE(head) << document;
      continue;
    }
    ASSERT_TRUE(head) << document << ": " << head.error().text;
    EXPECT_EQ(head->people, expected) << document;
  }
}

// 200 emoji take 800 bytes, and 200 stray bytes take 200 bytes. Both pass because the limit counts
// code points, not bytes.
TEST(HeadOf, CountsCodePointsNotBytes) {
  EXPECT_TRUE(headOf(titled(repeat("😀", 200))));
  EXPECT_TRUE(headOf(titled(repeat("\xFF", 200))));
}

TEST(HeadJson, FieldsInOrderInTheHostForm) {
  EXPECT_EQ(headJson({"0123456789abcdef", "<b>&", 3, 1734000000000}),
            R"({"id":"0123456789abcdef","title":"\u003cb\u003e\u0026","people":3,"modified":1734000000000})");
}

}  // namespace
