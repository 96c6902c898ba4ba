#include "gedcom/graph.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "gedcom/dates.h"
#include "gedcom/lines.h"
#include "gedcom/text_decode.h"
#include "host/utf8.h"

namespace gedcom {
namespace {

// The honours a name may carry, as the tree library lists them.
constexpr std::array<std::string_view, 8> kHonors = {"ז\"ל", "ע\"ה", "זצ\"ל", "זצוק\"ל", "הי\"ד", "שליט\"א", "שיחי'", "תחי'"};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string collapsed(std::string_view text) {
  std::string out;
  bool gap = false;
  for (char c : text) {
    if (isSpace(c)) {
      gap = !out.empty();
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    out += c;
  }
  return out;
}

namespace {

// Hebrew geresh and gershayim signs as the ASCII marks the honours are written with.
std::string plainMarks(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "\xD7\xB4") out += '"', ++i;        // U+05F4
    else if (text.substr(i, 2) == "\xD7\xB3") out += '\'', ++i;  // U+05F3
    else out += text[i];
  }
  return out;
}

std::string_view honorNamed(std::string_view text) {
  std::string plain = plainMarks(text);
  for (auto honor : kHonors)
    if (plain == honor) return honor;
  return {};
}

// The editor's fields hold 80 characters, counted as the page counts them (UTF-16 code units).
constexpr std::size_t kFieldUnits = 80;

std::size_t unitsOf(char32_t code) { return code >= 0x10000 ? 2 : 1; }

// The text cut to the field's length at a whole character; true when something was cut.
bool cutToField(std::string& text) {
  std::size_t i = 0, units = 0;
  while (i < text.size()) {
    Utf8Step step = decodeUtf8(text, i);
    units += unitsOf(step.code);
    if (units > kFieldUnits) {
      text.resize(i);
      return true;
    }
    i += step.length;
  }
  return false;
}

// True when the UTF-8 text holds a Hebrew letter (U+05D0 to U+05EA).
bool hasHebrew(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\xD7' && static_cast<unsigned char>(text[i + 1]) >= 0x90 && static_cast<unsigned char>(text[i + 1]) <= 0xAA)
      return true;
  return false;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// A file name that names a picture a card can show.
bool isPicture(std::string_view file, std::string_view form) {
  std::string lower;
  std::string_view tail = file.substr(file.rfind('.') == std::string_view::npos ? file.size() : file.rfind('.'));
  for (char c : std::string(tail) + " " + std::string(form)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view kind : {"jpg", "jpeg", "png", "gif", "webp", "bmp", "image/"})
    if (lower.find(kind) != std::string::npos) return true;
  return false;
}

class Reader {
 public:
  explicit Reader(const Lines& lines) : l_(lines) {}

  Graph read() {
    const auto& lines = l_.lines;
    // Records first, so pointers can be followed in any order.
    for (std::size_t i = 0; i < lines.size(); i = lines[i].end) {
      const Line& line = lines[i];
      if (line.tag == "HEAD") readHeader(i);
      if (line.xref.empty()) continue;
      if (line.tag == "INDI") {
        if (people_.count(line.xref)) continue;  // a key used twice: the first record stands
        people_.emplace(line.xref, static_cast<std::uint32_t>(indiLines_.size()));
        indiLines_.push_back(i);
      } else if (line.tag == "FAM") {
        if (families_.count(line.xref)) continue;
        families_.emplace(line.xref, static_cast<std::uint32_t>(famLines_.size()));
        famLines_.push_back(i);
      } else if (line.tag == "NOTE" || line.tag == "SNOTE") {
        notes_.emplace(line.xref, i);
      } else if (line.tag == "OBJE") {
        objects_.emplace(line.xref, i);
      }
    }
    preferHebrew_ = mostlyHebrew();
    Graph g;
    g.title = std::string(title_);
    shortened_ = &g.shortened;
    g.people.resize(indiLines_.size());
    g.families.resize(famLines_.size());
    for (std::size_t f = 0; f < famLines_.size(); ++f) readFamily(famLines_[f], g.families[f]);
    for (std::size_t p = 0; p < indiLines_.size(); ++p) readIndividual(indiLines_[p], g.people[p]);
    linkFamilies(g);
    return g;
  }

 private:
  // The title this program wrote as the file's description.
  void readHeader(std::size_t head) {
    std::size_t source = l_.child(head, "SOUR"), note = l_.child(head, "NOTE");
    if (source && note && trimmed(l_.lines[source].value) == "ZORVANDEL") title_ = l_.lines[note].value;
  }

  // This program's own tags, also as another program keeps them: an event whose type is the tag.
  std::string_view ownTag(const Line& line, std::size_t at) const {
    if (line.tag.starts_with("_ZV")) return line.tag;
    if (line.tag != "EVEN") return {};
    std::size_t type = l_.child(at, "TYPE");
    return type && l_.lines[type].value.starts_with("_ZV") ? l_.lines[type].value : std::string_view{};
  }

  std::uint32_t personAt(const Line& line) const {
    auto it = people_.find(line.pointer);
    return it == people_.end() ? kNobody : it->second;
  }

  void readFamily(std::size_t at, Family& family) {
    int partners = 0;
    l_.eachChild(at, [&](std::size_t c) {
      const Line& line = l_.lines[c];
      if (line.tag == "HUSB" || line.tag == "WIFE") {
        std::uint32_t who = personAt(line);
        if (who != kNobody && partners < 2 && (partners == 0 || family.partners[0] != who))
          family.partners[partners++] = who;
      } else if (line.tag == "CHIL") {
        std::uint32_t who = personAt(line);
        if (who != kNobody) family.children.push_back(who);
      }
    });
  }

  // Whether most people who have a name have a Hebrew one among their names.
  bool mostlyHebrew() const {
    std::size_t hebrew = 0, other = 0;
    for (std::size_t at : indiLines_) {
      bool named = false, inHebrew = false;
      l_.eachChild(at, [&](std::size_t c) {
        if (l_.lines[c].tag != "NAME") return;
        named = true;
        inHebrew = inHebrew || hasHebrew(l_.lines[c].value) || hasHebrew(partsOf(c));
      });
      if (named) ++(inHebrew ? hebrew : other);
    }
    return hebrew > other;
  }

  // A NAME record's given names and surname from its GIVN and SURN lines.
  std::string partsOf(std::size_t nameLine) const {
    std::size_t given = l_.child(nameLine, "GIVN"), surname = l_.child(nameLine, "SURN");
    if (!given && !surname) return "";
    return std::string(given ? l_.lines[given].value : "") + " /" + std::string(surname ? l_.lines[surname].value : "") + "/";
  }

  void readIndividual(std::size_t at, Individual& person) {
    person.key = std::string(l_.lines[at].xref);
    std::string birth, death, ownDates, ownNote, ownName;
    bool hasOwnDates = false, hasOwnNote = false, hasOwnName = false;
    std::size_t nameLine = 0;
    l_.eachChild(at, [&](std::size_t c) {
      const Line& line = l_.lines[c];
      if (line.tag == "NAME") {
        // The first name, or the first Hebrew one in a family named mostly in Hebrew.
        bool better = preferHebrew_ && nameLine && !hasHebrew(l_.lines[nameLine].value) &&
                      !hasHebrew(partsOf(nameLine)) && (hasHebrew(line.value) || hasHebrew(partsOf(c)));
        if (!nameLine || better) nameLine = c;
      } else if (line.tag == "SEX" && person.sex.empty()) {
        std::string_view sex = trimmed(line.value);
        if (sex == "M" || sex == "m") person.sex = "M";
        else if (sex == "F" || sex == "f") person.sex = "F";
      }
      else if (line.tag == "BIRT" && birth.empty()) birth = eventDate(c);
      else if (line.tag == "DEAT" && death.empty()) death = eventDate(c);
      else if ((line.tag == "NOTE" || line.tag == "SNOTE") && person.note.empty()) person.note = noteOf(line);
      else if (line.tag == "OBJE" && person.photo.empty()) person.photo = pictureOf(c);
      else if (line.tag == "FAMS") familyPointers_.emplace_back(l_.lines[at].xref, line.pointer);
      // What this program wrote itself, kept whole.
      else if (auto own = ownTag(line, c); own == "_ZVDATES") ownDates = line.value, hasOwnDates = true;
      else if (own == "_ZVNOTE") ownNote = line.value, hasOwnNote = true;
      else if (own == "_ZVNAME") ownName = line.value, hasOwnName = true;
    });
    if (nameLine) {
      const Line& name = l_.lines[nameLine];
      std::string value(name.value);
      if (collapsed(value).empty()) value = partsOf(nameLine);
      person.name = nameOf(value, &person.surname);
      std::size_t suffixLine = l_.child(nameLine, "NSFX");
      std::string suffix = suffixLine ? collapsed(l_.lines[suffixLine].value) : "";
      person.honor = takeHonor(person.name, suffix);
      // A suffix that is no honour (Jr., III) belongs to the name, after the surname.
      if (person.honor.empty() && !suffix.empty() && !person.name.ends_with(suffix)) person.name += " " + suffix;
      if (hasOwnName) person.honor = std::string(honorNamed(suffix));
    }
    // The name as this program held it: the honour then comes from the suffix alone.
    if (hasOwnName) person.name = ownName;
    person.dates = hasOwnDates ? ownDates : joinDates(birth, death);
    if (hasOwnNote) person.note = ownNote;
    // Names and dates as long as the editor's fields hold; a note is a line already.
    *shortened_ += cutToField(person.name);
    *shortened_ += cutToField(person.dates);
  }

  // The first picture of an OBJE line, in the record it points to or below it; "" for none.
  std::string pictureOf(std::size_t at) const {
    std::size_t object = at;
    if (!l_.lines[at].pointer.empty()) {
      auto it = objects_.find(l_.lines[at].pointer);
      if (it == objects_.end()) return "";
      object = it->second;
    }
    std::string found;
    std::size_t objectForm = l_.child(object, "FORM");
    l_.eachChild(object, [&](std::size_t c) {
      if (!found.empty() || l_.lines[c].tag != "FILE") return;
      std::size_t form = l_.child(c, "FORM");
      std::string_view file = trimmed(l_.lines[c].value);
      std::string_view kind = form ? l_.lines[form].value : objectForm ? l_.lines[objectForm].value : "";
      if (!file.empty() && isPicture(file, kind)) found = std::string(file);
    });
    return found;
  }

  std::string eventDate(std::size_t event) const {
    std::size_t date = l_.child(event, "DATE");
    return date ? datesTextOf(l_.lines[date].value) : "";
  }

  // A note's line; a shared note record is cleaned once, however many people point to it.
  std::string noteOf(const Line& line) {
    if (line.pointer.empty()) return noteLine(line.value);
    auto it = notes_.find(line.pointer);
    if (it == notes_.end()) return "";
    auto [cached, fresh] = noteLines_.try_emplace(it->second);
    if (fresh) cached->second = noteLine(l_.lines[it->second].value);
    return cached->second;
  }

  // A person's families: the order of their own FAMS lines, then any other family naming them.
  // Each pair of person and family is linked once, however often a damaged file repeats it.
  void linkFamilies(Graph& g) {
    std::unordered_set<std::uint64_t> linked;
    auto link = [&](std::uint32_t person, std::uint32_t family) {
      if (linked.insert(std::uint64_t{person} << 32 | family).second) g.people[person].families.push_back(family);
    };
    for (const auto& [who, value] : familyPointers_) {
      auto person = people_.find(who);
      auto family = families_.find(value);
      if (family == families_.end()) continue;
      const Family& f = g.families[family->second];
      if (f.partners[0] == person->second || f.partners[1] == person->second) link(person->second, family->second);
    }
    for (std::uint32_t f = 0; f < g.families.size(); ++f)
      for (std::uint32_t partner : g.families[f].partners)
        if (partner != kNobody) link(partner, f);
  }

  const Lines& l_;
  std::string_view title_;
  std::unordered_map<std::string_view, std::uint32_t> people_, families_;
  std::unordered_map<std::string_view, std::size_t> notes_, objects_;
  std::unordered_map<std::size_t, std::string> noteLines_;
  bool preferHebrew_ = false;
  std::int64_t* shortened_ = nullptr;
  std::vector<std::size_t> indiLines_, famLines_;
  std::vector<std::pair<std::string_view, std::string_view>> familyPointers_;
};

}  // namespace

std::string nameOf(std::string_view value, std::string* surname) {
  std::size_t open = value.find('/');
  std::size_t close = open == std::string_view::npos ? open : value.find('/', open + 1);
  if (close == std::string_view::npos) {
    if (surname) surname->clear();
    std::string out;
    for (char c : value)
      if (c != '/') out += c;
    return collapsed(out);
  }
  // Some programs join the words of a given name with underscores.
  auto given = [](std::string_view part) {
    std::string out(part);
    std::replace(out.begin(), out.end(), '_', ' ');
    return collapsed(out);
  };
  std::string before = given(value.substr(0, open));
  std::string family = collapsed(value.substr(open + 1, close - open - 1));
  std::string after = given(value.substr(close + 1));
  for (std::string* part : {&before, &family, &after}) std::erase(*part, '/');
  if (surname) *surname = family;
  // Given name first: a name written surname first has its given name after the slashes.
  std::string joined = before.empty() ? after + " " + family : before + " " + family + " " + after;
  return collapsed(joined);
}

std::string takeHonor(std::string& name, std::string_view suffix) {
  std::string wanted = collapsed(suffix);
  if (auto honor = honorNamed(wanted); !honor.empty()) {
    std::size_t at = name.rfind(' ');
    if (at != std::string::npos && honorNamed(std::string_view(name).substr(at + 1)) == honor) name.resize(at);
    return std::string(honor);
  }
  // Otherwise an honour at the end of the name itself, after a space.
  std::size_t at = name.rfind(' ');
  if (at == std::string::npos) return "";
  auto honor = honorNamed(std::string_view(name).substr(at + 1));
  if (honor.empty()) return "";
  name.resize(at);
  return std::string(honor);
}

std::string noteLine(std::string_view note) {
  static constexpr std::pair<std::string_view, char32_t> kEntities[] = {
      {"&nbsp;", ' '}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&apos;", '\''}, {"&amp;", '&'}};
  // One pass: markup dropped, entities read, white space collapsed, until one character more than
  // the line holds has been kept, which tells that the note goes on.
  std::string text;
  std::vector<std::size_t> ends;  // per kept character, where it ends in `text`
  std::size_t units = 0;
  bool gap = false;
  auto keep = [&](char32_t c) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      gap = !text.empty();
      return;
    }
    if (gap) {
      text += ' ';
      ends.push_back(text.size());
      ++units;
      gap = false;
    }
    appendUtf8(text, c);
    ends.push_back(text.size());
    units += unitsOf(c);
  };
  std::size_t i = 0;
  while (i < note.size() && units <= kFieldUnits) {
    char c = note[i];
    if (c == '<' && i + 1 < note.size() &&
        (std::isalpha(static_cast<unsigned char>(note[i + 1])) || note[i + 1] == '/' || note[i + 1] == '!')) {
      std::size_t close = note.find('>', i);
      if (close == std::string_view::npos) break;  // markup to the end
      keep(' ');
      i = close + 1;
      continue;
    }
    if (c == '&') {
      bool entity = false;
      for (const auto& [name, plain] : kEntities) {
        if (note.substr(i, name.size()) == name) {
          keep(plain);
          i += name.size();
          entity = true;
          break;
        }
      }
      if (entity) continue;
    }
    Utf8Step step = decodeUtf8(note, i);
    keep(step.code);
    i += step.length;
  }
  if (units <= kFieldUnits) return text;
  // Too long: cut at the last space that leaves room for the mark, or inside a first word longer
  // than the line.
  std::size_t room = 0, unitsSoFar = 0, lastSpace = std::string::npos;
  for (std::size_t k = 0; k < ends.size(); ++k) {
    std::size_t start = k ? ends[k - 1] : 0;
    Utf8Step step = decodeUtf8(text, start);
    if (unitsSoFar + unitsOf(step.code) > kFieldUnits - 1) break;
    unitsSoFar += unitsOf(step.code);
    if (text[start] == ' ') lastSpace = start;
    room = ends[k];
  }
  // A space right after the room also ends a word.
  if (room < text.size() && text[room] == ' ') lastSpace = room;
  std::size_t cut = lastSpace != std::string::npos && lastSpace > 0 ? lastSpace : room;
  return text.substr(0, cut) + "…";
}

Result<Graph> readGedcom(std::string_view bytes) {
  if (!looksLikeGedcom(bytes)) return Fail{"הקובץ אינו קובץ GEDCOM"};
  std::size_t damaged = 0;
  auto text = decodeText(bytes, &damaged);
  if (!text) return text.error();
  Lines lines = splitLines(*text);
  Graph graph = Reader(lines).read();
  graph.damaged = static_cast<std::int64_t>(damaged);
  return graph;
}

}  // namespace gedcom
