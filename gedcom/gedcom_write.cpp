#include "gedcom/gedcom_write.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "gedcom/dates.h"
#include "gedcom/graph.h"
#include "host/utf8.h"

namespace gedcom {
namespace {

// GEDCOM 5.5.1 lines are at most 255 characters; long values go on in CONC lines of this many bytes.
constexpr std::size_t kPiece = 200;

class Writer {
 public:
  std::string out;

  // A line with its value: line breaks as CONT lines, long text cut into CONC lines at a place
  // with no space on either side, since some readers trim the pieces; each piece then has its "@"
  // doubled, so no cut falls inside a doubled "@".
  void line(int level, std::string_view tag, std::string_view value = {}, std::string_view xref = {}) {
    std::string clean;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] == '\r') {
        if (i + 1 < value.size() && value[i + 1] == '\n') continue;
        clean += '\n';
      } else {
        clean += value[i];
      }
    }
    std::size_t start = 0;
    bool first = true;
    while (true) {
      std::size_t end = clean.find('\n', start);
      std::string_view part = std::string_view(clean).substr(start, end == std::string::npos ? end : end - start);
      writePart(first ? level : level + 1, first ? tag : "CONT", part, first ? xref : "");
      first = false;
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }

  // A date, whose calendar escape such as "@#DHEBREW@" is written as it is.
  void date(int level, std::string_view value) {
    head(level, "DATE", "");
    out += ' ';
    out.append(value);
    out += "\r\n";
  }

  // A line whose value is a pointer, written as it is.
  void link(int level, std::string_view tag, std::string_view key) {
    head(level, tag, "");
    out += " @";
    out.append(key);
    out += "@\r\n";
  }

 private:
  void writePart(int level, std::string_view tag, std::string_view part, std::string_view xref) {
    bool first = true;
    do {
      std::size_t cut = escapedSize(part) <= kPiece ? part.size() : cutPoint(part);
      head(first ? level : (tag == "CONT" ? level : level + 1), first ? tag : "CONC", first ? xref : "");
      if (cut) out += ' ';
      for (char c : part.substr(0, cut)) {
        if (c == '@') out += '@';
        out += c;
      }
      out += "\r\n";
      part.remove_prefix(cut);
      first = false;
    } while (!part.empty());
  }

  void head(int level, std::string_view tag, std::string_view xref) {
    out += std::to_string(level);
    out += ' ';
    if (!xref.empty()) {
      out += '@';
      out.append(xref);
      out += "@ ";
    }
    out.append(tag);
  }

  static std::size_t escapedSize(std::string_view text) {
    return text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '@'));
  }

  // A cut that leaves at most kPiece bytes once "@" is doubled, on a character boundary, between
  // two characters that are not spaces.
  static std::size_t cutPoint(std::string_view text) {
    std::size_t best = 0, any = 0, written = 0;
    std::size_t i = 0;
    while (i < text.size()) {
      std::size_t length = decodeUtf8(text, i).length;
      std::size_t size = length + (text[i] == '@');
      if (i > 0 && text[i] != ' ' && text[i - 1] != ' ') best = i;
      if (written + size > kPiece) break;
      written += size;
      i += length;
      any = i;
    }
    if (best == 0) best = any ? any : decodeUtf8(text, 0).length;  // nothing but spaces: any boundary
    return best;
  }
};

// Words after a surname that are part of the name, not the surname.
bool isNameSuffix(std::string_view word) {
  for (std::string_view suffix : {"Jr.", "Jr", "Sr.", "Sr", "II", "III", "IV"})
    if (word == suffix) return true;
  return false;
}

// A name's words with blanks and slashes as single spaces.
std::string plainName(std::string name) {
  std::replace(name.begin(), name.end(), '/', ' ');
  return collapsed(name);
}

// What tells a surname in this tree: the family name of the title ("משפחת X") and the last words
// that more than one person's name ends with.
struct SurnameHints {
  std::string fromTitle;
  std::unordered_map<std::string, int> lastWords;
};

// The name without a suffix word, and the suffix.
std::pair<std::string, std::string> withoutSuffix(const std::string& name) {
  std::size_t space = name.rfind(' ');
  if (space != std::string::npos && isNameSuffix(std::string_view(name).substr(space + 1)))
    return {name.substr(0, space), name.substr(space + 1)};
  return {name, ""};
}

SurnameHints surnameHints(const TreeDoc& tree) {
  SurnameHints hints;
  constexpr std::string_view kFamily = "משפחת ";
  std::string title = plainName(tree.title);
  if (title.starts_with(kFamily)) hints.fromTitle = title.substr(kFamily.size());
  for (const TreePerson& who : tree.people) {
    std::string core = withoutSuffix(plainName(who.name)).first;
    std::size_t space = core.rfind(' ');
    if (space != std::string::npos) ++hints.lastWords[core.substr(space + 1)];
  }
  return hints;
}

// The NAME value: given names and "/surname/" when the surname can be told, else the name as it
// stands; a suffix such as "Jr." after the surname, the honour last.
struct NameParts {
  std::string value, given, surname, suffix;
};

NameParts nameParts(const TreePerson& who, const SurnameHints& hints) {
  NameParts parts;
  auto [name, suffix] = withoutSuffix(plainName(who.name));
  parts.suffix = suffix;
  std::size_t space = name.rfind(' ');
  std::string surname;
  if (!hints.fromTitle.empty() && name.size() > hints.fromTitle.size() + 1 && name.ends_with(" " + hints.fromTitle))
    surname = hints.fromTitle;
  else if (auto it = space == std::string::npos ? hints.lastWords.end() : hints.lastWords.find(name.substr(space + 1));
           it != hints.lastWords.end() && it->second > 1)
    surname = name.substr(space + 1);
  if (!surname.empty()) {
    parts.given = name.substr(0, name.size() - surname.size() - 1);
    parts.surname = surname;
    parts.value = parts.given + " /" + parts.surname + "/";
  } else {
    parts.given = name;  // a program reads the parts before a value without slashes
    parts.value = name;
  }
  if (!suffix.empty()) parts.value += " " + suffix;
  if (!who.honor.empty()) parts.value += (parts.value.empty() ? "" : " ") + who.honor;
  return parts;
}

// The name and honour the reader would take from the written name record.
bool nameReadsBack(const TreePerson& who, const NameParts& parts) {
  std::string name = nameOf(parts.value);
  std::string honor = takeHonor(name, who.honor.empty() ? parts.suffix : who.honor);
  return name == who.name && honor == who.honor;
}

// "M", "F" or "" for a person's role in a couple: the sex a file gave, else as the honour says
// (שיחי' is said of a man, תחי' of a woman); never guessed from a name. Only the sex a file gave
// is written as SEX, so that a file written here and read again gains no sex of its own.
std::string roleSexOf(const TreePerson& who) {
  if (who.sex == "M" || who.sex == "F") return who.sex;
  if (who.honor == "שיחי'") return "M";
  if (who.honor == "תחי'") return "F";
  return "";
}

// A date value a DATE line can carry: one line, short enough, no "@" but a calendar's.
bool writableDate(const std::string& value) {
  if (value.size() > 200 || value.find_first_of("\r\n") != std::string::npos) return false;
  std::string rest = value;
  if (std::size_t at = rest.find("@#DHEBREW@"); at != std::string::npos) rest.erase(at, 10);
  return rest.find('@') == std::string::npos;
}

}  // namespace

std::string writeGedcom(const TreeDoc& tree, std::string_view today, const std::vector<std::string>* pictures) {
  std::size_t n = tree.people.size();
  std::vector<std::vector<std::uint32_t>> spouseIn(n);
  std::vector<std::uint32_t> childOf(n, kNobody);
  for (std::uint32_t u = 0; u < tree.unions.size(); ++u) {
    if (tree.unions[u].b != kNobody) spouseIn[tree.unions[u].b].push_back(u);
    for (std::uint32_t kid : tree.unions[u].kids)
      if (childOf[kid] == kNobody) childOf[kid] = u;
  }
  auto indi = [](std::uint32_t p) { return "I" + std::to_string(p + 1); };
  auto fam = [](std::uint32_t u) { return "F" + std::to_string(u + 1); };

  Writer w;
  w.out.reserve(n * 160 + 512);
  w.line(0, "HEAD");
  w.line(1, "SOUR", "ZORVANDEL");
  w.line(2, "NAME", "Zorvandel");
  w.line(2, "VERS", "1.0");
  w.line(1, "DATE", today);
  w.link(1, "SUBM", "U1");
  w.line(1, "GEDC");
  w.line(2, "VERS", "5.5.1");
  w.line(2, "FORM", "LINEAGE-LINKED");
  w.line(1, "CHAR", "UTF-8");
  // The tree's title as the file's description, which this program's reader takes back.
  if (!tree.title.empty()) w.line(1, "NOTE", tree.title);
  w.line(0, "SUBM", {}, "U1");
  w.line(1, "NAME", "Zorvandel");

  SurnameHints hints = surnameHints(tree);
  for (std::uint32_t p = 0; p < n; ++p) {
    const TreePerson& who = tree.people[p];
    w.line(0, "INDI", {}, indi(p));
    NameParts parts = nameParts(who, hints);
    w.line(1, "NAME", parts.value);
    if (!parts.given.empty()) w.line(2, "GIVN", parts.given);
    if (!parts.surname.empty()) w.line(2, "SURN", parts.surname);
    if (!who.honor.empty() || !parts.suffix.empty()) w.line(2, "NSFX", who.honor.empty() ? parts.suffix : who.honor);
    if (!nameReadsBack(who, parts)) w.line(1, "_ZVNAME", who.name);
    // U: undetermined, so that no program takes a sex from the role the family record gives.
    w.line(1, "SEX", who.sex == "M" || who.sex == "F" ? who.sex : "U");
    LifeDates life = lifeDatesOf(who.dates);
    if (life.birth && writableDate(*life.birth)) {
      w.line(1, "BIRT");
      w.date(2, *life.birth);
    }
    if (life.death && writableDate(*life.death)) {
      w.line(1, "DEAT");
      w.date(2, *life.death);
    }
    if (!who.dates.empty()) w.line(1, "_ZVDATES", who.dates);
    if (!who.note.empty()) {
      w.line(1, "NOTE", who.note);
      if (noteLine(who.note) != who.note) w.line(1, "_ZVNOTE", who.note);
    }
    if (pictures && p < pictures->size() && !(*pictures)[p].empty()) {
      const std::string& file = (*pictures)[p];
      w.line(1, "OBJE");
      w.line(2, "FILE", file);
      w.line(3, "FORM", file.substr(file.rfind('.') + 1));
    }
    if (childOf[p] != kNobody) w.link(1, "FAMC", fam(childOf[p]));
    for (std::uint32_t u : who.unions) w.link(1, "FAMS", fam(u));
    for (std::uint32_t u : spouseIn[p]) w.link(1, "FAMS", fam(u));
  }
  for (std::uint32_t u = 0; u < tree.unions.size(); ++u) {
    const TreeUnion& union_ = tree.unions[u];
    w.line(0, "FAM", {}, fam(u));
    // The roles from the sexes known; with none known, the family member stands as the husband.
    std::string sexA = roleSexOf(tree.people[union_.a]);
    std::string sexB = union_.b == kNobody ? "" : roleSexOf(tree.people[union_.b]);
    bool memberIsWife = sexA == "F" || (sexA.empty() && sexB == "M");
    w.link(1, memberIsWife ? "WIFE" : "HUSB", indi(union_.a));
    if (union_.b != kNobody) w.link(1, memberIsWife ? "HUSB" : "WIFE", indi(union_.b));
    for (std::uint32_t kid : union_.kids) w.link(1, "CHIL", indi(kid));
  }
  w.line(0, "TRLR");
  return w.out;
}

}  // namespace gedcom
