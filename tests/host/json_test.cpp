#include <gtest/gtest.h>

#include "host/json_read.h"
#include "host/json_write.h"

namespace {

TEST(JsonWriter, StringsUseTheHostsForm) {
  struct Case { std::string in; const char* out; };
  const Case cases[] = {
      {"<b>", R"("\u003cb\u003e")"},
      {"a&b", R"("a\u0026b")"},
      {"quote \" and \\", R"("quote \" and \\")"},
      {"line\nfeed\ttab\r", R"("line\nfeed\ttab\r")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {"\xE2\x80\xA8|\xE2\x80\xA9", R"("\u2028|\u2029")"},
      {"עץ", "\"עץ\""},
      {"bad \xFF byte", "\"bad \xEF\xBF\xBD byte\""},
      {"cut \xD7", "\"cut \xEF\xBF\xBD\""},                // a sequence broken off at the end
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // an encoded surrogate
      {"😀", "\"😀\""},
  };
  for (const auto& c : cases) EXPECT_EQ(json::quoted(c.in), c.out) << c.in;
}

TEST(JsonWriter, NumbersInTheirShortestForm) {
  struct Case { double in; const char* out; };
  const Case cases[] = {
      {0, "0"},          {1, "1"},          {-2.5, "-2.5"},     {0.1, "0.1"},
      {1e20, "100000000000000000000"},      {1e21, "1e+21"},    {1.5e300, "1.5e+300"},
      {0.000001, "0.000001"},               {1e-7, "1e-7"},     {1.25e-10, "1.25e-10"},
      {123456789012, "123456789012"},       {1.0 / 3, "0.3333333333333333"},
      {123456789012345678901.0, "123456789012345680000"},              {-0.0, "-0"},
      {9007199254740993.0, "9007199254740992"}, {0.00001234, "0.00001234"}, {-1e-7, "-1e-7"},
  };
  for (const auto& c : cases) {
    std::string out;
    json::appendNumber(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(JsonWriter, RewrittenValuesSortKeysAndWriteDoubles) {
  const char* raw = R"( {"b":1.0,"a":{"z":[1, 2.50,"<\u0041", true ,[]],"y":null},"B":true,"b":2e0,"n":123456789012345678901} )";
  std::string sorted, kept;
  ASSERT_TRUE(json::appendRewritten(sorted, raw, true));
  ASSERT_TRUE(json::appendRewritten(kept, raw, false));
  EXPECT_EQ(sorted, R"({"B":true,"a":{"y":null,"z":[1,2.5,"\u003cA",true,[]]},"b":2,"n":123456789012345680000})");
  EXPECT_EQ(kept, R"({"b":1,"a":{"z":[1,2.5,"\u003cA",true,[]],"y":null},"B":true,"b":2,"n":123456789012345680000})");
  std::string tooBig;
  EXPECT_FALSE(json::appendRewritten(tooBig, "[1e400]", true));
}

TEST(JsonWriter, CompactAndIndentKeepOrderAndLiterals) {
  const char* raw = " { \"z\" : [ 1.0 , { } , [ ] ] , \"a\" : \"<x>\" } ";
  EXPECT_EQ(json::compact(raw), R"({"z":[1.0,{},[]],"a":"\u003cx\u003e"})");
  EXPECT_EQ(json::indented(R"({"a":[1,2],"b":{}})", "  ", 1),
            "{\n    \"a\": [\n      1,\n      2\n    ],\n    \"b\": {}\n  }");
}

TEST(JsonWriter, ObjectWriterKeepsFieldOrder) {
  EXPECT_EQ(json::ObjectWriter().text("id", "x").integer("people", 3).boolean("ok", false).raw("p", "null").done(),
            R"({"id":"x","people":3,"ok":false,"p":null})");
  EXPECT_EQ(json::ObjectWriter().done(), "{}");
}

TEST(JsonReader, SmallObjectIsTheFirstValue) {
  struct Case { const char* body; bool ok; const char* id; };
  const Case cases[] = {
      {R"({"id":"a"})", true, "a"},
      {R"(  {"id":"a"} trailing text)", true, "a"},
      {R"({"id":"a"}{"id":"b"})", true, "a"},
      {R"({"ID":"upper"})", true, "upper"},
      {R"({"id":"first","Id":"second","iD":"third"})", true, "third"},
      {R"({"id":null})", true, ""},
      {R"({"other":1})", true, ""},
      {"null", true, ""},
      {R"({"id":"a")", false, ""},   // cut before it ends
      {"", false, ""},
      {"[1]", false, ""},
      {R"({"id":5})", true, nullptr},  // read, but the field has the wrong type
      {"{bad}", false, ""},
  };
  for (const auto& c : cases) {
    auto fields = json::readSmallObject(c.body);
    ASSERT_EQ(fields.ok(), c.ok) << c.body;
    if (!c.ok) {
      EXPECT_FALSE(fields.error().text.empty());
      continue;
    }
    auto id = fields->text("id");
    if (!c.id) {
      EXPECT_FALSE(id.ok()) << c.body;
      continue;
    }
    ASSERT_TRUE(id.ok()) << c.body;
    EXPECT_EQ(*id, c.id) << c.body;
  }
}

TEST(JsonReader, WholeDocumentIsExactlyOneValue) {
  struct Case { const char* text; bool ok; };
  const Case cases[] = {
      {R"({"a":1})", true}, {" \n\t{\"a\":1}\r\n ", true}, {R"({"a":1} x)", false},
      {R"({"a":1}{})", false}, {"", false}, {"   ", false}, {R"({"a":)", false}, {"[1,]", false},
  };
  for (const auto& c : cases) EXPECT_EQ(json::checkDocument(c.text).ok(), c.ok) << c.text;
}

TEST(JsonReader, DeepNestingIsRefusedWithoutCrashing) {
  std::string fine(json::kMaxDepth, '[');
  fine += std::string(json::kMaxDepth, ']');
  EXPECT_TRUE(json::checkDocument(fine).ok());
  std::string deep(json::kMaxDepth + 1, '[');
  deep += std::string(json::kMaxDepth + 1, ']');
  EXPECT_FALSE(json::checkDocument(deep).ok());
  std::string rewritten;
  std::string deepest = "{\"a\":" + fine.substr(1, fine.size() - 2) + "}";  // 10,000 levels in all
  ASSERT_TRUE(json::checkDocument(deepest).ok());
  EXPECT_TRUE(json::appendRewritten(rewritten, deepest, true));
  EXPECT_EQ(rewritten, deepest);
  std::string endless(1000000, '[');
  EXPECT_FALSE(json::readSmallObject(endless).ok());
  EXPECT_FALSE(json::readSmallObject(std::string(1000000, '{')).ok());
}

TEST(JsonReader, FieldsOfEveryKind) {
  auto fields = json::readDocumentObject(
      R"({"t":"a\"b\u0041","n":1.5,"i":-42,"f":1.5,"e":1e3,"s":"17","big":99999999999999999999,"o":{"k":[1]}})");
  ASSERT_TRUE(fields);
  EXPECT_EQ(*fields->text("t"), "a\"bA");
  EXPECT_EQ(*fields->number("n"), 1.5);
  EXPECT_EQ(*fields->integer("i"), -42);
  EXPECT_FALSE(fields->integer("f").ok());
  EXPECT_FALSE(fields->integer("e").ok());
  EXPECT_FALSE(fields->integer("s").ok());
  EXPECT_FALSE(fields->integer("big").ok());
  EXPECT_FALSE(fields->text("n").ok());
  EXPECT_EQ(*fields->raw("o"), R"({"k":[1]})");
  EXPECT_EQ(*fields->integer("missing"), 0);
  EXPECT_FALSE(fields->raw("missing").has_value());
}

TEST(JsonReader, MembersKeepOrderAndDuplicates) {
  auto members = json::membersOf(R"({ "a" : 1 , "b\n" : {"x":"}"} , "a":[ "]" ] })");
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].key, "a");
  EXPECT_EQ(members[1].key, "b\n");
  EXPECT_EQ(members[1].value, R"({"x":"}"})");
  EXPECT_EQ(members[2].value, R"([ "]" ])");
}

}  // namespace
