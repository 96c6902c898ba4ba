#pragma once
// Standard Base64 decoding for pictures sent by the page.
#include <optional>
#include <string>
#include <string_view>

// Decodes standard Base64 ("+" and "/", "=" padding to a whole group of four). Line breaks are
// skipped; any other character, a missing or misplaced "=", or text after the padding fails.
std::optional<std::string> decodeBase64(std::string_view text);
