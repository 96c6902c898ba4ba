#include "output/base64_decode.h"

#include <algorithm>
#include <array>
#include <memory>
#include <cstdint>
#include <vector>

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

// Bytes decoded before a piece is handed over. A small buffer reused throughout is far cheaper
// than a fresh one of the picture's size, whose every page must be mapped in on first touch.
constexpr std::size_t kPiece = 768 * 1024;

}  // namespace

bool decodeBase64(std::string_view text, const std::function<bool(std::string_view)>& take) {
  // No larger than the text can fill, so a short text costs no buffer of a megabyte; not zeroed,
  // since every byte handed over is written first.
  const std::size_t piece = std::min(kPiece, text.size() / 4 * 3 + 3);
  std::unique_ptr<char[]> buffer(new char[piece + 8]);  // a group and the padding may run past `full`
  char* const start = buffer.get();
  char* const full = start + piece;
  char* write = start;
  auto handOver = [&] {
    bool taken = write == start || take(std::string_view(start, static_cast<std::size_t>(write - start)));
    write = start;
    return taken;
  };

  const unsigned char* at = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = at + text.size();
  std::uint32_t group = 0;
  int held = 0;  // sextets in `group`
  while (at < end) {
    if (write >= full && !handOver()) return false;
    if (held == 0) {
      // Runs of whole groups, the bulk of a picture, go through four characters at a time; line
      // breaks, padding and faults take the careful path below.
      while (end - at >= 4 && write < full) {
        std::uint32_t a = kTable[at[0]], b = kTable[at[1]], c = kTable[at[2]], d = kTable[at[3]];
        if ((a | b | c | d) >= 64) break;
        std::uint32_t bits = a << 18 | b << 12 | c << 6 | d;
        write[0] = static_cast<char>(bits >> 16);
        write[1] = static_cast<char>(bits >> 8);
        write[2] = static_cast<char>(bits);
        write += 3;
        at += 4;
      }
      if (at == end || write >= full) continue;
    }
    std::uint8_t value = kTable[*at];
    if (value == kSkip) {
      ++at;
      continue;
    }
    if (value >= 64) {
      if (value != kPad || held < 2) return false;
      break;  // padding: the group ends here
    }
    group = (group << 6) | value;
    ++at;
    if (++held == 4) {
      *write++ = static_cast<char>(group >> 16);
      *write++ = static_cast<char>(group >> 8);
      *write++ = static_cast<char>(group);
      group = 0;
      held = 0;
    }
  }

  if (at < end) {
    // "=" ends a group of two sextets (one byte, "==") or three (two bytes, "=").
    int pads = 4 - held;
    for (; at < end && pads > 0; ++at) {
      std::uint8_t value = kTable[*at];
      if (value == kPad) --pads;
      else if (value != kSkip) return false;
    }
    if (pads > 0) return false;
    for (; at < end; ++at)
      if (kTable[*at] != kSkip) return false;
    group <<= 6 * (4 - held);
    *write++ = static_cast<char>(group >> 16);
    if (held == 3) *write++ = static_cast<char>(group >> 8);
  } else if (held != 0) {
    return false;  // the last group lacks its padding
  }
  return handOver();
}

std::optional<std::string> decodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  bool decoded = decodeBase64(text, [&](std::string_view piece) {
    out.append(piece);
    return true;
  });
  if (!decoded) return std::nullopt;
  return out;
}
