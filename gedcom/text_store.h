#pragma once
// Short texts kept side by side in large blocks: the names, dates and notes of hundreds of
// thousands of people would otherwise each cost an allocation and its overhead.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace gedcom {

class TextStore {
 public:
  // A copy of `text` that lives as long as the store, moves included; never copied itself.
  std::string_view keep(std::string_view text);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;  // in the last block
  std::size_t room_ = 0;  // the last block's size
};

}  // namespace gedcom
