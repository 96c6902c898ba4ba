/*
 * Checks the JSON writer and reader: how strings and numbers are written, how raw documents are
 * rewritten, compacted and indented, and how the reader checks, decodes and picks fields. Most
 * tests are tables of input and expected output run in a loop. The input is streamed into each
 * failed expectation, so the failing case is named. Writer tests fix the exact bytes produced, and
 * reader tests fix what is accepted, what is refused and the values read. The nesting test runs on
 * a thread with a fixed stack size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/json_read.h"
#include "host/json_write.h"
#include "tests/support/own_stack.h"

namespace {

// Each byte that is not part of valid UTF-8 becomes its own U+FFFD, so the three bytes of an
// encoded surrogate give three replacements. The characters <, > and &, control characters and
// U+2028/U+2029 become escapes, while other non-ASCII text stays raw.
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

// Long runs of plain bytes are passed over several bytes at a time; what ends a run must be found
// wherever it stands, and bytes that differ from it only in the high bit ("\xA2" from the quote,
// "\xDC" from the backslash, "\x9F" from a control character) must not end it.
TEST(JsonWriter, EscapesAreFoundAtEveryOffsetOfALongText) {
  struct Case { std::string in; std::string out; };
  // DEL and a valid two-byte letter are expected unchanged, while the lone high bytes are expected
  // as U+FFFD, just as they are at the end of a short text.
  const Case cases[] = {
      {"<", "\\u003c"}, {">", "\\u003e"}, {"&", "\\u0026"}, {"\"", "\\\""}, {"\\", "\\\\"},
      {"\n", "\\n"}, {std::string("\x00", 1), "\\u0000"}, {"\x1f", "\\u001f"}, {"\x7f", "\x7f"},
      {"\xE2\x80\xA8", "\\u2028"}, {"\xA2", "\xEF\xBF\xBD"}, {"\xDC", "\xEF\xBF\xBD"}, {"\xD7\x90", "\xD7\x90"},
  };
  for (const auto& c : cases) {
    // Offsets 0 to 17 place the case at each of the first 18 positions. The 20 plain bytes keep
    // the total length fixed: at 5 there are 5 'a' before it and 15 'b' after it.
    for (std::size_t at = 0; at <= 17; ++at) {
      std::string before(at, 'a'), after(20 - at, 'b');
      EXPECT_EQ(json::quoted(before + c.in + after), "\"" + before + c.out + after + "\"") << c.out << " at " << at;
    }
  }
}

// The expected strings use plain digits below 1e21 and down to 0.000001, and exponent form outside
// that range, with "e+" for large numbers and "e-" for small ones, as JavaScript writes numbers.
TEST(JsonWriter, NumbersInTheirShortestForm) {
  struct Case { double in; const char* out; };
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the literal already rounds to
  // 9007199254740992 before it is written. 123456789012345678901 keeps only the digits needed to
  // read it back, padded with zeros.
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
  // Sorting orders keys by byte, so "B" (0x42) comes before "a" and "b". Of the two "b" members,
  // only the last one, with value 2, is kept. Numbers pass through a double, so 1.0, 2.50 and 2e0
  // become 1, 2.5 and 2.
  EXPECT_EQ(sorted, R"({"B":true,"a":{"y":null,"z":[1,2.5,"\u003cA",true,[]]},"b":2,"n":123456789012345680000})");
  // Without sorting, both "b" members stay where they stood, and only numbers, strings and white
  // space are rewritten.
  EXPECT_EQ(kept, R"({"b":1,"a":{"z":[1,2.5,"\u003cA",true,[]],"y":null},"B":true,"b":2,"n":123456789012345680000})");
  std::string tooBig;
  // 1e400 is beyond the largest double, so the rewrite fails instead of writing a number.
  EXPECT_FALSE(json::appendRewritten(tooBig, "[1e400]", true));
}

TEST(JsonWriter, CompactAndIndentKeepOrderAndLiterals) {
  const char* raw = " { \"z\" : [ 1.0 , { } , [ ] ] , \"a\" : \"<x>\" } ";
  // Unlike appendRewritten, compact keeps number literals such as 1.0 as written, but it still
  // escapes the strings.
  EXPECT_EQ(json::compact(raw), R"({"z":[1.0,{},[]],"a":"\u003cx\u003e"})");
  // With a level of 1, members sit at two units and the closing brace at one unit, while the first
  // line gets no indent. Empty containers stay on one line.
  EXPECT_EQ(json::indented(R"({"a":[1,2],"b":{}})", "  ", 1),
            "{\n    \"a\": [\n      1,\n      2\n    ],\n    \"b\": {}\n  }");
}

TEST(JsonWriter, ObjectWriterKeepsFieldOrder) {
  // Fields appear in the order of the calls, and raw puts its text into the output as it is.
  EXPECT_EQ(json::ObjectWriter().text("id", "x").integer("people", 3).boolean("ok", false).raw("p", "null").done(),
            R"({"id":"x","people":3,"ok":false,"p":null})");
  EXPECT_EQ(json::ObjectWriter().done(), "{}");
}

TEST(JsonReader, SmallObjectIsTheFirstValue) {
  struct Case { const char* body; bool ok; const char* id; };
  // Only the first value is read, and anything after it is ignored. Keys match in any letter case,
  // and the last match wins. A null or missing field reads as empty text.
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
    // A null id in the table marks a field that is present but has the wrong type.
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
  // The document must be exactly one value, with only white space around it. Bytes that are not
  // UTF-8 inside a string pass the check, while a raw tab inside a string does not.
  const Case cases[] = {
      {R"({"a":1})", true}, {" \n\t{\"a\":1}\r\n ", true}, {R"({"a":1} x)", false},
      {R"({"a":1}{})", false}, {"", false}, {"   ", false}, {R"({"a":)", false}, {"[1,]", false},
      {R"({"a":1,})", false}, {"[1 2]", false}, {R"({"a" 1})", false}, {"{1:2}", false}, {"01", false},
      {"-", false}, {"1.", false}, {".5", false}, {"1e", false}, {"1e+", false}, {"+1", false}, {"tru", false},
      {"nulls", false}, {"\"a\tb\"", false}, {R"("\x")", false}, {R"("\u12")", false}, {"[-0.0e+5,1E-2]", true},
      {R"("\/\b\f\n\r\t\"\\")", true}, {" [ { } , [ ] , \"\xFF\" ] ", true},
  };
  for (const auto& c : cases) EXPECT_EQ(json::checkDocument(c.text).ok(), c.ok) << c.text;
}

TEST(JsonReader, StringsAreCheckedAtEveryOffsetOfALongText) {
  struct Case { std::string inside; bool ok; };
  const Case cases[] = {
      {"\\\"", true}, {"\\u0041", true}, {"\xA2\xDC\x9F\xFF", true}, {"\xD7\x90", true}, {"\x7f", true},
      {"\t", false}, {std::string("\x00", 1), false}, {"\x1f", false}, {"\\x", false}, {"\\u12x4", false},
      {"\"", false},  // the text ends early, and what follows is not JSON
  };
  for (const auto& c : cases) {
    for (std::size_t at = 0; at <= 17; ++at) {
      // The literal always holds 20 plain bytes around the case. It is wrapped in an array for the
      // document check and measured on its own by scanValue, whose length must be exactly the
      // literal's size.
      std::string literal = "\"" + std::string(at, 'a') + c.inside + std::string(20 - at, 'b') + "\"";
      EXPECT_EQ(json::checkDocument("[" + literal + "]").ok(), c.ok) << c.inside << " at " << at;
      // Refused cases have no length to compare, so only accepted ones reach scanValue.
      if (!c.ok) continue;
      auto length = json::scanValue(literal);
      ASSERT_TRUE(length.ok()) << c.inside << " at " << at;
      EXPECT_EQ(*length, literal.size()) << c.inside << " at " << at;
    }
  }
  EXPECT_FALSE(json::checkDocument("\"" + std::string(30, 'a')).ok());  // never closed
}

TEST(JsonReader, HalfASurrogatePairIsAValidEscapeReadAsReplacement) {
  struct Case { const char* literal; const char* decoded; };
  // A high surrogate pairs only with the low surrogate right after it. When a high surrogate is
  // followed by another high one, the first becomes U+FFFD and the second pairs with the low one
  // after it.
  const Case cases[] = {
      {R"("\ud83d")", "\xEF\xBF\xBD"},
      {R"("a\udc00b")", "a\xEF\xBF\xBD" "b"},
      {R"("\ud83d\u0041")", "\xEF\xBF\xBD" "A"},
      {R"("\ud83d\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\uDBFF\uDFFF\u05D0")", "\xF4\x8F\xBF\xBF\xD7\x90"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(json::checkDocument(c.literal).ok()) << c.literal;
    EXPECT_EQ(json::decodeString(c.literal), c.decoded) << c.literal;
  }
  std::string rewritten;
  ASSERT_TRUE(json::appendRewritten(rewritten, R"(["\ud83d!"])", true));
  EXPECT_EQ(rewritten, "[\"\xEF\xBF\xBD!\"]");
}

TEST(JsonReader, NumbersTooSmallForADoubleAreZeroOfTheirSign) {
  struct Case { std::string text; double value; bool negative; };
  // 2e-324 is less than half of the smallest subnormal, 4.9e-324, so it rounds to 0. Exponents
  // with more digits than any integer type holds are still read, and the sign of a zero is kept.
  const Case cases[] = {
      {"1e-400", 0, false}, {"-1e-400", 0, true}, {"2e-324", 0, false}, {"-123.45e-99999999999999999999", 0, true},
      {"0." + std::string(400, '0') + "1", 0, false}, {"4.9e-324", 4.9e-324, false}, {"1e308", 1e308, false},
      {"0e999999", 0, false},
  };
  for (const auto& c : cases) {
    auto number = json::readDouble(c.text);
    ASSERT_TRUE(number) << c.text;
    EXPECT_EQ(*number, c.value) << c.text;
    EXPECT_EQ(std::signbit(*number), c.negative) << c.text;
  }
  // A value past the largest double, including one reached through a huge exponent, yields no
  // number instead of infinity.
  for (const std::string& tooLarge : std::vector<std::string>{"1e400", "-1e309", "1" + std::string(400, '0'), "0.0001e99999999999999999999"})
    EXPECT_FALSE(json::readDouble(tooLarge)) << tooLarge;

  auto fields = json::readDocumentObject(R"({"n":1e-400,"m":-1e-400})");
  ASSERT_TRUE(fields);
  EXPECT_EQ(*fields->number("n"), 0);
  std::string rewritten;
  ASSERT_TRUE(json::appendRewritten(rewritten, "[1e-400,-1e-400,{\"a\":-2e-999}]", true));
  // Rewriting writes an underflowed value as a zero that keeps its sign, so -1e-400 becomes -0.
  EXPECT_EQ(rewritten, R"([0,-0,{"a":-0}])");
}

TEST(JsonReader, DeepNestingIsRefusedWithoutCrashing) {
  // On a thread with the host's stack of 8 MB, as a connection is served.
  ASSERT_TRUE(runOnStack(8 << 20, [] {
  // kMaxDepth opening brackets are accepted, and one more is refused.
  std::string fine(json::kMaxDepth, '[');
  fine += std::string(json::kMaxDepth, ']');
  EXPECT_TRUE(json::checkDocument(fine).ok());
  std::string deep(json::kMaxDepth + 1, '[');
  deep += std::string(json::kMaxDepth + 1, ']');
  EXPECT_FALSE(json::checkDocument(deep).ok());
  std::string rewritten;
  std::string deepest = "{\"a\":" + fine.substr(1, fine.size() - 2) + "}";  // 10,000 levels in all
  ASSERT_TRUE(json::checkDocument(deepest).ok());
  // Rewriting must handle the full permitted depth. With one key per object, sorting changes
  // nothing, so the output equals the input byte for byte.
  EXPECT_TRUE(json::appendRewritten(rewritten, deepest, true));
  EXPECT_EQ(rewritten, deepest);
  std::string endless(1000000, '[');
  // A million unclosed levels must be refused on this 8 MB stack instead of exhausting it.
  EXPECT_FALSE(json::readSmallObject(endless).ok());
  EXPECT_FALSE(json::readSmallObject(std::string(1000000, '{')).ok());
  std::string mixed;  // objects and arrays in turn, a long string at the bottom
  // Each round adds one object and one array, so the whole reaches kMaxDepth levels when kMaxDepth
  // is even.
  for (std::size_t i = 0; i < json::kMaxDepth / 2; ++i) mixed += "{\"k\":[";
  mixed += "\"" + std::string(100000, 'x') + "\"";
  for (std::size_t i = 0; i < json::kMaxDepth / 2; ++i) mixed += "]}";
  std::string again;
  ASSERT_TRUE(json::appendRewritten(again, mixed, true));
  EXPECT_EQ(again, mixed);
  }));
}

TEST(JsonReader, FieldsOfEveryKind) {
  auto fields = json::readDocumentObject(
      R"({"t":"a\"b\u0041","n":1.5,"i":-42,"f":1.5,"e":1e3,"s":"17","big":99999999999999999999,"o":{"k":[1]}})");
  ASSERT_TRUE(fields);
  EXPECT_EQ(*fields->text("t"), "a\"bA");
  EXPECT_EQ(*fields->number("n"), 1.5);
  EXPECT_EQ(*fields->integer("i"), -42);
  // integer accepts only a plain integer literal: 1.5 and even the whole number 1e3 are refused,
  // as is the string "17".
  EXPECT_FALSE(fields->integer("f").ok());
  EXPECT_FALSE(fields->integer("e").ok());
  EXPECT_FALSE(fields->integer("s").ok());
  // 99999999999999999999 is above the largest 64-bit signed integer, 9223372036854775807, so it is
  // refused instead of wrapping.
  EXPECT_FALSE(fields->integer("big").ok());
  EXPECT_FALSE(fields->text("n").ok());
  EXPECT_EQ(*fields->raw("o"), R"({"k":[1]})");
  // A missing field reads as 0 through integer, but as no value at all through raw.
  EXPECT_EQ(*fields->integer("missing"), 0);
  EXPECT_FALSE(fields->raw("missing").has_value());
}

TEST(JsonReader, MembersKeepOrderAndDuplicates) {
  // Keys are decoded, so "b\n" holds a real line feed. Values are the raw text with the white
  // space around them trimmed, and braces or brackets inside strings do not end a value.
  auto members = json::membersOf(R"({ "a" : 1 , "b\n" : {"x":"}"} , "a":[ "]" ] })");
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].key, "a");
  EXPECT_EQ(members[1].key, "b\n");
  EXPECT_EQ(members[1].value, R"({"x":"}"})");
  EXPECT_EQ(members[2].value, R"([ "]" ])");
}

}  // namespace
