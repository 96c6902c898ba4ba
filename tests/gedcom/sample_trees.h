#pragma once
// Trees to write out and read back: a small family as the quick list example builds it, and a
// generated one of any size that carries every kind of detail the writer has to keep.
#include <random>
#include <string>
#include <vector>

#include "gedcom/family_tree.h"

namespace sample {

using gedcom::kNobody;
using gedcom::TreeDoc;

inline std::uint32_t person(TreeDoc& t, std::string name, std::string honor = "", std::string dates = "",
                            std::string note = "") {
  t.people.push_back({std::move(name), std::move(honor), std::move(dates), std::move(note), {}});
  return static_cast<std::uint32_t>(t.people.size() - 1);
}

inline std::uint32_t marry(TreeDoc& t, std::uint32_t a, std::uint32_t b) {
  t.unions.push_back({a, b, {}});
  auto u = static_cast<std::uint32_t>(t.unions.size() - 1);
  t.people[a].unions.push_back(u);
  return u;
}

inline TreeDoc family() {
  TreeDoc t;
  t.title = "משפחת כהן";
  auto avraham = person(t, "אברהם כהן", "ז\"ל", "תר\"ס - תשמ\"ה", "רב הקהילה");
  auto sarah = person(t, "שרה", "ע\"ה", "תר\"ס - תשמ\"ה");
  auto u = marry(t, avraham, sarah);
  auto yitzhak = person(t, "יצחק", "", "15.3.1925 - כ\"ב באדר תשמ\"ה");
  auto rachel = person(t, "רחל", "תחי'", "בערך 1930");
  t.unions[u].kids = {yitzhak, rachel};
  auto rivka = person(t, "רבקה", "", "", "נולדה בחאלב");
  auto ui = marry(t, yitzhak, rivka);
  auto yaakov = person(t, "יעקב", "שליט\"א", "1950 · ג' בניסן תש\"י");
  auto esav = person(t, "עשו");
  t.unions[ui].kids = {yaakov, esav};
  marry(t, yaakov, person(t, "לאה"));
  marry(t, rachel, person(t, "יוסף לוי", "הי\"ד", "- 1944"));
  auto later = marry(t, rachel, kNobody);  // a second union with no recorded spouse
  t.unions[later].kids = {person(t, "דן")};
  return t;
}

// `size` people; names, dates and notes of every form, some people with two or three unions.
inline TreeDoc generated(std::size_t size, unsigned seed = 7) {
  static const std::vector<std::string> kGiven = {"אברהם", "שרה", "משה", "Ruth", "José", "רבקה", "דוד", "Ann Marie"};
  static const std::vector<std::string> kFamily = {"כהן", "לוי", "Smith", "בן-דוד", "O'Neil", ""};
  static const std::vector<std::string> kHonors = {"", "", "", "ז\"ל", "ע\"ה", "זצ\"ל", "זצוק\"ל", "הי\"ד", "שליט\"א", "שיחי'", "תחי'"};
  static const std::vector<std::string> kDates = {
      "", "1900", "1900 - 1980", "15.3.1985", "- 4.1944", "בערך 1870 - 1930", "תר\"ס - תשמ\"ה",
      "ט\"ו בניסן תשפ\"ה", "אדר ב' תשפ\"ד", "1950 · ג' בניסן תש\"י", "נולד בווילנה", " 1900 ", "1900-1980"};
  static const std::vector<std::string> kNotes = {
      "", "", "רב הקהילה", "a@b.c and @@", "<b>bold</b> & more", "two\nlines", std::string(120, 'x'),
      "  spaced  ", std::string(300, 'y') + " " + std::string(300, 'z')};
  std::mt19937 random(seed);
  auto pick = [&](const std::vector<std::string>& list) { return list[random() % list.size()]; };
  auto someone = [&] {
    std::string name = pick(kGiven) + " " + pick(kFamily);
    if (random() % 40 == 0) name = "";
    if (random() % 40 == 0) name += " ז\"ל";  // an honour typed into the name itself
    if (random() % 50 == 0) name = "a/b c";
    return std::string(name);
  };
  TreeDoc t;
  t.title = "עץ גדול";
  std::vector<std::uint32_t> open{person(t, someone(), pick(kHonors), pick(kDates), pick(kNotes))};
  std::size_t next = 0;
  while (t.people.size() < size && next < open.size()) {
    std::uint32_t parent = open[next++];
    int unions = 1 + (random() % 6 == 0) + (random() % 20 == 0);
    for (int i = 0; i < unions && t.people.size() < size; ++i) {
      std::uint32_t spouse = random() % 5 == 0 ? kNobody : person(t, someone(), pick(kHonors), pick(kDates), pick(kNotes));
      auto u = marry(t, parent, spouse);
      int kids = random() % 4;
      if (kids == 0 && next == open.size()) kids = 1;  // the last open branch keeps the tree growing
      for (int k = 0; k < kids && t.people.size() < size; ++k) {
        auto kid = person(t, someone(), pick(kHonors), pick(kDates), pick(kNotes));
        t.unions[u].kids.push_back(kid);
        open.push_back(kid);
      }
    }
  }
  return t;
}

}  // namespace sample
