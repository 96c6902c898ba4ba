/*
 * Gives the store its millisecond clock and parses the times it writes into file names. The clock
 * adds a digits-only shift from the environment, read once on first use. Parsing rejects empty
 * text, non-digits, a leading zero and more than 18 digits.
 */
#include "store/clock.h"

#include <chrono>
#include <cstdlib>
#include <string_view>

namespace {

std::int64_t shiftFromEnvironment() {
  const char* text = std::getenv("ZORVANDEL_TEST_CLOCK_SHIFT");
  if (!text) return 0;
  std::string_view digits(text);
  if (digits.empty() || digits.size() > 13) return 0;  // 13 digits: some three centuries at most
  std::int64_t shift = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    shift = shift * 10 + (c - '0');
  }
  return shift;
}

}  // namespace

std::int64_t storeNow() {
  static const std::int64_t shift = shiftFromEnvironment();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + shift;
}

std::optional<std::int64_t> millisOf(std::string_view digits) {
  // Eighteen digits stay below the int64 maximum, so the loop cannot overflow; a lone "0" is
  // accepted.
  if (digits.empty() || digits.size() > 18 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  std::int64_t time = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    time = time * 10 + (c - '0');
  }
  return time;
}
