/*
 * Decodes one UTF-8 code point at a byte offset, reporting how many bytes it took and whether they
 * formed a valid sequence, and encodes a code point as one to four bytes.
 */
#include "host/utf8.h"

Utf8Step decodeUtf8(std::string_view text, std::size_t at) {
  constexpr Utf8Step kInvalid{0xFFFD, 1, false};
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char c = byte(at);
  if (c < 0x80) return {c, 1, true};
  std::size_t need;
  char32_t code, min;
  // Lead bytes C0 and C1 fall through to invalid, since they could only start overlong two-byte
  // forms; F5 and above would pass U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) { need = 2; code = c & 0x1F; min = 0x80; }
  else if (c >= 0xE0 && c <= 0xEF) { need = 3; code = c & 0x0F; min = 0x800; }
  else if (c >= 0xF0 && c <= 0xF4) { need = 4; code = c & 0x07; min = 0x10000; }
  else return kInvalid;
  // A sequence cut off by the end of the text takes one byte only, so the caller resumes at the
  // next byte.
  if (at + need > text.size()) return kInvalid;
  for (std::size_t k = 1; k < need; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return kInvalid;
    code = (code << 6) | (byte(at + k) & 0x3F);
  }
  // For example, E0 80 80 decodes to 0, below the minimum 0x800, so it is an overlong form and
  // invalid.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kInvalid;
  return {code, need, true};
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // For example, U+05D0 gives C0|17 and 80|10, the bytes D7 90.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}
