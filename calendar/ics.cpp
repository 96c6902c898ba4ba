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

std::string basicDate(std::int64_t day) {
  CivilDate date = civilOf(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
  return text;
}

// UTC date and time of a point, "YYYYMMDDTHHMMSSZ".
std::string stampOf(std::int64_t seconds) {
  std::int64_t day = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  std::int64_t rest = seconds - day * 86400;
  char text[16];
  std::snprintf(text, sizeof text, "T%02d%02d%02dZ", static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return basicDate(day + 719163) + text;
}

void line(std::string& out, std::string_view text) { out += icsFolded(text); }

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

std::string icsFolded(std::string_view text) {
  std::string out;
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
  return out;
}

std::string icsText(const IcsHead& head, const std::vector<Person>& people, const FamilyCalendar& calendar) {
  std::string out;
  out.reserve(calendar.days.size() * 420 + 512);
  std::string stamp = stampOf(head.now);
  // Each file's events carry a higher sequence than those of the file written before it, so a
  // calendar that keeps an event from an older file takes the newer one's date and words.
  std::string sequence = std::to_string(head.now / 60);
  line(out, "BEGIN:VCALENDAR");
  line(out, "VERSION:2.0");
  line(out, "PRODID:-//Zorvandel//Family calendar//HE");
  line(out, "CALSCALE:GREGORIAN");
  line(out, "METHOD:PUBLISH");
  line(out, "X-WR-CALNAME:" + icsEscaped(head.title));
  std::string tree = uidPart(head.treeId);
  for (const Anniversary& day : calendar.days) {
    const Person& person = people[day.person];
    HDate hebrew = toHebrew(day.day);
    bool yahrzeit = day.occasion == Occasion::Yahrzeit;
    std::string summary = std::string(occasionName(day.occasion)) + " · " + nameWithHonor(person) + " · " +
                          yearsText(day.years);
    std::string description = dateText(hebrew);
    // The Hebrew day begins at nightfall: the candle of a yahrzeit is lit on the evening before.
    if (yahrzeit) description += "\nהיארצייט מתחיל בערב שלפני, עם השקיעה.";
    line(out, "BEGIN:VEVENT");
    line(out, std::string("UID:") + (yahrzeit ? "yahrzeit-" : "birthday-") + std::to_string(hebrew.year) + "-" +
                  uidPart(person.id) + "-" + tree + "@zorvandel");
    line(out, "DTSTAMP:" + stamp);
    line(out, "SEQUENCE:" + sequence);
    line(out, "DTSTART;VALUE=DATE:" + basicDate(day.day));
    line(out, "DTEND;VALUE=DATE:" + basicDate(day.day + 1));
    line(out, "SUMMARY:" + icsEscaped(summary));
    line(out, "DESCRIPTION:" + icsEscaped(description));
    line(out, "CATEGORIES:" + icsEscaped(occasionName(day.occasion)));
    line(out, "TRANSP:TRANSPARENT");
    line(out, "END:VEVENT");
  }
  line(out, "END:VCALENDAR");
  return out;
}

}  // namespace calendar
