/*
 * Makes a tree id by writing 8 random bytes as 16 lowercase hex characters, high nibble first, so
 * the byte 0x3c gives "3c".
 */
#include "store/tree_id.h"

#include "platform/platform.h"

Result<std::string> newID() {
  auto bytes = platform::randomBytes(8);
  if (!bytes) return bytes.error();
  constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : *bytes) {
    id += kHex[b >> 4];
    id += kHex[b & 0xF];
  }
  return id;
}
