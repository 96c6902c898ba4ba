// A person's dates text read for the family's calendar, and the same bytes as the body of
// /api/calendar: every date read exists, and every anniversary lies in the span asked for.
#include "calendar/calendar_routes.h"
#include "calendar/dates_text.h"
#include "calendar/family_calendar.h"
#include "fuzz/check.h"
#include "host/app.h"
#include "host/json_read.h"
#include "host/json_write.h"

namespace {

void checkDate(const calendar::HDate& date) {
  CHECK(date.year >= 3762);
  CHECK(date.month >= 1 && date.month <= calendar::lastMonth(date.year));
  CHECK(date.day >= 1 && date.day <= calendar::daysInMonth(date.month, date.year));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  std::string_view text = bytesOf(data, size);
  calendar::LifeDates dates = calendar::readLifeDates(text);
  if (dates.birth) checkDate(*dates.birth);
  if (dates.death) checkDate(*dates.death);

  const std::int64_t from = 739517;  // 1 Tishri 5786
  std::vector<calendar::Person> people = {{"p", "", "", std::string(text)}};
  for (const auto& day : calendar::familyCalendar(people, from, 2).days) {
    CHECK(day.day >= from && day.day < calendar::spanEnd(from, 2));
    CHECK(day.years >= 1);
  }

  static App app;
  Request request;
  request.method = "POST";
  request.path = "/api/calendar";
  request.body = std::string(text);
  auto reply = routeCalendar(app, request);
  if (reply) CHECK(json::checkDocument(reply->body).ok());
  else CHECK(!reply.error().text.empty());
  // The text as a person's dates in a body the route reads.
  request.body = R"({"from":"2025-09-23","years":10,"people":[{"id":"p","dates":)" + json::quoted(text) + "}]}";
  reply = routeCalendar(app, request);
  CHECK(reply.ok());
  return 0;
}
