#pragma once
// Record keys ("I1", "F12") to record numbers, for the hundreds of thousands of records of a large
// file: one flat table of numbers probed in place, where a map would allocate a node per key.
#include <cstdint>
#include <string_view>
#include <vector>

namespace gedcom {

class KeyIndex {
 public:
  static constexpr std::uint32_t kMissing = UINT32_MAX;

  // The key's number: the one it was given before, or the count of keys so far when it is new.
  // The key's characters must outlive the index.
  std::uint32_t add(std::string_view key);
  // The key's number, or kMissing.
  std::uint32_t find(std::string_view key) const;
  std::size_t size() const { return keys_.size(); }
  // Room for `count` keys, so the table is not rebuilt while they are added.
  void reserve(std::size_t count);

 private:
  struct Slot {
    std::uint32_t number = kMissing;  // kMissing where free
    std::uint32_t hash = 0;           // part of the key's hash: most keys that differ are told apart here
  };
  // Where the key is, or the free slot it would take.
  std::size_t slotOf(std::string_view key, std::uint32_t hash) const;
  void rebuild(std::size_t slots);

  std::vector<std::string_view> keys_;  // by number
  std::vector<Slot> slots_;             // a power of two long, at most half full
};

}  // namespace gedcom
