/*
 * Tests Base64 decoding and the PNG upload route. decodeBase64 is checked in two forms: the
 * whole-string form returns an optional byte string, and the streaming form hands decoded pieces
 * to a receiver that returns false to stop. The PngRoute fixture posts JSON bodies holding a title
 * and Base64 data to routePng, against an App that lives in a TempHome. It then inspects the
 * output folder to see which file was written, its name and its bytes. Refused uploads must leave
 * no file in that folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "host/app.h"
#include "host/pages.h"
#include "output/base64_decode.h"
#include "output/output_routes.h"
#include "platform/platform.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace {

// One decoding input, its expected result and a label that is streamed with any failing
// expectation.
struct DecodeCase {
  std::string text;
  std::optional<std::string> bytes;  // nothing when decoding must fail
  const char* why;
};

TEST(DecodeBase64, StandardAlphabetWithPadding) {
  // Padding must complete the last group to four characters. CR and LF are skipped anywhere, even
  // between the pad signs, but space, tab and the URL-safe characters are refused.
  const DecodeCase cases[] = {
      {"", std::string(), "empty"},
      {"TWFu", "Man", "one whole group"},
      {"TWE=", "Ma", "one pad"},
      {"TQ==", "M", "two pads"},
      {"+/+/", "\xfb\xff\xbf", "plus and slash"},
      {"TW\r\nFu\n", "Man", "line breaks skipped"},
      {"TQ=\r\n=", "M", "line break inside the padding"},
      {"TQ==\n", "M", "line break after the padding"},
      {"TQ", std::nullopt, "missing padding"},
      {"TQ=", std::nullopt, "one pad short"},
      {"TQ===", std::nullopt, "a pad too many"},
      {"T===", std::nullopt, "a group of one"},
      {"====", std::nullopt, "only padding"},
      {"TQ==TWFu", std::nullopt, "text after the padding"},
      {"TW-_", std::nullopt, "the URL alphabet"},
      {"TW Fu", std::nullopt, "a space"},
      {"TWFu\t", std::nullopt, "a tab"},
      {"not base64!", std::nullopt, "punctuation"},
  };
  // Comparing the optionals checks success and content in one expectation, so a wrong failure and
  // wrong bytes both show up.
  for (const auto& c : cases) EXPECT_EQ(decodeBase64(c.text), c.bytes) << c.why;
}

TEST(DecodeBase64, EveryByteValueRoundTrips) {
  std::string bytes;
  // All 256 byte values in order, so zero and every high byte must survive decoding.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // Made with a standard encoder.
  const std::string text =
      "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BBQkNE"
      "RUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJ"
      "iouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3O"
      "z9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==";
  EXPECT_EQ(decodeBase64(text), bytes);
}

TEST(DecodeBase64, LargeTextComesInPiecesThatJoinToTheWhole) {
  std::string bytes;
  std::uint32_t seed = 7;
  // A linear congruential step with a fixed seed gives the same bytes on every run, and the cast
  // keeps bits 16 to 23 of each state. The count 3,000,001 leaves one byte over after whole groups
  // of three, so the text ends in two pad signs.
  for (int i = 0; i < 3'000'001; ++i) bytes += static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  std::string plain = base64(bytes);
  std::string wrapped;  // line breaks every 76 characters, so groups straddle the pieces
  for (std::size_t at = 0; at < plain.size(); at += 76) wrapped += plain.substr(at, 76) + "\r\n";

  // Both the plain text and the wrapped text must yield the same bytes. With a break every 76
  // characters, groups of four cross line ends wherever a piece happens to end.
  for (const std::string* text : {&plain, &wrapped}) {
    std::string joined;
    std::size_t pieces = 0, largest = 0;
    ASSERT_TRUE(decodeBase64(*text, [&](std::string_view piece) {
      joined.append(piece);
      ++pieces;
      largest = std::max(largest, piece.size());
      return true;
    }));
    EXPECT_TRUE(joined == bytes);
    // More than two pieces, none reaching 1 MiB, for about 3 MB of output: the decoder must
    // deliver its result in bounded chunks, not in one buffer.
    EXPECT_GT(pieces, 2u);
    EXPECT_LT(largest, 1u << 20);
  }

  std::size_t pieces = 0;
  // The receiver returns true only on its first call, so decoding stops right after the second
  // piece and the call reports failure.
  EXPECT_FALSE(decodeBase64(plain, [&](std::string_view) { return ++pieces < 2; }))
      << "a receiver that fails stops the decoding";
  EXPECT_EQ(pieces, 2u);
  // An invalid character after about 4 MB of valid text must still fail the whole call, even
  // though earlier pieces were already delivered.
  EXPECT_FALSE(decodeBase64(plain + "!", [](std::string_view) { return true; })) << "fault at the very end";
}

// A small real PNG: one red pixel.
const std::string kPngBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==";

// Each test gets a fresh TempHome whose output folder the route writes into. home is declared
// first, so it is built before app and destroyed after it.
class PngRoute : public ::testing::Test {
 protected:
  Result<Reply> post(const std::string& body) {
    Request request;
    request.method = "POST";
    request.path = "/api/png";
    request.body = body;
    return routePng(app, request);
  }
  Result<Reply> postPicture(const std::string& title, const std::string& data) {
    // The title and data are pasted in without escaping, so tests can pass JSON escapes in data
    // exactly as written.
    return post("{\"title\":\"" + title + "\",\"data\":\"" + data + "\"}");
  }
  std::size_t filesWritten() const {
    // A folder that was never made counts as zero files, since refused uploads need not create it.
    if (!fs::exists(home.outputFolder())) return 0;
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(home.outputFolder())) (void)entry, ++count;
    return count;
  }

  TempHome home;
  App app;
};

TEST_F(PngRoute, SavesThePictureByteForByteUnderTheTitle) {
  // The leading and trailing spaces, the characters / : ? and the trailing dot must all be gone
  // from the saved name abc.png.
  auto reply = postPicture("  a/b:c?. ", kPngBase64);
  ASSERT_TRUE(reply.ok()) << reply.error().text;
  fs::path saved = home.outputFolder() / "abc.png";
  EXPECT_EQ(reply->body, "{\"name\":\"abc.png\",\"path\":\"" + saved.string() + "\"}\n");
  // The file must equal the decoded data byte for byte.
  EXPECT_EQ(*platform::readFile(saved), *decodeBase64(kPngBase64));

  // Saving the same name again gets the suffix (2) instead of overwriting the first file.
  auto second = postPicture("abc", kPngBase64);
  ASSERT_TRUE(second.ok());
  EXPECT_NE(second->body.find("\"name\":\"abc (2).png\""), std::string::npos) << second->body;
}

TEST_F(PngRoute, EmptyTitleGetsTheDefaultName) {
  auto reply = postPicture("", kPngBase64);
  ASSERT_TRUE(reply.ok());
  // An empty title falls back to the default file name.
  EXPECT_TRUE(fs::exists(home.outputFolder() / "עץ משפחה.png"));
}

TEST_F(PngRoute, EscapedCharactersInTheDataAreDecodedToo) {
  std::string escaped;
  // Every slash is sent as the JSON escape \/ and an escaped newline is appended. The route must
  // unescape both, and the decoder then skips the newline.
  for (char c : kPngBase64) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
  escaped += "\\n";
  ASSERT_TRUE(postPicture("x", escaped).ok());
  EXPECT_EQ(*platform::readFile(home.outputFolder() / "x.png"), *decodeBase64(kPngBase64));
}

TEST_F(PngRoute, OnlyTheLettersPNGAfterTheFirstByteAreChecked) {
  // "xPNG" and four more bytes, no valid picture behind them.
  ASSERT_TRUE(postPicture("loose", "eFBOR2FiY2Q=").ok());
  // The 8-byte file shows that nothing past the signature check is validated.
  EXPECT_EQ(fs::file_size(home.outputFolder() / "loose.png"), 8u);
}

struct RefusedCase {
  std::string body;
  std::string failure;
  const char* why;
};

// Two error texts are expected. Bodies that do not parse as the expected JSON object give kTooBig.
// Data that parses but fails decoding or the signature check gives kNotPicture. Missing or null
// data counts as empty data.
TEST_F(PngRoute, RefusesWhatIsNotAPngAndWritesNothing) {
  const std::string kNotPicture = "התמונה לא תקינה";
  const std::string kTooBig = "התמונה גדולה מדי";
  // The PNG signature is eight bytes long, so data holding only seven of them is refused.
  const RefusedCase cases[] = {
      {"{\"title\":\"t\",\"data\":\"not base64!\"}", kNotPicture, "not Base64"},
      {"{\"title\":\"t\",\"data\":\"/9j/4AAQSkZJRgABAQ==\"}", kNotPicture, "a JPEG"},
      {"{\"title\":\"t\",\"data\":\"iVBORw0KGg==\"}", kNotPicture, "7 bytes of the PNG signature"},
      {"{\"title\":\"t\",\"data\":\"\"}", kNotPicture, "no data"},
      {"{\"title\":\"t\"}", kNotPicture, "data missing"},
      {"{\"title\":\"t\",\"data\":null}", kNotPicture, "data null"},
      {"{\"title\":\"t\",\"data\":\"" + kPngBase64.substr(0, kPngBase64.size() - 2) + "\"}", kNotPicture,
       "padding cut off"},
      {"", kTooBig, "empty body"},
      {"nonsense", kTooBig, "not JSON"},
      {"{\"title\":\"t\",\"data\":\"iVBORw0KGgoAAAAN", kTooBig, "cut off by the limit"},
      {"{\"title\":\"t\",\"data\":12}", kTooBig, "data as a number"},
      {"{\"title\":[],\"data\":\"" + kPngBase64 + "\"}", kTooBig, "title as a list"},
  };
  for (const auto& c : cases) {
    auto reply = post(c.body);
    ASSERT_FALSE(reply.ok()) << c.why;
    EXPECT_EQ(reply.error().text, c.failure) << c.why;
  }
  // None of the twelve refusals may leave a file behind.
  EXPECT_EQ(filesWritten(), 0u);
}

TEST_F(PngRoute, FolderThatCannotBeMadeIsNamed) {
  // A file where the Documents folder should be.
  ASSERT_TRUE(platform::writeFile(home.path() / "Documents", "in the way").ok());
  auto reply = postPicture("t", kPngBase64);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().text, "לא הצלחנו ליצור את התיקייה " + home.outputFolder().string());
}

}  // namespace
