#pragma once
// Decoding and encoding UTF-8, one code point at a time.
#include <cstddef>
#include <string>
#include <string_view>

struct Utf8Step {
  char32_t code;       // U+FFFD when the bytes are not a valid sequence
  std::size_t length;  // bytes taken: the sequence's, or 1 for a byte that starts none
  bool valid;
};

// The code point at byte `at` of `text` (at < text.size()). Overlong forms, surrogates and values
// past U+10FFFF are not valid.
Utf8Step decodeUtf8(std::string_view text, std::size_t at);

void appendUtf8(std::string& out, char32_t code);
