#pragma once
// The family's calendar as an iCalendar file (RFC 5545) that phones and calendar programs import.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/family_calendar.h"

namespace calendar {

struct IcsHead {
  std::string title;   // the calendar's name, e.g. "לוח המשפחה · משפחת כהן"
  std::string treeId;  // makes the events' UIDs unique across trees
  std::int64_t now;    // seconds since 1970-01-01 UTC: the file's time stamp
};

// One all-day event per anniversary, each with its own civil date: a recurrence rule cannot follow
// the Hebrew calendar. Each event's UID is made of the occasion, the Hebrew year, the person and the
// tree, so that importing a newer file replaces the events of an older one instead of adding to them.
// Lines end in CRLF and are folded at 75 octets, never inside a character.
std::string icsText(const IcsHead& head, const std::vector<Person>& people, const FamilyCalendar& calendar);

// A TEXT value with its backslashes, semicolons, commas and line feeds escaped.
std::string icsEscaped(std::string_view text);

// One content line folded to lines of at most 75 octets, each ended by CRLF.
std::string icsFolded(std::string_view line);
void appendFolded(std::string& out, std::string_view line);

}  // namespace calendar
