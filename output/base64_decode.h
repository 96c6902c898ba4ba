#pragma once
// Standard Base64 decoding for pictures sent by the page.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Decodes standard Base64 ("+" and "/", "=" padding to a whole group of four). Line breaks are
// skipped; any other character, a missing or misplaced "=", or text after the padding fails.
std::optional<std::string> decodeBase64(std::string_view text);

// The same, handing the bytes over piece by piece (under a megabyte each), so that a picture of a
// hundred megabytes needs no buffer of its size. Returns false when the text is not Base64 or
// `take` returned false; the pieces before that have been handed over already.
bool decodeBase64(std::string_view text, const std::function<bool(std::string_view)>& take);
