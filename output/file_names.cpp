#include "output/file_names.h"

#include <cctype>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/utf8.h"
#include "platform/platform.h"

namespace {

constexpr std::size_t kMaxNameLength = 60;  // code points

// The code points of `text`; a byte that is not part of valid UTF-8 becomes U+FFFD, so the name
// that reaches the file system is always valid UTF-8.
std::u32string codePoints(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    Utf8Step step = decodeUtf8(text, i);
    out += step.code;
    i += step.length;
  }
  return out;
}

std::string utf8(const std::u32string& codes) {
  std::string out;
  for (char32_t c : codes) appendUtf8(out, c);
  return out;
}

// Unicode white space (the White_Space property).
bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Characters that Windows refuses in a file name, and control characters.
bool isForbidden(char32_t c) {
  return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '\\' ||
         c == '|' || c == '?' || c == '*';
}

template <class Drop>
std::u32string trimmed(const std::u32string& text, Drop drop) {
  std::size_t start = 0, end = text.size();
  while (start < end && drop(text[start])) ++start;
  while (end > start && drop(text[end - 1])) --end;
  return text.substr(start, end - start);
}

// Where a name that Windows takes for a device ends (CON, nul, COM1, LPT1.txt, "aux ." and so on),
// or 0 when it is an ordinary name. Windows looks at the part before the first dot, without the
// spaces at its end, whatever the letter case; writing to such a name writes to the device.
std::size_t deviceNameEnd(const std::u32string& name) {
  std::size_t end = name.find(U'.');
  if (end == std::u32string::npos) end = name.size();
  while (end > 0 && name[end - 1] == U' ') --end;
  std::u32string stem;
  for (std::size_t i = 0; i < end; ++i)
    stem += name[i] < 0x80 ? static_cast<char32_t>(std::toupper(static_cast<int>(name[i]))) : name[i];
  for (std::u32string_view device : {U"CON", U"PRN", U"AUX", U"NUL", U"CONIN$", U"CONOUT$"})
    if (stem == device) return end;
  // COM0 to COM9 and LPT0 to LPT9, and the superscript digits one to three that Windows counts too.
  if (stem.size() == 4 && (stem.starts_with(U"COM") || stem.starts_with(U"LPT"))) {
    char32_t digit = stem[3];
    if ((digit >= U'0' && digit <= U'9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3) return end;
  }
  return 0;
}

// Takes the name by making the file: a check first and a write later would let another writer
// (a second run at the same moment, another program) take the name in between. Not following
// links: a dangling link is a name in use, and writing through it would land somewhere else.
enum class Claim { Made, Taken, Failed };
Claim claim(const std::filesystem::path& candidate) {
  auto made = platform::createNewFile(candidate);
  if (!made) return Claim::Failed;
  return *made ? Claim::Made : Claim::Taken;
}

}  // namespace

std::string fileName(std::string_view title) {
  std::u32string name = trimmed(codePoints(title), isWhiteSpace);
  std::erase_if(name, isForbidden);
  name = trimmed(name, [](char32_t c) { return c == '.' || c == ' '; });
  if (name.empty()) return "עץ משפחה";
  // Cut without trimming again, so the name may end in a space or a dot.
  if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
  // A device name gets a character after the device's word, so it names a real file on every
  // system; on Linux too, so that a file made there can still be copied to Windows.
  if (std::size_t end = deviceNameEnd(name)) {
    name.insert(end, 1, U'_');
    if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
  }
  return utf8(name);
}

std::string posterFileName(std::string_view title, int cols, int rows) {
  return fileName(title) + " - פוסטר " + std::to_string(cols) + "x" + std::to_string(rows);
}

std::filesystem::path uniquePath(const std::filesystem::path& folder, std::string_view name,
                                 std::string_view extension) {
  // Past 999 the numbers go on, since an existing file must never be overwritten.
  constexpr int kLastNumber = 100000;
  std::string base(name), ext(extension);
  for (int number = 1; number <= kLastNumber; ++number) {
    std::string file = number == 1 ? base + ext : base + " (" + std::to_string(number) + ")" + ext;
    auto candidate = folder / platform::pathOf(file);
    switch (claim(candidate)) {
      case Claim::Made: return candidate;
      case Claim::Taken: continue;
      case Claim::Failed: return {};  // the folder takes no file at all
    }
  }
  return {};
}
