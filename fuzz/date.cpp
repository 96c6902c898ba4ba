// The date body of /api/hebdate, and the civil date text inside it.
#include "calendar/civil_date.h"
#include "calendar/hebdate_route.h"
#include "fuzz/check.h"
#include "host/app.h"
#include "host/json_read.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  std::string_view text = bytesOf(data, size);
  // Whatever the parser accepts must name a real civil day.
  if (auto date = calendar::parseCivilDate(text)) {
    CHECK(date->month >= 1 && date->month <= 12);
    CHECK(date->day >= 1 && date->day <= calendar::daysInCivilMonth(date->year, date->month));
  }
  // Static, so one App serves every input the fuzzer runs.
  static App app;
  Request request;
  request.method = "POST";
  request.path = "/api/hebdate";
  request.body = std::string(text);
  auto reply = routeHebdate(app, request);
  // The route must either answer with a valid JSON document or fail with a non-empty error text.
  if (reply) CHECK(json::checkDocument(reply->body).ok());
  else CHECK(!reply.error().text.empty());
  return 0;
}
