/*
 * Maps keys to numbers with open addressing over a flat slot table, probing linearly. `add`
 * doubles the table before it passes half full, and `rebuild` reinserts every key by its number.
 */
#include "gedcom/key_index.h"

namespace gedcom {
namespace {

// FNV-1a: keys are short, and their last characters (the numbers) differ most.
std::uint64_t hashOf(std::string_view key) {
  std::uint64_t h = 14695981039346656037ull;
  for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  // The masked slot index uses only low bits, so the shift folds high bits down into them.
  return h ^ (h >> 29);
}

}  // namespace

std::size_t KeyIndex::slotOf(std::string_view key, std::uint32_t hash) const {
  std::size_t mask = slots_.size() - 1;
  // The loop always ends: the table is never more than half full, so a free slot always exists.
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.number == kMissing || (slot.hash == hash && keys_[slot.number] == key)) return at;
  }
}

void KeyIndex::rebuild(std::size_t slots) {
  slots_.assign(slots, Slot{});
  for (std::uint32_t n = 0; n < keys_.size(); ++n) {
    auto hash = static_cast<std::uint32_t>(hashOf(keys_[n]));
    slots_[slotOf(keys_[n], hash)] = {n, hash};
  }
}

void KeyIndex::reserve(std::size_t count) {
  std::size_t slots = 64;
  while (slots < count * 2) slots *= 2;
  if (slots > slots_.size()) rebuild(slots);
  keys_.reserve(count);
}

std::uint32_t KeyIndex::add(std::string_view key) {
  // With 64 slots and 32 keys, adding a 33rd gives 66 > 64, so the table grows to 128. An empty
  // table starts at 64.
  if ((keys_.size() + 1) * 2 > slots_.size()) rebuild(slots_.empty() ? 64 : slots_.size() * 2);
  auto hash = static_cast<std::uint32_t>(hashOf(key));
  std::size_t at = slotOf(key, hash);
  // A duplicate key keeps its first number and adds nothing.
  if (slots_[at].number != kMissing) return slots_[at].number;
  slots_[at] = {static_cast<std::uint32_t>(keys_.size()), hash};
  keys_.push_back(key);
  return slots_[at].number;
}

std::uint32_t KeyIndex::find(std::string_view key) const {
  // On an empty table, the mask would wrap to all ones, so this returns early.
  if (slots_.empty()) return kMissing;
  return slots_[slotOf(key, static_cast<std::uint32_t>(hashOf(key)))].number;
}

}  // namespace gedcom
