#include "gedcom/graph.h"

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

// Counts as the page counts: UTF-16 code units.
std::string cutTo80(const std::string& text) {
  std::size_t i = 0, units = 0;
  while (i < text.size()) {
    Utf8Step step = decodeUtf8(text, i);
    units += step.code >= 0x10000 ? 2 : 1;
    if (units > 80) return text.substr(0, i);
    i += step.length;
  }
  return text;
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
      }
    }
    Graph g;
    g.title = std::string(title_);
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
    if (source && note && l_.lines[source].value == "ZORVANDEL") title_ = l_.lines[note].value;
  }

  // This program's own tags, also as another program keeps them: an event whose type is the tag.
  std::string_view ownTag(const Line& line, std::size_t at) const {
    if (line.tag.starts_with("_ZV")) return line.tag;
    if (line.tag != "EVEN") return {};
    std::size_t type = l_.child(at, "TYPE");
    return type && l_.lines[type].value.starts_with("_ZV") ? l_.lines[type].value : std::string_view{};
  }

  std::uint32_t personAt(std::string_view value) const {
    auto it = people_.find(pointerIn(value));
    return it == people_.end() ? kNobody : it->second;
  }

  void readFamily(std::size_t at, Family& family) {
    int partners = 0;
    l_.eachChild(at, [&](std::size_t c) {
      const Line& line = l_.lines[c];
      if (line.tag == "HUSB" || line.tag == "WIFE") {
        std::uint32_t who = personAt(line.value);
        if (who != kNobody && partners < 2 && (partners == 0 || family.partners[0] != who))
          family.partners[partners++] = who;
      } else if (line.tag == "CHIL") {
        std::uint32_t who = personAt(line.value);
        if (who != kNobody) family.children.push_back(who);
      }
    });
  }

  void readIndividual(std::size_t at, Individual& person) {
    person.key = std::string(l_.lines[at].xref);
    std::string birth, death, ownDates, ownNote, ownName;
    bool hasOwnDates = false, hasOwnNote = false, hasOwnName = false;
    std::size_t nameLine = 0;
    l_.eachChild(at, [&](std::size_t c) {
      const Line& line = l_.lines[c];
      if (line.tag == "NAME" && !nameLine) nameLine = c;
      else if (line.tag == "BIRT" && birth.empty()) birth = eventDate(c);
      else if (line.tag == "DEAT" && death.empty()) death = eventDate(c);
      else if ((line.tag == "NOTE" || line.tag == "SNOTE") && person.note.empty()) person.note = noteLine(noteText(line));
      else if (line.tag == "FAMS") familyPointers_.emplace_back(l_.lines[at].xref, line.value);
      // What this program wrote itself, kept whole.
      else if (auto own = ownTag(line, c); own == "_ZVDATES") ownDates = line.value, hasOwnDates = true;
      else if (own == "_ZVNOTE") ownNote = line.value, hasOwnNote = true;
      else if (own == "_ZVNAME") ownName = line.value, hasOwnName = true;
    });
    if (nameLine) {
      const Line& name = l_.lines[nameLine];
      std::string value(name.value);
      if (collapsed(value).empty()) {
        std::size_t given = l_.child(nameLine, "GIVN"), surname = l_.child(nameLine, "SURN");
        value = std::string(given ? l_.lines[given].value : "") + " /" +
                std::string(surname ? l_.lines[surname].value : "") + "/";
      }
      person.name = nameOf(value, &person.surname);
      std::size_t suffixLine = l_.child(nameLine, "NSFX");
      std::string_view suffix = suffixLine ? l_.lines[suffixLine].value : "";
      person.honor = takeHonor(person.name, suffix);
      if (hasOwnName) person.honor = std::string(honorNamed(suffix));
    }
    // The name as this program held it: the honour then comes from the suffix alone.
    if (hasOwnName) person.name = ownName;
    person.dates = hasOwnDates ? ownDates : joinDates(birth, death);
    if (hasOwnNote) person.note = ownNote;
  }

  std::string eventDate(std::size_t event) const {
    std::size_t date = l_.child(event, "DATE");
    return date ? datesTextOf(l_.lines[date].value) : "";
  }

  std::string_view noteText(const Line& line) const {
    auto target = pointerIn(line.value);
    if (target.empty()) return line.value;
    auto it = notes_.find(target);
    return it == notes_.end() ? std::string_view{} : l_.lines[it->second].value;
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
      auto family = families_.find(pointerIn(value));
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
  std::unordered_map<std::string_view, std::size_t> notes_;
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
  std::string before = collapsed(value.substr(0, open));
  std::string family = collapsed(value.substr(open + 1, close - open - 1));
  std::string after = collapsed(value.substr(close + 1));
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
  std::string text;
  bool inTag = false;
  for (std::size_t i = 0; i < note.size(); ++i) {
    char c = note[i];
    if (c == '<' && i + 1 < note.size() && (std::isalpha(static_cast<unsigned char>(note[i + 1])) || note[i + 1] == '/' || note[i + 1] == '!')) {
      inTag = true;
      continue;
    }
    if (inTag) {
      if (c == '>') inTag = false, text += ' ';
      continue;
    }
    text += c;
  }
  static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : kEntities) {
    for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += plain.size())
      text.replace(at, entity.size(), plain);
  }
  return cutTo80(collapsed(text));
}

Result<Graph> readGedcom(std::string_view bytes) {
  if (!looksLikeGedcom(bytes)) return Fail{"הקובץ אינו קובץ GEDCOM"};
  auto text = decodeText(bytes);
  if (!text) return text.error();
  Lines lines = splitLines(*text);
  return Reader(lines).read();
}

}  // namespace gedcom
