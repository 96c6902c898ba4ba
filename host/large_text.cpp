#include "host/large_text.h"

#include "platform/platform.h"

namespace {

// Below this a text is a few pages, and asking ahead would cost more than the faults it saves.
constexpr std::size_t kLarge = 1 << 20;

}  // namespace

void reserveLarge(std::string& text, std::size_t capacity) {
  if (capacity <= text.capacity()) return;
  if (capacity < kLarge) {
    text.reserve(capacity);
    return;
  }
  // The memory is mapped before the content is copied in, so that the copy itself takes no faults.
  std::string larger;
  larger.reserve(capacity);
  platform::mapMemoryNow(larger.data(), larger.capacity());
  larger.append(text);
  text.swap(larger);
}
