/*
 * Makes the access token from 24 platform random bytes written as 48 lowercase hex characters; a
 * failed draw passes its Fail on unchanged.
 */
#include "host/token.h"

#include "platform/platform.h"

std::string hexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
  }
  return out;
}

Result<std::string> newToken() {
  auto bytes = platform::randomBytes(24);
  if (!bytes) return bytes.error();
  return hexOf(*bytes);
}
