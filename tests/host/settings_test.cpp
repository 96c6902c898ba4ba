/*
 * Checks the settings file. settingsText writes accepted, then last and prefs when they are set,
 * as JSON indented by two spaces. settingsFromText reads the file back leniently, keeping the
 * default of any field that is missing or has the wrong type, and nestingDepth measures prefs so
 * that prefs deeper than kPrefsDepthLimit are dropped. A round trip must give back all three
 * fields unchanged.
 */
#include <gtest/gtest.h>

#include "host/settings.h"

#include <string>

namespace {

TEST(SettingsFile, WrittenByteForByte) {
  struct Case { Settings settings; const char* text; };
  const Case cases[] = {
      {{}, "{\n  \"accepted\": false\n}"},
      {{true, "0123456789abcdef", std::nullopt}, "{\n  \"accepted\": true,\n  \"last\": \"0123456789abcdef\"\n}"},
      {{false, "", std::string(R"({"style":"royal","size":"A3"})")},
       "{\n  \"accepted\": false,\n  \"prefs\": {\n    \"style\": \"royal\",\n    \"size\": \"A3\"\n  }\n}"},
      {{true, "<&>", std::string("null")}, "{\n  \"accepted\": true,\n  \"last\": \"\\u003c\\u0026\\u003e\",\n  \"prefs\": null\n}"},
  };
  for (const auto& c : cases) EXPECT_EQ(settingsText(c.settings), c.text);
}

TEST(SettingsFile, LoadsLeniently) {
  struct Case { const char* text; bool accepted; const char* last; const char* prefs; };
  const Case cases[] = {
      {"", false, "", nullptr},
      {"not json", false, "", nullptr},
      {R"({"accepted":"yes","last":"0123456789abcdef"})", false, "0123456789abcdef", nullptr},
      {R"({"accepted":true,"last":5,"prefs":{"size": "A4"}})", true, "", R"({"size":"A4"})"},
      {R"({"ACCEPTED":true})", true, "", nullptr},
      {R"([true])", false, "", nullptr},
  };
  for (const auto& c : cases) {
    Settings settings = settingsFromText(c.text);
    EXPECT_EQ(settings.accepted, c.accepted) << c.text;
    EXPECT_EQ(settings.last, c.last) << c.text;
    EXPECT_EQ(settings.prefs.has_value(), c.prefs != nullptr) << c.text;
    if (c.prefs && settings.prefs) EXPECT_EQ(*settings.prefs, c.prefs);
  }
}

// nested(3) gives "[[[]]]", which has a depth of 3.
std::string nested(int levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

TEST(SettingsFile, NestingDepthCountsOnlyMarkupOutsideStrings) {
  struct Case { std::string raw; int depth; };
  const Case cases[] = {
      {"5", 0},
      {"null", 0},
      {"{}", 1},
      {R"({"style":"royal","size":{"w":420,"h":297}})", 2},
      {R"([{"a":[1]},{"b":2}])", 3},
      {R"({"a":"[[[{{{","b":"\"[[\\"})", 1},
      {nested(9998), 9998},
  };
  for (const auto& c : cases) EXPECT_EQ(nestingDepth(c.raw), c.depth) << c.raw.substr(0, 40);
}

TEST(SettingsFile, PrefsDeeperThanTheLimitAreNotLoaded) {
  // prefs at exactly the limit is kept, while one level more drops only prefs and still loads
  // accepted.
  Settings atLimit = settingsFromText(R"({"accepted":true,"prefs":)" + nested(kPrefsDepthLimit) + "}");
  EXPECT_EQ(atLimit.prefs, nested(kPrefsDepthLimit));
  Settings tooDeep = settingsFromText(R"({"accepted":true,"prefs":)" + nested(kPrefsDepthLimit + 1) + "}");
  EXPECT_TRUE(tooDeep.accepted);
  EXPECT_FALSE(tooDeep.prefs.has_value());
}

TEST(SettingsFile, RoundTrips) {
  Settings settings{true, "00000000000000ff", std::string(R"({"a":[1,{"b":null}],"c":"x"})")};
  Settings back = settingsFromText(settingsText(settings));
  EXPECT_EQ(back.accepted, settings.accepted);
  EXPECT_EQ(back.last, settings.last);
  EXPECT_EQ(back.prefs, settings.prefs);
}

}  // namespace
