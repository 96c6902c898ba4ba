#include "gedcom/text_decode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "host/utf8.h"

namespace gedcom {
namespace {

struct Composition {
  char32_t base, mark, composed;
};
#include "gedcom/char_tables.inc"

enum class Charset { Utf8, Utf16LE, Utf16BE, Ansel, Windows1252, Windows1255, Unknown };

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// UTF-16 of either order, told by its mark or, without one, by the zero byte beside the ASCII "0".
std::optional<Charset> utf16Order(std::string_view bytes, std::size_t* skip) {
  *skip = 0;
  if (startsWith(bytes, "\xFF\xFE")) return *skip = 2, Charset::Utf16LE;
  if (startsWith(bytes, "\xFE\xFF")) return *skip = 2, Charset::Utf16BE;
  if (bytes.size() >= 2 && bytes[1] == '\0' && bytes[0] != '\0') return Charset::Utf16LE;
  if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] != '\0') return Charset::Utf16BE;
  return std::nullopt;
}

// Characters that could be decoded beside places that could not, to tell a few damaged bytes in
// a good file from a file in another character set than the one read.
struct Damage {
  std::size_t good = 0;     // characters beyond ASCII decoded
  std::size_t damaged = 0;  // places that became U+FFFD
  void mark(std::string& out) {
    ++damaged;
    appendUtf8(out, 0xFFFD);
  }
};

std::string decodeUtf16(std::string_view bytes, bool littleEndian, Damage& damage) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t i) -> char16_t {
    auto lo = static_cast<unsigned char>(bytes[i + (littleEndian ? 0 : 1)]);
    auto hi = static_cast<unsigned char>(bytes[i + (littleEndian ? 1 : 0)]);
    return static_cast<char16_t>(hi << 8 | lo);
  };
  std::size_t whole = bytes.size() & ~std::size_t{1};
  for (std::size_t i = 0; i < whole; i += 2) {
    char32_t code = unit(i);
    if (code >= 0xD800 && code < 0xDC00 && i + 2 < whole && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (code >= 0xD800 && code < 0xE000) {
      damage.mark(out);  // half of a pair
      continue;
    }
    if (code >= 0x80) ++damage.good;
    appendUtf8(out, code);
  }
  if (whole < bytes.size()) damage.mark(out);  // a file cut inside a character
  return out;
}

// UTF-8 with every byte that starts no valid sequence read as U+FFFD.
std::string decodeUtf8Text(std::string_view bytes, Damage& damage) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t plain = i;
    while (plain < bytes.size() && static_cast<unsigned char>(bytes[plain]) < 0x80) ++plain;
    out.append(bytes.substr(i, plain - i));
    i = plain;
    if (i == bytes.size()) break;
    Utf8Step step = decodeUtf8(bytes, i);
    if (step.valid) {
      ++damage.good;
      out.append(bytes.substr(i, step.length));
    } else {
      damage.mark(out);
    }
    i += step.length;
  }
  return out;
}

// Characters beyond ASCII in valid UTF-8 sequences, and bytes that start none.
Damage utf8Counts(std::string_view bytes) {
  Damage counts;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    Utf8Step step = decodeUtf8(bytes, i);
    ++(step.valid ? counts.good : counts.damaged);
    i += step.length;
  }
  return counts;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The CHAR line of the header and the VERS under it, read as ASCII before anything is decoded.
std::string declaredCharset(std::string_view bytes) {
  std::string found;
  bool inHead = false, underChar = false;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = trimmed(bytes.substr(at, end - at));
    at = end + 1;
    if (line.empty()) continue;
    if (line[0] == '0') {
      if (inHead) break;  // the header ended
      inHead = true;
      continue;
    }
    std::string tagged = upper(line);
    if (startsWith(tagged, "1 CHAR")) {
      found = std::string(trimmed(tagged.substr(6)));
      underChar = true;
    } else if (underChar && startsWith(tagged, "2 VERS")) {
      found += " " + std::string(trimmed(tagged.substr(6)));
    } else if (line[0] == '1') {
      underChar = false;
    }
  }
  return found;
}

// Hebrew words in Windows-1255 are runs of bytes 0xE0 to 0xFA with no ASCII letter among them;
// Western words in Windows-1252 mix accented letters with ASCII ones.
bool looksHebrew(std::string_view bytes) {
  long hebrew = 0, western = 0;
  std::size_t i = 0;
  auto isAsciiLetter = [](unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
  while (i < bytes.size()) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (!isAsciiLetter(c) && c < 0xC0) {
      ++i;
      continue;
    }
    std::size_t start = i;
    bool ascii = false, high = false, hebrewRange = true;
    while (i < bytes.size()) {
      auto d = static_cast<unsigned char>(bytes[i]);
      if (isAsciiLetter(d)) ascii = true;
      else if (d >= 0xC0) high = true, hebrewRange = hebrewRange && d >= 0xE0 && d <= 0xFA;
      else break;
      ++i;
    }
    if (!high) continue;
    if (!ascii && hebrewRange) hebrew += i - start >= 2;  // a lone letter, as in an abbreviation, tells little
    else ++western;
  }
  return hebrew > western;
}

std::string decodeSingleByte(std::string_view bytes, const char16_t (&upperHalf)[128]) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) out += c;
    else appendUtf8(out, upperHalf[b - 0x80]);
  }
  return out;
}

Charset charsetNamed(const std::string& name, std::string_view bytes) {
  auto has = [&](std::string_view part) { return name.find(part) != std::string::npos; };
  if (name.empty()) return Charset::Unknown;
  if (has("UTF-8") || has("UTF8")) return Charset::Utf8;
  if (has("UNICODE") || has("UTF-16")) return Charset::Unknown;  // UTF-16 without a mark was handled
  if (has("ANSEL")) return Charset::Ansel;
  if (has("1255") || has("8859-8") || has("HEBREW")) return Charset::Windows1255;
  if (has("1252") || has("8859-1") || has("LATIN")) return Charset::Windows1252;
  return looksHebrew(bytes) ? Charset::Windows1255 : Charset::Windows1252;  // ANSI, ASCII, others
}

// ANSEL's upper half: spacing characters at 0xA1 to 0xCF, combining marks at 0xE0 to 0xFE.
char32_t anselSpacing(unsigned char b) {
  static constexpr std::array<char16_t, 0x30> kSpacing = {
      0,      0x0141, 0x00D8, 0x0110, 0x00DE, 0x00C6, 0x0152, 0x02B9,  // A0
      0x00B7, 0x266D, 0x00AE, 0x00B1, 0x01A0, 0x01AF, 0x02BC, 0,       // A8
      0x02BB, 0x0142, 0x00F8, 0x0111, 0x00FE, 0x00E6, 0x0153, 0x02BA,  // B0
      0x0131, 0x00A3, 0x00F0, 0,      0x01A1, 0x01B0, 0x25A1, 0x25A0,  // B8
      0x00B0, 0x2113, 0x2117, 0x00A9, 0x266F, 0x00BF, 0x00A1, 0x00DF,  // C0
      0x20AC, 0,      0,      0,      0,      0x0065, 0x006F, 0x00DF,  // C8
  };
  if (b == 0xA0) return 0x00A0;
  if (b >= 0xA0 && b < 0xD0) return kSpacing[b - 0xA0];
  return 0;
}

char32_t anselMark(unsigned char b) {
  static constexpr std::array<char16_t, 0x1F> kMarks = {
      0x0309, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307,  // E0
      0x0308, 0x030C, 0x030A, 0xFE20, 0xFE21, 0x0315, 0x030B, 0x0310,  // E8
      0x0327, 0x0328, 0x0323, 0x0324, 0x0325, 0x0333, 0x0332, 0x0326,  // F0
      0x031C, 0x032E, 0xFE22, 0xFE23, 0,      0,      0x0313,          // F8
  };
  return b >= 0xE0 && b <= 0xFE ? kMarks[b - 0xE0] : 0;
}

char32_t composed(char32_t base, char32_t mark) {
  auto it = std::lower_bound(std::begin(kCompositions), std::end(kCompositions), Composition{base, mark, 0},
                             [](const Composition& a, const Composition& b) {
                               return a.base != b.base ? a.base < b.base : a.mark < b.mark;
                             });
  return it != std::end(kCompositions) && it->base == base && it->mark == mark ? it->composed : 0;
}

}  // namespace

bool looksLikeGedcom(std::string_view bytes) {
  std::size_t skip = 0;
  std::string head;
  if (auto order = utf16Order(bytes, &skip)) {
    // The first few characters, enough for the header line.
    auto start = bytes.substr(skip, 64);
    Damage ignored;
    head = decodeUtf16(start.substr(0, start.size() & ~std::size_t{1}), *order == Charset::Utf16LE, ignored);
  } else {
    if (startsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
    head = std::string(bytes.substr(0, 64));
  }
  std::size_t i = head.find_first_not_of(" \t\r\n");
  if (i == std::string::npos || !startsWith(std::string_view(head).substr(i), "0")) return false;
  std::string_view rest = std::string_view(head).substr(i + 1);
  std::size_t gap = rest.find_first_not_of(" \t");
  if (gap == 0 || gap == std::string_view::npos) return false;
  rest.remove_prefix(gap);
  if (!startsWith(upper(rest.substr(0, 4)), "HEAD")) return false;
  return rest.size() == 4 || rest[4] == '\r' || rest[4] == '\n' || rest[4] == ' ' || rest[4] == '\t';
}

namespace {

std::string decodeAnselText(std::string_view bytes, Damage& damage) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  std::u32string marks;  // marks read before the letter they belong to
  auto putLetter = [&](char32_t letter) {
    for (char32_t mark : marks) {
      if (char32_t both = composed(letter, mark)) {
        letter = both;
        continue;
      }
      appendUtf8(out, letter);
      letter = mark;  // a mark with no composed form follows the letter as a combining character
    }
    appendUtf8(out, letter);
    marks.clear();
  };
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      if ((b == '\r' || b == '\n') && !marks.empty()) putLetter(U' ');  // a mark left at a line end
      putLetter(b);
    } else if (char32_t mark = anselMark(b)) {
      ++damage.good;
      marks += mark;
    } else if (char32_t spacing = anselSpacing(b)) {
      ++damage.good;
      putLetter(spacing);
    } else {
      putLetter(0xFFFD);
      ++damage.damaged;
    }
  }
  if (!marks.empty()) putLetter(U' ');
  return out;
}

const Fail kMostlyDamaged{"לא הצלחנו לקרוא את הקובץ: רוב האותיות שבו פגומות, או שהוא כתוב בקידוד אחר מזה שהוא מציין"};

// A few damaged places are read as U+FFFD and counted; a file where they outnumber the letters
// that could be read is in another character set than the one it was read in, and is refused.
Result<std::string> unlessMostlyDamaged(std::string text, const Damage& damage, std::size_t* damaged) {
  if (damage.damaged > 8 && damage.damaged > damage.good) return kMostlyDamaged;
  if (damaged) *damaged = damage.damaged;
  return text;
}

}  // namespace

Result<std::string> decodeAnsel(std::string_view bytes, std::size_t* damaged) {
  Damage damage;
  std::string text = decodeAnselText(bytes, damage);
  return unlessMostlyDamaged(std::move(text), damage, damaged);
}

Result<Decoded> decodeInPlace(std::string_view bytes) {
  Decoded out;
  auto owned = [&](Result<std::string> text) -> Result<Decoded> {
    if (!text) return text.error();
    out.owned = std::move(*text);
    out.same = {};
    return std::move(out);
  };
  std::size_t skip = 0;
  Damage damage;
  if (auto order = utf16Order(bytes, &skip)) {
    std::string text = decodeUtf16(bytes.substr(skip), *order == Charset::Utf16LE, damage);
    return owned(unlessMostlyDamaged(std::move(text), damage, &out.damaged));
  }
  bool markedUtf8 = startsWith(bytes, "\xEF\xBB\xBF");
  if (markedUtf8) bytes.remove_prefix(3);
  Damage counts = utf8Counts(bytes);
  bool utf8 = counts.damaged == 0;
  // Valid UTF-8 comes out as it went in, and so does plain ASCII in any of the character sets.
  out.same = bytes;
  auto asUtf8 = [&]() -> Result<Decoded> {
    if (utf8) return std::move(out);
    return owned(unlessMostlyDamaged(decodeUtf8Text(bytes, damage), damage, &out.damaged));
  };
  // UTF-8 by its mark, or by its letters: a file of many good sequences and a stray byte or two
  // passed through programs that broke a letter here and there.
  if (markedUtf8 || (counts.good > 0 && counts.good > counts.damaged * 2)) return asUtf8();
  if (utf8 && counts.good == 0) return std::move(out);
  std::string declared = declaredCharset(bytes);
  switch (charsetNamed(declared, bytes)) {
    case Charset::Ansel: {
      std::string text = decodeAnselText(bytes, damage);
      if (damage.damaged && utf8) return std::move(out);
      return owned(unlessMostlyDamaged(std::move(text), damage, &out.damaged));
    }
    case Charset::Windows1255:
      return owned(decodeSingleByte(bytes, kWindows1255));
    case Charset::Windows1252:
      return owned(decodeSingleByte(bytes, kWindows1252));
    case Charset::Utf8:
      return asUtf8();
    default:
      if (utf8) return std::move(out);
      // Declared UTF-16 and not that: read as UTF-8, which the checks above show for what it is.
      // With no declaration at all, an old program's single-byte text.
      if (!declared.empty()) return asUtf8();
      return owned(decodeSingleByte(bytes, looksHebrew(bytes) ? kWindows1255 : kWindows1252));
  }
}

Result<std::string> decodeText(std::string_view bytes, std::size_t* damaged) {
  if (damaged) *damaged = 0;
  auto decoded = decodeInPlace(bytes);
  if (!decoded) return decoded.error();
  if (damaged) *damaged = decoded->damaged;
  if (!decoded->owned.empty()) return std::move(decoded->owned);
  return std::string(decoded->same);
}

}  // namespace gedcom
