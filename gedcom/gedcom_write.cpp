#include "gedcom/gedcom_write.h"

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

  // A line with its value: "@" doubled, line breaks as CONT lines, long text cut into CONC lines
  // at a place with no space on either side, since some readers trim the pieces.
  void line(int level, std::string_view tag, std::string_view value = {}, std::string_view xref = {}) {
    std::string clean;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] == '\r') {
        if (i + 1 < value.size() && value[i + 1] == '\n') continue;
        clean += '\n';
      } else if (value[i] == '@') {
        clean += "@@";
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
      std::size_t cut = part.size() <= kPiece ? part.size() : cutPoint(part);
      head(first ? level : (tag == "CONT" ? level : level + 1), first ? tag : "CONC", first ? xref : "");
      if (cut) out += ' ';
      out.append(part.substr(0, cut));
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

  // A cut at most kPiece bytes in, on a character boundary, between two characters that are not
  // spaces, and never between "@@".
  static std::size_t cutPoint(std::string_view text) {
    std::size_t best = 0;
    std::size_t i = 0;
    while (i < text.size() && i <= kPiece) {
      if (i > 0 && text[i] != ' ' && text[i - 1] != ' ' && !(text[i] == '@' && text[i - 1] == '@')) best = i;
      i += decodeUtf8(text, i).length;
    }
    if (best == 0) {  // nothing but spaces: any boundary will do
      i = 0;
      while (i < text.size() && i + decodeUtf8(text, i).length <= kPiece) i += decodeUtf8(text, i).length;
      best = i ? i : decodeUtf8(text, 0).length;
    }
    return best;
  }
};

// The NAME value: the last word as the surname, the rest as the given name, the honour after.
struct NameParts {
  std::string value, given, surname;
};

NameParts nameParts(const TreePerson& who) {
  NameParts parts;
  std::string name = who.name;
  for (char& c : name)
    if (c == '/' || c == '\n' || c == '\r' || c == '\t') c = ' ';
  std::size_t end = name.find_last_not_of(' ');
  name = end == std::string::npos ? "" : name.substr(0, end + 1);
  std::size_t start = name.find_first_not_of(' ');
  name = start == std::string::npos ? "" : name.substr(start);
  std::size_t space = name.rfind(' ');
  if (space == std::string::npos) {
    parts.given = name;
    parts.value = name;
  } else {
    parts.given = name.substr(0, name.find_last_not_of(' ', space) + 1);
    parts.surname = name.substr(space + 1);
    parts.value = parts.given + " /" + parts.surname + "/";
  }
  if (!who.honor.empty()) parts.value += (parts.value.empty() ? "" : " ") + who.honor;
  return parts;
}

// The name and honour the reader would take from the written name record.
bool nameReadsBack(const TreePerson& who, const NameParts& parts) {
  std::string name = nameOf(parts.value);
  std::string honor = takeHonor(name, who.honor);
  return name == who.name && honor == who.honor;
}

}  // namespace

std::string writeGedcom(const TreeDoc& tree, std::string_view today) {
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

  for (std::uint32_t p = 0; p < n; ++p) {
    const TreePerson& who = tree.people[p];
    w.line(0, "INDI", {}, indi(p));
    NameParts parts = nameParts(who);
    w.line(1, "NAME", parts.value);
    if (!parts.given.empty()) w.line(2, "GIVN", parts.given);
    if (!parts.surname.empty()) w.line(2, "SURN", parts.surname);
    if (!who.honor.empty()) w.line(2, "NSFX", who.honor);
    if (!nameReadsBack(who, parts)) w.line(1, "_ZVNAME", who.name);
    LifeDates life = lifeDatesOf(who.dates);
    if (life.birth) {
      w.line(1, "BIRT");
      w.date(2, *life.birth);
    }
    if (life.death) {
      w.line(1, "DEAT");
      w.date(2, *life.death);
    }
    if (!who.dates.empty()) w.line(1, "_ZVDATES", who.dates);
    if (!who.note.empty()) {
      w.line(1, "NOTE", who.note);
      if (noteLine(who.note) != who.note) w.line(1, "_ZVNOTE", who.note);
    }
    if (childOf[p] != kNobody) w.link(1, "FAMC", fam(childOf[p]));
    for (std::uint32_t u : who.unions) w.link(1, "FAMS", fam(u));
    for (std::uint32_t u : spouseIn[p]) w.link(1, "FAMS", fam(u));
  }
  for (std::uint32_t u = 0; u < tree.unions.size(); ++u) {
    const TreeUnion& union_ = tree.unions[u];
    w.line(0, "FAM", {}, fam(u));
    w.link(1, "HUSB", indi(union_.a));
    if (union_.b != kNobody) w.link(1, "WIFE", indi(union_.b));
    for (std::uint32_t kid : union_.kids) w.link(1, "CHIL", indi(kid));
  }
  w.line(0, "TRLR");
  return w.out;
}

}  // namespace gedcom
