// A picture body: the Base64 text of /api/png, read whole and piece by piece, and the same text
// inside a JSON string with escapes.
#include <string>

#include "fuzz/check.h"
#include "host/json_read.h"
#include "output/base64_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  std::string_view text = bytesOf(data, size);
  auto whole = decodeBase64(text);
  std::string pieces;
  bool decoded = decodeBase64(text, [&](std::string_view piece) {
    CHECK(!piece.empty());
    pieces.append(piece);
    return true;
  });
  CHECK(decoded == whole.has_value());
  if (whole) {
    CHECK(*whole == pieces);
    CHECK(whole->size() <= text.size() / 4 * 3);
  }
  auto body = json::readSmallObject(text);
  if (body) {
    if (auto raw = body->raw("data"); raw && json::kindOf(*raw) == json::Kind::String)
      (void)decodeBase64(json::decodeString(*raw));
  }
  return 0;
}
