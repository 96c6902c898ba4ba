#pragma once
// Tree ids: the names of the tree files.
#include <string>
#include <string_view>

#include "host/result.h"

// A tree id is exactly 16 characters from 0-9 and a-f. Checked before any file is touched, so an
// id can never name a path outside the trees folder.
inline bool isTreeId(std::string_view text) {
  if (text.size() != 16) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A fresh id from 8 bytes of the system's cryptographic random source. With 64 random bits a clash
// with a stored tree is not looked for. Fails only when the random source does.
Result<std::string> newID();
