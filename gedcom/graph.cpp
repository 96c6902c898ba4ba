#include "gedcom/graph.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <optional>

#include "gedcom/dates.h"
#include "gedcom/key_index.h"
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
bool cutToField(std::string_view& text) {
  std::size_t i = 0, units = 0;
  while (i < text.size()) {
    Utf8Step step = decodeUtf8(text, i);
    units += unitsOf(step.code);
    if (units > kFieldUnits) {
      text = text.substr(0, i);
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

// How many lines of the text are "level @xref@ tag": about as many as the file's records of that
// kind. Only lines of that shape count, so a value that merely holds the words cannot inflate it.
std::size_t recordsOf(std::string_view text, std::string_view tag) {
  std::string pattern = std::string("@ ") + std::string(tag);
  std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
  std::size_t count = 0, lineEnd = 0;
  for (auto at = text.begin();;) {
    at = std::search(at, text.end(), searcher);
    if (at == text.end()) return count;
    std::size_t found = static_cast<std::size_t>(at - text.begin());
    ++at;
    if (found < lineEnd) continue;  // on a line already looked at
    std::size_t start = text.find_last_of("\r\n", found);
    start = start == std::string_view::npos ? 0 : start + 1;
    lineEnd = text.find_first_of("\r\n", found);
    std::size_t i = start;
    while (i < found && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t digits = i;
    while (i < found && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == digits || i == found || text[i] != ' ') continue;
    while (i < found && text[i] == ' ') ++i;
    if (text[i] == '@') ++count;
  }
}

// A person's first note, or first picture, that gives something. One written in the person's
// record is known at once; one in a record of its own, which may come later in the file, once every
// record has been read.
struct Pending {
  std::uint32_t person;
  std::string_view pointer;  // the record pointed to, or "" when `text` is the candidate itself
  std::string text;
};

// The records are read one at a time and never all held as lines: people as they come, families
// and shared notes and pictures from their records' text once every key is known.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  Graph read() {
    Graph g;
    // Room for everyone at once: moving hundreds of thousands of people while the list grows
    // costs more than the count.
    std::size_t people = recordsOf(text_, "INDI");
    g.people.reserve(people);
    people_.reserve(people);
    RecordSplitter records(text_);
    Lines record;
    for (;;) {
      record.lines.clear();
      record.joined.clear();
      if (!records.next(record)) break;
      const Line& top = record.lines[0];
      if (top.tag == "HEAD") readHeader(record);
      if (top.xref.empty()) continue;
      if (top.tag == "INDI") {
        // A key used twice: the first record stands.
        if (people_.add(top.xref) < g.people.size()) continue;
        g.people.emplace_back();
        readIndividual(record, static_cast<std::uint32_t>(g.people.size() - 1), g.people.back(), g.texts);
      } else if (top.tag == "FAM") {
        if (families_.add(top.xref) == familyTexts_.size()) familyTexts_.push_back(records.recordText());
      } else if (top.tag == "NOTE" || top.tag == "SNOTE") {
        if (notes_.add(top.xref) == noteTexts_.size()) noteTexts_.push_back(records.recordText());
      } else if (top.tag == "OBJE") {
        if (objects_.add(top.xref) == objectTexts_.size()) objectTexts_.push_back(records.recordText());
      }
    }
    g.title = title_;
    g.families.resize(familyTexts_.size());
    for (std::size_t f = 0; f < familyTexts_.size(); ++f) readFamily(recordAt(familyTexts_[f], record), g.families[f]);
    settle(g, pendingNotes_, &Individual::note, [&](std::string_view pointer) { return sharedNote(g, pointer, record); });
    settle(g, pendingPhotos_, &Individual::photo, [&](std::string_view pointer) {
      std::uint32_t object = objects_.find(pointer);
      if (object == KeyIndex::kMissing) return std::string_view();
      return g.texts.keep(pictureOf(recordAt(objectTexts_[object], record), 0));
    });
    // Of several names, the Hebrew one when the file's people are mostly named in Hebrew.
    if (hebrewNamed_ > otherNamed_)
      for (auto& [person, name] : hebrewNames_) {
        g.people[person].name = g.texts.keep(name.name);
        g.people[person].surname = g.texts.keep(name.surname);
        g.people[person].honor = g.texts.keep(name.honor);
      }
    // Names as long as the editor's fields hold; a note is a line already.
    for (Individual& person : g.people) g.shortened += cutToField(person.name);
    g.shortened += shortenedDates_;
    linkFamilies(g);
    return g;
  }

 private:
  struct Name {
    std::string name, surname, honor;
  };

  // A record's lines, read again from its text into `into`.
  static const Lines& recordAt(std::string_view text, Lines& into) {
    into.lines.clear();
    into.joined.clear();
    RecordSplitter(text).next(into);
    return into;
  }

  // The title this program wrote as the file's description.
  void readHeader(const Lines& l) {
    std::size_t source = l.child(0, "SOUR"), note = l.child(0, "NOTE");
    if (source && note && trimmed(l.lines[source].value) == "ZORVANDEL") title_ = std::string(l.lines[note].value);
  }

  // This program's own tags, also as another program keeps them: an event whose type is the tag.
  static std::string_view ownTag(const Lines& l, std::size_t at) {
    const Line& line = l.lines[at];
    if (line.tag.starts_with("_ZV")) return line.tag;
    if (line.tag != "EVEN") return {};
    std::size_t type = l.child(at, "TYPE");
    return type && l.lines[type].value.starts_with("_ZV") ? l.lines[type].value : std::string_view{};
  }

  std::uint32_t personAt(const Line& line) const {
    std::uint32_t who = people_.find(line.pointer);
    return who == KeyIndex::kMissing ? kNobody : who;
  }

  void readFamily(const Lines& l, Family& family) const {
    int partners = 0;
    l.eachChild(0, [&](std::size_t c) {
      const Line& line = l.lines[c];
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

  // A NAME record's given names and surname from its GIVN and SURN lines.
  static std::string partsOf(const Lines& l, std::size_t nameLine) {
    std::size_t given = l.child(nameLine, "GIVN"), surname = l.child(nameLine, "SURN");
    if (!given && !surname) return "";
    return std::string(given ? l.lines[given].value : "") + " /" + std::string(surname ? l.lines[surname].value : "") + "/";
  }

  static bool isHebrewName(const Lines& l, std::size_t nameLine) {
    return hasHebrew(l.lines[nameLine].value) || hasHebrew(partsOf(l, nameLine));
  }

  // The name a NAME line gives; with this program's own name, only the honour comes from the suffix.
  static Name nameAt(const Lines& l, std::size_t nameLine, bool ownName) {
    Name out;
    std::string value(l.lines[nameLine].value);
    if (collapsed(value).empty()) value = partsOf(l, nameLine);
    out.name = nameOf(value, &out.surname);
    std::size_t suffixLine = l.child(nameLine, "NSFX");
    std::string suffix = suffixLine ? collapsed(l.lines[suffixLine].value) : "";
    out.honor = takeHonor(out.name, suffix);
    // A suffix that is no honour (Jr., III) belongs to the name, after the surname.
    if (out.honor.empty() && !suffix.empty() && !out.name.ends_with(suffix)) out.name += " " + suffix;
    if (ownName) out.honor = std::string(honorNamed(suffix));
    return out;
  }

  // Offers a candidate note or picture of `person`: `text` found in the record, or the record
  // `pointer` names. Returns true once one is settled, so later lines need not be looked at.
  static bool offer(std::vector<Pending>& pending, std::size_t pendingFrom, std::uint32_t person,
                    std::string_view& field, std::string_view pointer, std::string text, TextStore& texts) {
    if (!pointer.empty()) {
      pending.push_back({person, pointer, {}});
      return false;
    }
    if (text.empty()) return false;
    if (pending.size() == pendingFrom) field = texts.keep(text);
    else pending.push_back({person, {}, std::move(text)});
    return true;
  }

  template <class Resolve>
  static void settle(Graph& g, std::vector<Pending>& pending, std::string_view Individual::*field, Resolve resolve) {
    for (Pending& candidate : pending) {
      std::string_view& into = g.people[candidate.person].*field;
      if (!into.empty()) continue;
      into = candidate.pointer.empty() ? g.texts.keep(candidate.text) : resolve(candidate.pointer);
    }
    pending = {};
  }

  void readIndividual(const Lines& l, std::uint32_t number, Individual& person, TextStore& texts) {
    person.key = texts.keep(l.lines[0].xref);
    std::string birth, death, ownDates, ownNote, ownName;
    bool hasOwnDates = false, hasOwnNote = false, hasOwnName = false, noteSettled = false, photoSettled = false;
    std::size_t firstName = 0, hebrewName = 0;
    const std::size_t notesFrom = pendingNotes_.size(), photosFrom = pendingPhotos_.size();
    l.eachChild(0, [&](std::size_t c) {
      const Line& line = l.lines[c];
      if (line.tag == "NAME") {
        if (!firstName) firstName = c;
        if (!hebrewName && isHebrewName(l, c)) hebrewName = c;
      } else if (line.tag == "SEX" && person.sex.empty()) {
        std::string_view sex = trimmed(line.value);
        if (sex == "M" || sex == "m") person.sex = "M";
        else if (sex == "F" || sex == "f") person.sex = "F";
      }
      else if (line.tag == "BIRT" && birth.empty()) birth = eventDate(l, c);
      else if (line.tag == "DEAT" && death.empty()) death = eventDate(l, c);
      else if ((line.tag == "NOTE" || line.tag == "SNOTE") && !noteSettled)
        noteSettled = offer(pendingNotes_, notesFrom, number, person.note, line.pointer,
                            line.pointer.empty() ? noteLine(line.value) : "", texts);
      else if (line.tag == "OBJE" && !photoSettled)
        photoSettled = offer(pendingPhotos_, photosFrom, number, person.photo, line.pointer,
                             line.pointer.empty() ? pictureOf(l, c) : "", texts);
      else if (line.tag == "FAMS") familyPointers_.emplace_back(number, line.pointer);
      // What this program wrote itself, kept whole.
      else if (auto own = ownTag(l, c); own == "_ZVDATES") ownDates = line.value, hasOwnDates = true;
      else if (own == "_ZVNOTE") ownNote = line.value, hasOwnNote = true;
      else if (own == "_ZVNAME") ownName = line.value, hasOwnName = true;
    });
    // The first name, or the first Hebrew one in a file named mostly in Hebrew, which is known
    // only at the end: the Hebrew one is kept aside until then.
    if (firstName) {
      ++(hebrewName ? hebrewNamed_ : otherNamed_);
      Name first = nameAt(l, firstName, hasOwnName);
      if (!hasOwnName) person.name = texts.keep(first.name);
      person.surname = texts.keep(first.surname);
      person.honor = texts.keep(first.honor);
      if (hebrewName && hebrewName != firstName) hebrewNames_.emplace_back(number, nameAt(l, hebrewName, hasOwnName));
      if (hasOwnName && hebrewName && hebrewName != firstName) hebrewNames_.back().second.name = ownName;
    }
    // The name as this program held it: the honour then comes from the suffix alone.
    if (hasOwnName) person.name = texts.keep(ownName);
    // Only as much of the dates as the field holds is kept.
    std::string dates = hasOwnDates ? ownDates : joinDates(birth, death);
    std::string_view cut = dates;
    shortenedDates_ += cutToField(cut);
    person.dates = texts.keep(cut);
    if (hasOwnNote) {
      person.note = texts.keep(ownNote);
      pendingNotes_.resize(notesFrom);
    }
  }

  // The first picture of an OBJE line's own FILE lines; "" for none.
  static std::string pictureOf(const Lines& l, std::size_t object) {
    std::string found;
    std::size_t objectForm = l.child(object, "FORM");
    l.eachChild(object, [&](std::size_t c) {
      if (!found.empty() || l.lines[c].tag != "FILE") return;
      std::size_t form = l.child(c, "FORM");
      std::string_view file = trimmed(l.lines[c].value);
      std::string_view kind = form ? l.lines[form].value : objectForm ? l.lines[objectForm].value : "";
      if (!file.empty() && isPicture(file, kind)) found = std::string(file);
    });
    return found;
  }

  static std::string eventDate(const Lines& l, std::size_t event) {
    std::size_t date = l.child(event, "DATE");
    return date ? datesTextOf(l.lines[date].value) : "";
  }

  // A shared note record's line, cleaned and kept once however many people point to it.
  std::string_view sharedNote(Graph& g, std::string_view pointer, Lines& scratch) {
    std::uint32_t note = notes_.find(pointer);
    if (note == KeyIndex::kMissing) return {};
    if (noteLines_.empty()) noteLines_.resize(noteTexts_.size());
    auto& cached = noteLines_[note];
    if (!cached) cached = g.texts.keep(noteLine(recordAt(noteTexts_[note], scratch).lines[0].value));
    return *cached;
  }

  // A person's families: the order of their own FAMS lines, then any other family naming them.
  // Each pair of person and family is linked once, however often a damaged file repeats it.
  void linkFamilies(Graph& g) {
    // A family has two partners at most, one bit each for whether they were linked.
    std::vector<std::uint8_t> linked(g.families.size(), 0);
    auto link = [&](std::uint32_t person, std::uint32_t family) {
      std::uint8_t bit = g.families[family].partners[0] == person ? 1 : 2;
      if (linked[family] & bit) return;
      linked[family] |= bit;
      g.people[person].families.push_back(family);
    };
    for (const auto& [person, value] : familyPointers_) {
      std::uint32_t family = families_.find(value);
      if (family == KeyIndex::kMissing) continue;
      const Family& f = g.families[family];
      if (f.partners[0] == person || f.partners[1] == person) link(person, family);
    }
    familyPointers_ = {};
    for (std::uint32_t f = 0; f < g.families.size(); ++f)
      for (std::uint32_t partner : g.families[f].partners)
        if (partner != kNobody) link(partner, f);
  }

  std::string_view text_;
  std::string title_;
  KeyIndex people_, families_, notes_, objects_;
  std::vector<std::string_view> familyTexts_, noteTexts_, objectTexts_;
  std::vector<std::optional<std::string_view>> noteLines_;
  std::vector<Pending> pendingNotes_, pendingPhotos_;
  std::vector<std::pair<std::uint32_t, Name>> hebrewNames_;
  std::size_t hebrewNamed_ = 0, otherNamed_ = 0;
  std::int64_t shortenedDates_ = 0;
  std::vector<std::pair<std::uint32_t, std::string_view>> familyPointers_;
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
  auto text = decodeInPlace(bytes);
  if (!text) return text.error();
  Graph graph = Reader(text->text()).read();
  graph.damaged = static_cast<std::int64_t>(text->damaged);
  return graph;
}

}  // namespace gedcom
