#include "calendar/ics.h"

#include <cstdio>

#include "calendar/hebrew_text.h"

namespace calendar {
namespace {

constexpr std::size_t kLineOctets = 75;

// A person id as it may stand in a UID: letters, digits, "-", "_" and "." as they are, every other
// byte as "%" and two hex digits, so that any id the page sends gives a UID of plain ASCII.
std::string uidPart(std::string_view id) {
  std::string out;
  for (unsigned char c : id) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_' || c == '.';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

void appendBasicDate(std::string& out, std::int64_t day) {
  CivilDate date = civilOf(day);
  char text[16];
  int length = std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
  out.append(text, static_cast<std::size_t>(length));
}

// UTC date and time of a point, "YYYYMMDDTHHMMSSZ".
std::string stampOf(std::int64_t seconds) {
  std::int64_t day = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  std::int64_t rest = seconds - day * 86400;
  std::string out;
  appendBasicDate(out, day + 719163);
  char text[16];
  std::snprintf(text, sizeof text, "T%02d%02d%02dZ", static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                static_cast<int>(rest % 60));
  return out + text;
}

// What an event says of its person, worked out once per person however many events they have.
struct PersonParts {
  std::string name;  // escaped name and honour
  std::string uid;   // "-<person>-<tree>@zorvandel"
};

}  // namespace

std::string icsEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == ';' || c == ',') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

void appendFolded(std::string& out, std::string_view text) {
  std::size_t room = kLineOctets;  // the first line has 75 octets, the next ones a space and 74
  while (text.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not mid-character
    out.append(text.substr(0, cut));
    out += "\r\n ";
    text.remove_prefix(cut);
    room = kLineOctets - 1;
  }
  out.append(text);
  out += "\r\n";
}

std::string icsFolded(std::string_view line) {
  std::string out;
  appendFolded(out, line);
  return out;
}

std::string icsText(const IcsHead& head, const std::vector<Person>& people, const FamilyCalendar& calendar) {
  std::string out;
  out.reserve(calendar.days.size() * 400 + 512);
  std::string stamp = "DTSTAMP:" + stampOf(head.now);
  // Each file's events carry a higher sequence than those of the file written before it, so a
  // calendar that keeps an event from an older file takes the newer one's date and words.
  std::string sequence = "SEQUENCE:" + std::to_string(head.now / 60);
  for (std::string_view text : {"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Zorvandel//Family calendar//HE",
                                "CALSCALE:GREGORIAN", "METHOD:PUBLISH"})
    appendFolded(out, text);
  appendFolded(out, "X-WR-CALNAME:" + icsEscaped(head.title));

  std::vector<PersonParts> parts(people.size());
  std::string tree = uidPart(head.treeId);
  std::string line;  // one content line at a time, its buffer kept from line to line
  for (const Anniversary& day : calendar.days) {
    PersonParts& person = parts[day.person];
    if (person.uid.empty()) {
      person.name = icsEscaped(nameWithHonor(people[day.person]));
      person.uid = "-" + uidPart(people[day.person].id) + "-" + tree + "@zorvandel";
    }
    HDate hebrew = toHebrew(day.day);
    bool yahrzeit = day.occasion == Occasion::Yahrzeit;
    std::string_view occasion = occasionName(day.occasion);

    appendFolded(out, "BEGIN:VEVENT");
    line.assign(yahrzeit ? "UID:yahrzeit-" : "UID:birthday-").append(std::to_string(hebrew.year)).append(person.uid);
    appendFolded(out, line);
    appendFolded(out, stamp);
    appendFolded(out, sequence);
    line.assign("DTSTART;VALUE=DATE:");
    appendBasicDate(line, day.day);
    appendFolded(out, line);
    line.assign("DTEND;VALUE=DATE:");
    appendBasicDate(line, day.day + 1);
    appendFolded(out, line);
    line.assign("SUMMARY:").append(occasion).append(" · ").append(person.name).append(" · ").append(yearsText(day.years));
    appendFolded(out, line);
    line.assign("DESCRIPTION:").append(dateText(hebrew));
    // The Hebrew day begins at nightfall: the candle of a yahrzeit is lit on the evening before.
    if (yahrzeit) line.append("\\nהיארצייט מתחיל בערב שלפני\\, עם השקיעה.");
    appendFolded(out, line);
    line.assign("CATEGORIES:").append(occasion);
    appendFolded(out, line);
    appendFolded(out, "TRANSP:TRANSPARENT");
    appendFolded(out, "END:VEVENT");
  }
  appendFolded(out, "END:VCALENDAR");
  return out;
}

}  // namespace calendar
