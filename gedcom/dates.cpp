#include "gedcom/dates.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "calendar/hebrew_date.h"
#include "calendar/hebrew_text.h"

namespace gedcom {
namespace {

constexpr std::array<std::string_view, 12> kCivilMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// By the calendar's month numbers, Nisan first.
constexpr std::array<std::string_view, 13> kHebrewMonths = {"NSN", "IYR", "SVN", "TMZ", "AAV", "ELL", "TSH",
                                                            "CSH", "KSL", "TVT", "SHV", "ADR", "ADS"};

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

std::optional<int> number(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

template <std::size_t N>
int monthIndex(const std::array<std::string_view, N>& names, std::string_view word) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == word) return static_cast<int>(i) + 1;
  return 0;
}

// One calendar date: [calendar] [[day] month] year, e.g. "@#DHEBREW@ 15 NSN 5785", "HEBREW NSN 5785",
// "3 MAR 1900", "1900", "1900 B.C." is not read.
std::optional<std::string> plainDate(std::vector<std::string> w) {
  bool hebrew = false;
  if (!w.empty() && (w[0] == "@#DHEBREW@" || w[0] == "HEBREW")) {
    hebrew = true;
    w.erase(w.begin());
  } else if (!w.empty() && (w[0] == "@#DGREGORIAN@" || w[0] == "@#DJULIAN@" || w[0] == "GREGORIAN" ||
                            w[0] == "JULIAN")) {
    w.erase(w.begin());
  }
  if (w.empty() || w.size() > 3) return std::nullopt;
  // A dual year such as 1699/00 is read by its first year.
  std::string yearWord = w.back().substr(0, w.back().find('/'));
  auto year = number(yearWord);
  if (!year || *year <= 0) return std::nullopt;
  int month = 0, day = 0;
  if (w.size() >= 2) {
    month = hebrew ? monthIndex(kHebrewMonths, w[w.size() - 2]) : monthIndex(kCivilMonths, w[w.size() - 2]);
    if (!month) return std::nullopt;
  }
  if (w.size() == 3) {
    auto d = number(w[0]);
    if (!d || *d < 1 || *d > 31) return std::nullopt;
    day = *d;
  }
  if (hebrew) {
    bool leap = calendar::isLeap(*year);
    if (month == 13 && !leap) month = 12;
    // A day the month does not have is still shown as the Hebrew text it says.
    if (day) return calendar::dateText({*year, month, day});
    if (month) return std::string(calendar::monthName(month, leap)) + " " + calendar::gematria(*year);
    return calendar::gematria(*year);
  }
  // A civil day the month does not have (31 FEB) is kept as the file's text, not made a date.
  if (day && day > calendar::daysInCivilMonth(*year, month)) return std::nullopt;
  std::string out;
  if (day) out += std::to_string(day) + ".";
  if (month) out += std::to_string(month) + ".";
  return out + std::to_string(*year);
}

// The value of a Hebrew numeral, without its thousands; 0 when the text is not one.
int numeralValue(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, int>, 22> kLetters = {{
      {"א", 1},  {"ב", 2},  {"ג", 3},  {"ד", 4},  {"ה", 5},  {"ו", 6},   {"ז", 7},   {"ח", 8},
      {"ט", 9},  {"י", 10}, {"כ", 20}, {"ל", 30}, {"מ", 40}, {"נ", 50},  {"ס", 60},  {"ע", 70},
      {"פ", 80}, {"צ", 90}, {"ק", 100}, {"ר", 200}, {"ש", 300}, {"ת", 400},
  }};
  int value = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"' || text[i] == '\'') {
      ++i;
      continue;
    }
    bool found = false;
    for (const auto& [letter, n] : kLetters) {
      if (text.substr(i, letter.size()) == letter) {
        value += n;
        i += letter.size();
        found = true;
        break;
      }
    }
    if (!found) return 0;
  }
  return value;
}

// A date read back from a dates text: its GEDCOM form and, for telling two forms of one date
// apart, its first and last fixed day.
struct Read {
  std::string gedcom;
  std::int64_t first = 0, last = 0;
  int precision = 0;  // 1 year, 2 month, 3 day
};

// A Hebrew year, day or month-and-year text read back into the calendar's numbers, checked by
// writing it again: only text in exactly the form this program writes is taken.
std::optional<Read> hebrewDate(std::string_view text) {
  auto w = words(text);
  if (w.empty()) return std::nullopt;
  auto yearOf = [](std::string_view word) -> std::int64_t {
    int v = numeralValue(word);
    return v > 0 ? 5000 + v % 1000 : 0;
  };
  std::int64_t year = yearOf(w.back());
  if (!year || calendar::gematria(year) != w.back()) return std::nullopt;
  auto whole = [](std::int64_t y, int firstMonth, int lastMonth, int day, std::string gedcom, int precision) {
    std::int64_t first = day ? calendar::fixed(y, firstMonth, day) : calendar::fixed(y, firstMonth, 1);
    std::int64_t last = day ? first : calendar::fixed(y, lastMonth, calendar::daysInMonth(lastMonth, y));
    return Read{std::move(gedcom), std::min(first, last), std::max(first, last), precision};
  };
  if (w.size() == 1) return whole(year, 7, 6, 0, "@#DHEBREW@ " + std::to_string(year), 1);
  for (int month = 1; month <= 13; ++month) {
    std::string name(calendar::monthName(month, calendar::isLeap(year)));
    if (month == 13 && !calendar::isLeap(year)) continue;
    std::string monthYear = name + " " + w.back();
    std::string gedcomMonth = std::string(kHebrewMonths[month - 1]);
    if (text == monthYear) return whole(year, month, month, 0, "@#DHEBREW@ " + gedcomMonth + " " + std::to_string(year), 2);
    std::string tail = " ב" + monthYear;
    if (text.size() > tail.size() && text.substr(text.size() - tail.size()) == tail) {
      std::string_view dayText = text.substr(0, text.size() - tail.size());
      int day = numeralValue(dayText);
      if (day < 1 || day > calendar::daysInMonth(month, year) || calendar::gematria(day) != dayText)
        return std::nullopt;
      return whole(year, month, month, day,
                   "@#DHEBREW@ " + std::to_string(day) + " " + gedcomMonth + " " + std::to_string(year), 3);
    }
  }
  return std::nullopt;
}

std::optional<Read> civilDate(std::string_view text) {
  std::vector<int> parts;
  std::size_t from = 0;
  while (true) {
    std::size_t dot = text.find('.', from);
    auto n = number(text.substr(from, dot == std::string_view::npos ? dot : dot - from));
    if (!n || text.substr(from, 1) == "0") return std::nullopt;  // no leading zeros: written as we write
    parts.push_back(*n);
    if (dot == std::string_view::npos) break;
    from = dot + 1;
  }
  if (parts.size() > 3 || parts.back() > 9999) return std::nullopt;
  int year = parts.back(), month = parts.size() >= 2 ? parts[parts.size() - 2] : 0, day = parts.size() == 3 ? parts[0] : 0;
  if (parts.size() >= 2 && (month < 1 || month > 12)) return std::nullopt;
  if (day && day > calendar::daysInCivilMonth(year, month)) return std::nullopt;
  Read out;
  out.precision = static_cast<int>(parts.size());
  if (day) out.gedcom += std::to_string(day) + " ";
  if (month) out.gedcom += std::string(kCivilMonths[month - 1]) + " ";
  out.gedcom += std::to_string(year);
  out.first = calendar::rataDie({year, month ? month : 1, day ? day : 1});
  out.last = calendar::rataDie({year, month ? month : 12, day ? day : calendar::daysInCivilMonth(year, month ? month : 12)});
  return out;
}

// One date as the cards write it: civil, Hebrew, or a civil date with the Hebrew date the date
// button added after " · ". Of the two, the more exact one is written, the Hebrew only when it
// falls within the civil date, since the user may have added the Hebrew date of another day.
std::optional<std::string> oneDate(std::string_view text) {
  constexpr std::string_view kDot = " · ";
  std::size_t dot = text.find(kDot);
  if (dot == std::string_view::npos) {
    if (auto civil = civilDate(text)) return civil->gedcom;
    if (auto hebrew = hebrewDate(text)) return hebrew->gedcom;
    return std::nullopt;
  }
  auto civil = civilDate(text.substr(0, dot));
  auto hebrew = hebrewDate(text.substr(dot + kDot.size()));
  if (!civil) return hebrew ? std::optional(hebrew->gedcom) : std::nullopt;
  if (hebrew && hebrew->precision > civil->precision && hebrew->first >= civil->first && hebrew->last <= civil->last)
    return hebrew->gedcom;
  return civil->gedcom;
}

constexpr std::string_view kAbout = "בערך ";
constexpr std::string_view kBefore = "לפני ";
constexpr std::string_view kAfter = "אחרי ";
constexpr std::string_view kBetween = "בין ";
constexpr std::string_view kBetweenAnd = " ל-";
constexpr std::string_view kFrom = "מ-";
constexpr std::string_view kUntil = "עד ";
constexpr std::string_view kFromUntil = " עד ";

bool takePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

}  // namespace

std::string datesTextOf(std::string_view gedcomDate) {
  auto w = words(gedcomDate);
  if (w.empty()) return "";
  std::string original;  // the value as written, single-spaced
  for (const auto& word : w) original += (original.empty() ? "" : " ") + word;
  // A date phrase in brackets is the writer's own words, kept with its brackets so that it goes
  // back out as a phrase; after INT, it follows the date it explains.
  std::size_t open = original.find('(');
  std::string phrase = open != std::string::npos && original.back() == ')' ? original.substr(open) : "";
  if (open == 0 && !phrase.empty()) return phrase;
  for (auto& word : w) word = upper(word);
  std::string first = w[0];
  if (first == "INT" && !phrase.empty()) {
    std::vector<std::string> before = words(std::string_view(original).substr(0, open));
    for (auto& word : before) word = upper(word);
    before.erase(before.begin());
    auto date = plainDate(before);
    return date ? *date + " " + phrase : original;
  }
  std::string prefix;
  if (first == "ABT" || first == "EST" || first == "CAL") prefix = std::string(kAbout);
  else if (first == "BEF") prefix = std::string(kBefore);
  else if (first == "AFT") prefix = std::string(kAfter);
  else if (first == "TO") prefix = std::string(kUntil);
  if (!prefix.empty() || first == "INT") w.erase(w.begin());
  if (first == "BET" || first == "FROM") {
    std::string joint = first == "BET" ? "AND" : "TO";
    std::vector<std::string> a(w.begin() + 1, w.end()), b;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] == joint) {
        b.assign(a.begin() + i + 1, a.end());
        a.resize(i);
        break;
      }
    }
    auto from = plainDate(a), to = plainDate(b);
    if (first == "FROM" && from && to) return std::string(kFrom) + *from + std::string(kFromUntil) + *to;
    if (first == "FROM" && from) return std::string(kFrom) + *from;
    if (from && to) return std::string(kBetween) + *from + std::string(kBetweenAnd) + *to;
    if (from) return std::string(kAfter) + *from;
    return original;
  }
  auto date = plainDate(w);
  return date ? prefix + *date : original;
}

std::string joinDates(std::string_view birth, std::string_view death) {
  if (death.empty()) return std::string(birth);
  if (birth.empty()) return "- " + std::string(death);
  return std::string(birth) + " - " + std::string(death);
}

std::optional<std::string> gedcomDateOf(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // A phrase alone, or a date with the phrase that explains it.
  if (text.front() == '(' && text.back() == ')' && text.find_first_of("()", 1) == text.size() - 1)
    return std::string(text);
  if (std::size_t open = text.find(" ("); open != std::string_view::npos && text.back() == ')' &&
                                          text.find_first_of("()", open + 2) == text.size() - 1) {
    auto date = oneDate(text.substr(0, open));
    return date ? std::optional("INT " + *date + std::string(text.substr(open))) : std::nullopt;
  }
  auto with = [](const char* keyword, std::optional<std::string> date) {
    return date ? std::optional(std::string(keyword) + *date) : std::nullopt;
  };
  if (takePrefix(text, kAbout)) return with("ABT ", oneDate(text));
  if (takePrefix(text, kBefore)) return with("BEF ", oneDate(text));
  if (takePrefix(text, kAfter)) return with("AFT ", oneDate(text));
  if (takePrefix(text, kUntil)) return with("TO ", oneDate(text));
  if (takePrefix(text, kBetween)) {
    std::size_t joint = text.find(kBetweenAnd);
    if (joint == std::string_view::npos) return std::nullopt;
    auto from = oneDate(text.substr(0, joint)), to = oneDate(text.substr(joint + kBetweenAnd.size()));
    return from && to ? std::optional("BET " + *from + " AND " + *to) : std::nullopt;
  }
  if (takePrefix(text, kFrom)) {
    std::size_t joint = text.find(kFromUntil);
    auto from = oneDate(text.substr(0, joint));
    if (joint == std::string_view::npos) return with("FROM ", from);
    auto to = oneDate(text.substr(joint + kFromUntil.size()));
    return from && to ? std::optional("FROM " + *from + " TO " + *to) : std::nullopt;
  }
  return oneDate(text);
}
LifeDates lifeDatesOf(std::string_view datesText) {
  LifeDates out;
  if (datesText.substr(0, 2) == "- ") {
    out.death = gedcomDateOf(datesText.substr(2));
    return out;
  }
  std::size_t dash = datesText.find(" - ");
  if (dash == std::string_view::npos) {
    out.birth = gedcomDateOf(datesText);
    return out;
  }
  out.birth = gedcomDateOf(datesText.substr(0, dash));
  out.death = gedcomDateOf(datesText.substr(dash + 3));
  return out;
}

}  // namespace gedcom
