#pragma once
#include <string>
#include <string_view>

#include "host/result.h"

// Bytes as lowercase hexadecimal, the high four bits of each byte first.
std::string hexOf(std::string_view bytes);
// The access token: 24 random bytes as 48 hexadecimal characters, new at every start.
Result<std::string> newToken();
