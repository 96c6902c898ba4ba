#include "gedcom/text_store.h"

#include <algorithm>
#include <cstring>

namespace gedcom {

std::string_view TextStore::keep(std::string_view text) {
  if (text.empty()) return {};
  if (used_ + text.size() > room_) {
    // A text longer than a block gets a block of its own size.
    constexpr std::size_t kBlock = 1 << 20;
    room_ = std::max(kBlock, text.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(room_));
    used_ = 0;
  }
  char* at = blocks_.back().get() + used_;
  std::memcpy(at, text.data(), text.size());
  used_ += text.size();
  return {at, text.size()};
}

}  // namespace gedcom
