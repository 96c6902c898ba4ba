#include "output/base64_decode.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::uint8_t kInvalid = 0xFF;
constexpr std::uint8_t kSkip = 0xFE;  // line breaks
constexpr std::uint8_t kPad = 0xFD;

constexpr std::array<std::uint8_t, 256> makeTable() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  table['\r'] = kSkip;
  table['\n'] = kSkip;
  table['='] = kPad;
  return table;
}

constexpr std::array<std::uint8_t, 256> kTable = makeTable();

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text) {
  std::string out;
  out.resize(text.size() / 4 * 3 + 3);
  char* write = out.data();
  const unsigned char* at = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = at + text.size();

  std::uint32_t group = 0;
  int held = 0;  // sextets in `group`
  for (; at < end; ++at) {
    std::uint8_t value = kTable[*at];
    if (value < 64) {
      group = (group << 6) | value;
      if (++held == 4) {
        *write++ = static_cast<char>(group >> 16);
        *write++ = static_cast<char>(group >> 8);
        *write++ = static_cast<char>(group);
        group = 0;
        held = 0;
      }
      continue;
    }
    if (value == kSkip) continue;
    if (value != kPad || held < 2) return std::nullopt;
    break;  // padding: the group ends here
  }

  if (at < end) {
    // "=" ends a group of two sextets (one byte, "==") or three (two bytes, "=").
    int pads = 4 - held;
    for (; at < end && pads > 0; ++at) {
      std::uint8_t value = kTable[*at];
      if (value == kPad) --pads;
      else if (value != kSkip) return std::nullopt;
    }
    if (pads > 0) return std::nullopt;
    for (; at < end; ++at)
      if (kTable[*at] != kSkip) return std::nullopt;
    group <<= 6 * (4 - held);
    *write++ = static_cast<char>(group >> 16);
    if (held == 3) *write++ = static_cast<char>(group >> 8);
  } else if (held != 0) {
    return std::nullopt;  // the last group lacks its padding
  }
  out.resize(static_cast<std::size_t>(write - out.data()));
  return out;
}
