#include "calendar/hebrew_text.h"

#include <array>

#include "platform/platform.h"

namespace calendar {
namespace {

constexpr std::array<std::string_view, 10> kOnes = {"", "א", "ב", "ג", "ד", "ה", "ו", "ז", "ח", "ט"};
constexpr std::array<std::string_view, 10> kTens = {"", "י", "כ", "ל", "מ", "נ", "ס", "ע", "פ", "צ"};
constexpr std::array<std::string_view, 4> kHundreds = {"", "ק", "ר", "ש"};

constexpr std::array<std::string_view, 14> kMonths = {
    "",      "ניסן", "אייר", "סיוון", "תמוז", "אב",  "אלול",
    "תשרי", "חשוון", "כסלו", "טבת",  "שבט", "אדר", "אדר ב'"};
constexpr std::string_view kFirstAdar = "אדר א'";

// Every letter of the numerals is one two-byte UTF-8 sequence, so code points are counted by
// their lead bytes.
std::size_t codePoints(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// Start of the last code point of a non-empty UTF-8 text.
std::size_t lastCodePointAt(std::string_view text) {
  std::size_t at = text.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

}  // namespace

std::string gematria(std::int64_t n) {
  if (n <= 0) return "";
  if (n % 1000 == 0) return gematria(n / 1000);
  n %= 1000;
  std::string letters;
  for (; n >= 400; n -= 400) letters += "ת";
  letters += kHundreds[n / 100];
  n %= 100;
  if (n == 15) {
    letters += "טו";  // not yod-he, which spells a name of God
  } else if (n == 16) {
    letters += "טז";  // nor yod-vav
  } else {
    letters += kTens[n / 10];
    letters += kOnes[n % 10];
  }
  if (codePoints(letters) == 1) return letters + "'";
  letters.insert(lastCodePointAt(letters), "\"");
  return letters;
}

std::string_view monthName(int month, bool leapYear) {
  if (month < 1 || month > 13) return "";
  if (month == 12 && leapYear) return kFirstAdar;
  return kMonths[month];
}

std::string dateText(const HDate& date) {
  std::string text = gematria(date.day);
  text += " ב";
  text += monthName(date.month, isLeap(date.year));
  text += " ";
  text += gematria(date.year);
  return text;
}

}  // namespace calendar

std::string todayHebrew() {
  platform::LocalDate today = platform::localToday();
  return calendar::dateText(calendar::hebrewOf({today.year, today.month, today.day}));
}
