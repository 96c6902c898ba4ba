/*
 * Two routes share one request reader: readAsk turns the JSON body into a CalendarAsk,
 * familyCalendar finds the anniversaries from its first day, and the result is either listed as
 * JSON or written as an iCalendar file in the output folder. Any field that fails makes the whole
 * request fail with one short Hebrew message, so nothing is computed for half a request.
 */
#include "calendar/calendar_routes.h"

#include <chrono>
#include <cstdio>

#include "calendar/civil_date.h"
#include "calendar/family_calendar.h"
#include "calendar/hebrew_text.h"
#include "calendar/ics.h"
#include "host/json_read.h"
#include "host/json_write.h"
#include "output/file_names.h"
#include "output/saved_file.h"
#include "platform/platform.h"
#include "store/tree_id.h"

namespace {

using calendar::Person;

// kMostYears bounds the years the page may ask for; the file always spans kFileYears, whatever
// "years" says.
constexpr int kMostYears = 10;
constexpr int kFileYears = 10;
const Fail kTooLong{"רשימת האנשים ארוכה מדי"};
const Fail kBadPeople{"רשימת האנשים לא תקינה"};
const Fail kBadDate{"תאריך לא תקין"};
const Fail kBadYears{"מספר השנים לא תקין"};

struct CalendarAsk {
  std::vector<Person> people;
  // The start as a fixed day number, the same count that rataDie gives and isoDate reads back.
  std::int64_t from = 0;  // fixed day number
  int years = 1;
  std::string tree, title;
};

// Every field must be text and the id non-empty; one bad person fails the whole list, not just
// that entry.
Result<Person> personOf(std::string_view raw) {
  auto fields = json::readSmallObject(raw);
  if (!fields || json::kindOf(raw) != json::Kind::Object) return kBadPeople;
  auto id = fields->text("id");
  auto name = fields->text("name");
  auto honor = fields->text("honor");
  auto dates = fields->text("dates");
  if (!id || id->empty() || !name || !honor || !dates) return kBadPeople;
  return Person{*id, *name, *honor, *dates};
}

std::int64_t today() {
  platform::LocalDate date = platform::localToday();
  return calendar::rataDie({date.year, date.month, date.day});
}

Result<CalendarAsk> readAsk(const Request& request) {
  // A body cut short is reported as too long before any parsing, since its JSON would be
  // incomplete.
  if (request.bodyCut) return kTooLong;
  auto fields = json::readSmallObject(request.body);
  if (!fields) return kBadPeople;
  CalendarAsk ask;
  auto people = fields->raw("people");
  if (!people || json::kindOf(*people) != json::Kind::Array) return kBadPeople;
  for (std::string_view element : json::elementsOf(*people)) {
    auto person = personOf(element);
    if (!person) return person.error();
    ask.people.push_back(std::move(*person));
  }
  auto from = fields->text("from");
  if (!from) return kBadDate;
  // An empty "from" means today by the local clock; a missing "from" is an error, not today.
  if (from->empty()) {
    ask.from = today();
  } else {
    auto date = calendar::parseCivilDate(*from);
    if (!date) return kBadDate;
    ask.from = calendar::rataDie(*date);
  }
  // "years" may be absent, which keeps 1, but when present it must be an integer from 1 to 10; "0"
  // or "11" fails.
  if (fields->raw("years")) {
    auto years = fields->integer("years");
    if (!years || *years < 1 || *years > kMostYears) return kBadYears;
    ask.years = static_cast<int>(*years);
  }
  auto tree = fields->text("tree");
  auto title = fields->text("title");
  // Tree and title default to empty; only the file route checks the tree.
  ask.tree = tree ? *tree : "";
  ask.title = title ? *title : "";
  return ask;
}

std::string isoDate(std::int64_t day) {
  calendar::CivilDate date = calendar::civilOf(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// One anniversary as the page lists it.
std::string dayJson(const Person& person, const calendar::Anniversary& day) {
  calendar::HDate hebrew = calendar::toHebrew(day.day);
  std::string month = std::string(calendar::monthName(hebrew.month, calendar::isLeap(hebrew.year))) + " " +
                      calendar::gematria(hebrew.year);
  return json::ObjectWriter()
      .text("id", person.id)
      .text("name", calendar::nameWithHonor(person))
      .text("occasion", day.occasion == calendar::Occasion::Yahrzeit ? "yahrzeit" : "birthday")
      .text("date", isoDate(day.day))
      .integer("weekday", calendar::weekdayOf(day.day))
      .text("hebrew", calendar::dateText(hebrew))
      .text("month", month)
      .integer("years", day.years)
      .done();
}

std::int64_t nowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

Result<Reply> routeCalendar(App&, const Request& request) {
  auto ask = readAsk(request);
  if (!ask) return ask.error();
  calendar::FamilyCalendar found = calendar::familyCalendar(ask->people, ask->from, ask->years);
  std::string days = "[", unread = "[";
  for (const calendar::Anniversary& day : found.days) {
    // The arrays are built by hand: size above 1 means something follows the "[", so a comma is
    // needed.
    if (days.size() > 1) days += ',';
    // day.person is an index into ask->people, so the anniversaries point back into the list that
    // was read.
    days += dayJson(ask->people[day.person], day);
  }
  for (std::size_t index : found.unread) {
    const Person& person = ask->people[index];
    if (unread.size() > 1) unread += ',';
    unread += json::ObjectWriter().text("id", person.id).text("dates", person.dates).done();
  }
  return jsonReply(json::ObjectWriter()
                       .text("from", isoDate(ask->from))
                       .text("until", isoDate(calendar::spanEnd(ask->from, ask->years) - 1))
                       .raw("days", days + "]")
                       .raw("unread", unread + "]")
                       .done());
}

Result<Reply> routeCalendarFile(App&, const Request& request) {
  auto ask = readAsk(request);
  if (!ask) return ask.error();
  // The tree id is checked before the ten years are computed, so a bad id costs nothing.
  if (!isTreeId(ask->tree)) return Fail{"העץ לא נמצא"};
  calendar::FamilyCalendar found = calendar::familyCalendar(ask->people, ask->from, kFileYears);
  std::string title = ask->title.empty() ? "לוח המשפחה" : "לוח המשפחה · " + ask->title;
  // The current time is passed in seconds alongside the title and tree id.
  std::string text = calendar::icsText({title, ask->tree, nowSeconds()}, ask->people, found);
  // The file is named from the title, with ".ics" added.
  auto written = saveOutput(fileName(ask->title), ".ics", text, Fail{"לא הצלחנו לשמור את לוח השנה"});
  if (!written) return written.error();
  return savedFileReply(*written);
}
