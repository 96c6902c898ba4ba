/*
 * Checks that fill replaces every placeholder of the editor page with the token, title, version,
 * base64 images and the credit as a JSON string. It also checks that the tree script is placed
 * before the editor's own script, that the print page comes back unchanged, and that base64 uses
 * the standard alphabet with padding.
 */
#include <gtest/gtest.h>

#include "host/assets.h"
#include "host/json_read.h"
#include "host/pages.h"

namespace {

// Each of these must be gone from the filled editor page.
const char* const kPlaceholders[] = {"__TREEJS__", "__APPJS__", "__TOKEN__", "__EMBLEM__",
                                     "__LOGO__",  "__CREDITJSON__", "__TITLE__", "__VERSION__"};

TEST(Fill, EditorPageHasEveryPlaceholderFilled) {
  const std::string token(48, 'c');
  std::string page = fill(asset("editor.html"), token);
  for (const char* word : kPlaceholders) EXPECT_EQ(page.find(word), std::string::npos) << word;
  EXPECT_NE(page.find("<title>Zorvandel | Velmarin</title>"), std::string::npos);
  EXPECT_NE(page.find("TOKEN = '" + token + "'"), std::string::npos);
  // The About text names the version the build was given.
  EXPECT_NE(page.find("גרסה " ZORVANDEL_VERSION "."), std::string::npos);
  EXPECT_NE(page.find("data:image/png;base64," + base64(asset("emblem.png"))), std::string::npos);
  EXPECT_NE(page.find("data:image/webp;base64," + base64(asset("logo.webp"))), std::string::npos);

  // The credit reaches the script as a JSON string whose value is the credit line.
  auto at = page.find("CREDIT = ");
  ASSERT_NE(at, std::string::npos);
  // 9 is the length of "CREDIT = ", so rest starts at the JSON string literal and firstValueLength
  // measures only that literal.
  std::string_view rest = std::string_view(page).substr(at + 9);
  auto length = json::firstValueLength(rest);
  ASSERT_TRUE(length);
  EXPECT_EQ(json::decodeString(rest.substr(0, *length)), creditLine());
  // The visible letters as they always were, the Latin names isolated so they keep their place.
  EXPECT_EQ(creditLine(), "Zorvandel נוצר בחינם בתוכנה של \"\u2066Velmarin\u2069\" · \u2066" + std::string(kMakerHost) + "\u2069");
}

TEST(Fill, ScriptsComeFirstInTheirOrder) {
  std::string page = fill(asset("editor.html"), "t");
  // The first 200 bytes of the tree script mark where it was placed in the page.
  auto tree = page.find(asset("tree.js").substr(0, 200));
  auto editor = page.find("(function () {\n  'use strict';\n  var TOKEN");
  ASSERT_NE(tree, std::string::npos);
  ASSERT_NE(editor, std::string::npos);
  EXPECT_LT(tree, editor);
}

TEST(Fill, PrintPageKeepsOnlyItsJobPlaceholder) {
  std::string_view print = asset("print.html");
  // The print page contains none of the placeholders fill replaces, so it comes back byte for byte
  // and __JOB__ remains.
  EXPECT_EQ(fill(print, "t"), print);
  EXPECT_NE(print.find("__JOB__"), std::string_view::npos);
}

TEST(Base64, StandardAlphabetWithPadding) {
  struct Case { const char* in; const char* out; };
  // \xff\xfe\xfd splits into the 6-bit values 63, 63, 59 and 61, which gives "//79" and exercises
  // '/' as the 63rd character.
  const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xff\xfe\xfd", "//79"}};
  for (const auto& c : cases) EXPECT_EQ(base64(c.in), c.out);
}

}  // namespace
