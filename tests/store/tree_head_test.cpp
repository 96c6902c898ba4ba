#include "store/tree_head.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::string titled(const std::string& title) {
  return R"({"id":"0123456789abcdef","title":")" + title + R"(","people":{},"modified":1})";
}

struct HeadCase {
  std::string document;
  TreeHead head;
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

TEST(HeadOf, CountsCodePointsNotBytes) {
  EXPECT_TRUE(headOf(titled(repeat("😀", 200))));
  EXPECT_TRUE(headOf(titled(repeat("\xFF", 200))));
}

TEST(HeadJson, FieldsInOrderInTheHostForm) {
  EXPECT_EQ(headJson({"0123456789abcdef", "<b>&", 3, 1734000000000}),
            R"({"id":"0123456789abcdef","title":"\u003cb\u003e\u0026","people":3,"modified":1734000000000})");
}

}  // namespace
