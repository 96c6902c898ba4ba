#include "calendar/dates_text.h"

#include <array>
#include <string>
#include <vector>

#include "calendar/civil_date.h"
#include "calendar/hebrew_text.h"

namespace calendar {
namespace {

// The first Hebrew year whose every day has a civil date from year 1 on.
constexpr std::int64_t kFirstHebrewYear = 3762;
constexpr int kPlainAdar = -1;  // "אדר": 12 in a common year, and not knowable in a leap year

struct Swap {
  std::string_view from, to;
};
// What people type for the same thing: the Hebrew and typographic marks, other dashes and spaces,
// and the invisible direction marks that pasted text carries.
constexpr std::array<Swap, 24> kSwaps = {{
    {"\u05F3", "'"}, {"\u2018", "'"}, {"\u2019", "'"},   {"\u05F4", "\""}, {"\u201C", "\""},
    {"\u201D", "\""}, {"\u2013", "-"}, {"\u2014", "-"},   {"\u05BE", "-"},  {"\u00A0", " "},
    {"\t", " "},      {"\n", " "},     {"\r", " "},       {"\u200E", ""},   {"\u200F", ""},
    {"\u202A", ""},   {"\u202B", ""},  {"\u202C", ""},    {"\u202D", ""},   {"\u202E", ""},
    {"\u2066", ""},   {"\u2067", ""},   {"\u2068", ""},    {"\u2069", ""},
}};

// The text with the swaps made, runs of spaces as one, and no spaces at the ends.
std::string normalised(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Only the first bytes of the swaps are looked at further; a Hebrew letter (D7 90 to D7 AA)
    // goes through as it is, as does plain ASCII.
    unsigned char c = static_cast<unsigned char>(text[i]);
    unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    bool maySwap = c == '\t' || c == '\n' || c == '\r' || c == 0xC2 || c == 0xD6 || c == 0xE2 || (c == 0xD7 && next >= 0xB0);
    if (!maySwap) {
      out += text[i++];
      continue;
    }
    bool swapped = false;
    for (const Swap& swap : kSwaps) {
      if (text.substr(i, swap.from.size()) == swap.from) {
        out += swap.to;
        i += swap.from.size();
        swapped = true;
        break;
      }
    }
    if (!swapped) out += text[i++];
  }
  std::string tidy;
  for (char c : out) {
    if (c == ' ' && (tidy.empty() || tidy.back() == ' ')) continue;
    tidy += c;
  }
  if (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
  return tidy;
}

std::vector<std::string_view> wordsOf(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t space = text.find(' ', at);
    if (space == std::string_view::npos) space = text.size();
    if (space > at) words.push_back(text.substr(at, space - at));
    at = space + 1;
  }
  return words;
}

std::string joined(const std::vector<std::string_view>& words, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out += ' ';
    out += words[i];
  }
  return out;
}

bool startsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// --- Numbers.

// The value of a run of 1 to `most` ASCII digits; nothing for anything else.
std::optional<int> digits(std::string_view text, std::size_t most) {
  if (text.empty() || text.size() > most) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The numeral value of one Hebrew letter (two UTF-8 bytes); 0 for the final forms and anything else.
// Letters run from U+05D0 (D7 90); each final form stands just before its letter.
int letterValue(std::string_view letter) {
  static constexpr std::array<int, 27> kValues = {1,  2,  3,  4,  5,  6,  7,  8,   9,   10,  0,   20,  30, 0,
                                                  40, 0,  50, 60, 70, 0,  80, 0,   90,  100, 200, 300, 400};
  if (letter.size() != 2 || static_cast<unsigned char>(letter[0]) != 0xD7) return 0;
  int at = static_cast<unsigned char>(letter[1]) - 0x90;  // U+05D0 alef is D7 90
  return at >= 0 && at < static_cast<int>(kValues.size()) ? kValues[at] : 0;
}

// Final kaf, mem, nun, pe and tsadi as the plain letters that follow them; any other text as it is.
std::string plainForm(std::string_view letter) {
  static constexpr std::string_view kFinals = "\x9A\x9D\x9F\xA3\xA5";
  std::string out(letter);
  if (out.size() == 2 && static_cast<unsigned char>(out[0]) == 0xD7 && kFinals.find(out[1]) != std::string_view::npos)
    out[1] = static_cast<char>(out[1] + 1);
  return out;
}

// The letters of a word without its marks, final forms as their plain letters ("תש\"ף" is
// written so as often as "תש\"פ"); nothing when anything else is in it.
std::optional<std::string> lettersOf(std::string_view word) {
  std::string letters;
  for (std::size_t i = 0; i < word.size();) {
    std::string letter = plainForm(word.substr(i, 2));
    if (word[i] == '\'' || word[i] == '"') {
      ++i;
    } else if (letterValue(letter) > 0) {
      letters += letter;
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  if (letters.empty()) return std::nullopt;
  return letters;
}

// The letters of every numeral from 1 to 999, as the calendar writes them without their marks.
const std::array<std::string, 1000>& numeralLetters() {
  static const std::array<std::string, 1000> table = [] {
    std::array<std::string, 1000> out;
    for (int n = 1; n < 1000; ++n) out[n] = lettersOf(gematria(n)).value_or("");
    return out;
  }();
  return table;
}

// The value 1 to 999 of letters written as the calendar writes numerals (marks aside), so that a
// jumble of letters is not read as a number: "טו" is 15, "יה" is nothing.
std::optional<int> numeral(std::string_view letters) {
  int value = 0;
  for (std::size_t i = 0; i < letters.size(); i += 2) value += letterValue(letters.substr(i, 2));
  if (value < 1 || value > 999 || numeralLetters()[value] != letters) return std::nullopt;
  return value;
}

// A day of the month: a numeral, or a numeral with "ב" joined before it ("בכ\"ה"), or 1 to 30 in
// digits. No day numeral of more than one letter starts with bet, so the joined letter is told apart.
std::optional<int> dayOf(std::string_view word) {
  std::optional<int> day = digits(word, 2);
  if (!day) {
    auto letters = lettersOf(word);
    if (!letters) return std::nullopt;
    day = numeral(*letters);
    if ((!day || *day > 30) && letters->size() > 2 && startsWith(*letters, "ב"))
      day = numeral(std::string_view(*letters).substr(2));
  }
  if (!day || *day < 1 || *day > 30) return std::nullopt;
  return day;
}

// A year of one or two words: a numeral without thousands (taken as the sixth millennium, as the
// calendar writes it), a thousands letter joined before the numeral or as a word of its own, or
// four digits.
std::optional<std::int64_t> yearOf(const std::vector<std::string_view>& words) {
  std::optional<std::int64_t> year;
  if (words.size() == 1) {
    if (auto number = digits(words[0], 4); number && words[0].size() == 4) return *number;
    auto letters = lettersOf(words[0]);
    if (!letters) return std::nullopt;
    if (auto value = numeral(*letters)) {
      year = 5000 + *value;
    } else if (letters->size() > 2) {
      int thousands = letterValue(letters->substr(0, 2));
      auto rest = numeral(std::string_view(*letters).substr(2));
      if (thousands >= 1 && thousands <= 9 && rest) year = thousands * 1000 + *rest;
    }
  } else if (words.size() == 2) {
    auto first = lettersOf(words[0]);
    auto rest = lettersOf(words[1]);
    int thousands = first && first->size() == 2 ? letterValue(*first) : 0;
    auto value = rest ? numeral(*rest) : std::nullopt;
    if (thousands >= 1 && thousands <= 9 && value) year = thousands * 1000 + *value;
  }
  if (!year || *year < kFirstHebrewYear) return std::nullopt;
  return year;
}

// --- Months.

struct MonthName {
  std::string_view name;
  int month;
};
// The calendar's names and the other spellings in common use.
constexpr std::array<MonthName, 25> kMonthNames = {{
    {"ניסן", 1},      {"אייר", 2},       {"איר", 2},         {"סיוון", 3},      {"סיון", 3},
    {"תמוז", 4},      {"אב", 5},         {"מנחם אב", 5},     {"אלול", 6},       {"תשרי", 7},
    {"חשוון", 8},     {"חשון", 8},       {"מרחשוון", 8},     {"מרחשון", 8},     {"כסלו", 9},
    {"כסליו", 9},     {"טבת", 10},       {"שבט", 11},        {"אדר", kPlainAdar}, {"אדר א'", 12},
    {"אדר א", 12},    {"אדר ראשון", 12}, {"אדר ב'", 13},      {"אדר ב", 13},     {"אדר שני", 13},
}};

// The month named by `text`, which may have "ב" (or "ב-") joined before it; 0 for none.
int monthOf(std::string_view text) {
  for (std::string_view head : {std::string_view(""), std::string_view("ב-"), std::string_view("ב")}) {
    if (!startsWith(text, head)) continue;
    std::string_view rest = text.substr(head.size());
    for (const MonthName& name : kMonthNames)
      if (rest == name.name) return name.month;
  }
  return 0;
}

// --- Dates.

// Day, month and year words: the month is what stands between the day and a year of one word or,
// failing that, of two ("כ\"ב באדר ב' תשפ\"ד" is Adar II of 5784, "כ\"ב באדר ה' תשפ\"ה" Adar of 5785).
std::optional<HDate> hebrewDate(std::string_view text) {
  auto words = wordsOf(text);
  if (words.size() < 3) return std::nullopt;
  auto day = dayOf(words[0]);
  if (!day) return std::nullopt;
  for (std::size_t yearWords = 1; yearWords <= 2 && yearWords + 2 <= words.size(); ++yearWords) {
    int month = monthOf(joined(words, 1, words.size() - yearWords));
    auto year = yearOf({words.end() - static_cast<std::ptrdiff_t>(yearWords), words.end()});
    if (!month || !year) continue;
    bool leap = isLeap(*year);
    if (month == kPlainAdar) {
      if (leap) return std::nullopt;
      month = 12;
    } else if ((month == 12 || month == 13) && !leap) {
      return std::nullopt;  // Adar I or II named in a year that has one Adar
    }
    if (*day > daysInMonth(month, *year)) return std::nullopt;
    return HDate{*year, month, *day};
  }
  return std::nullopt;
}

// d.m.yyyy with ".", "/" or "-" (the same one twice), or yyyy-mm-dd, naming a day that exists.
std::optional<CivilDate> civilDate(std::string_view text) {
  std::size_t first = text.find_first_of("./-");
  if (first == std::string_view::npos) return std::nullopt;
  char separator = text[first];
  std::size_t second = text.find(separator, first + 1);
  if (second == std::string_view::npos || text.find(separator, second + 1) != std::string_view::npos)
    return std::nullopt;
  std::string_view a = text.substr(0, first), b = text.substr(first + 1, second - first - 1),
                   c = text.substr(second + 1);
  std::optional<int> year, month = digits(b, 2), day;
  if (separator == '-' && a.size() == 4) {
    year = digits(a, 4);
    day = digits(c, 2);
  } else if (c.size() == 4) {
    day = digits(a, 2);
    year = digits(c, 4);
  }
  if (!year || !month || !day || *year < 1 || *month < 1 || *month > 12 || *day < 1 ||
      *day > daysInCivilMonth(*year, *month))
    return std::nullopt;
  return CivilDate{*year, *month, *day};
}

std::optional<HDate> civilOrHebrew(std::string_view text) {
  if (auto civil = civilDate(text)) return hebrewOf(*civil);
  return hebrewDate(text);
}

// --- Birth and death.

enum class Role { Either, Birth, Death };

struct Word {
  std::string_view text;
  Role role;
};
constexpr std::array<Word, 8> kRoleWords = {{
    {"נולד", Role::Birth},   {"נולדה", Role::Birth},  {"לידה", Role::Birth},     {"נפטר", Role::Death},
    {"נפטרה", Role::Death},  {"פטירה", Role::Death},  {"נלב\"ע", Role::Death},  {"נלבע", Role::Death},
}};

// A part of the text with the leading word that says whose date it is taken off, and with it a
// "ב-", or a "ב" joined to the digits that follow.
struct Part {
  std::string_view date;
  Role role = Role::Either;
};

Part partOf(std::string_view text) {
  Part part{text};
  for (const Word& word : kRoleWords) {
    if (!startsWith(text, word.text)) continue;
    std::string_view rest = text.substr(word.text.size());
    if (startsWith(rest, ":")) rest.remove_prefix(1);
    if (!startsWith(rest, " ")) continue;
    rest.remove_prefix(1);
    if (startsWith(rest, "ב-")) rest.remove_prefix(std::string_view("ב-").size());
    else if (startsWith(rest, "ב") && rest.size() > 2 && rest[2] >= '0' && rest[2] <= '9') rest.remove_prefix(2);
    return {rest, word.role};
  }
  return part;
}

}  // namespace

std::optional<HDate> readDate(std::string_view text) {
  std::string tidy = normalised(text);
  std::size_t dot = tidy.find("·");
  if (dot == std::string::npos) return civilOrHebrew(tidy);
  // A civil date and the Hebrew date written for it.
  std::string left = normalised(std::string_view(tidy).substr(0, dot));
  std::string right = normalised(std::string_view(tidy).substr(dot + std::string_view("·").size()));
  auto civil = civilDate(left);
  auto hebrew = hebrewDate(right);
  if (!civil || !hebrew) {
    civil = civilDate(right);
    hebrew = hebrewDate(left);
  }
  if (!civil || !hebrew) return std::nullopt;
  std::int64_t day = rataDie(*civil);
  if (*hebrew == toHebrew(day) || *hebrew == toHebrew(day + 1)) return hebrew;
  return std::nullopt;
}

LifeDates readLifeDates(std::string_view text) {
  std::string tidy = normalised(text);
  LifeDates out;
  if (tidy.empty()) return out;

  std::string_view all(tidy), birthText, deathText;
  bool single = false;
  if (startsWith(all, "-")) {
    deathText = all.substr(1);
  } else if (std::size_t dash = all.find(" - "); dash != std::string_view::npos) {
    birthText = all.substr(0, dash);
    deathText = all.substr(dash + 3);
  } else if (all.size() > 2 && all.substr(all.size() - 2) == " -") {
    birthText = all.substr(0, all.size() - 2);
  } else {
    single = true;
  }
  if (deathText.find(" - ") != std::string_view::npos) {
    out.unread = true;  // three parts or more: not a birth and a death
    return out;
  }

  // Each part read as a date for its role, or marked as unread.
  auto read = [&](std::string_view partText, Role position) {
    std::string trimmed = normalised(partText);
    if (trimmed.empty()) return;
    Part part = partOf(trimmed);
    Role role = position == Role::Either ? (part.role == Role::Either ? Role::Birth : part.role) : position;
    auto date = part.role == Role::Either || part.role == role ? readDate(part.date) : std::nullopt;
    if (!date) out.unread = true;
    else (role == Role::Birth ? out.birth : out.death) = date;
  };
  if (single) {
    read(all, Role::Either);
  } else {
    read(birthText, Role::Birth);
    read(deathText, Role::Death);
  }
  return out;
}

}  // namespace calendar
