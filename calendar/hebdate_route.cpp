#include "calendar/hebdate_route.h"

#include <optional>

#include "calendar/civil_date.h"
#include "calendar/hebrew_text.h"
#include "host/json_read.h"
#include "host/json_write.h"

namespace {

constexpr const char* kBadDate = "תאריך לא תקין";

// The `date` member of the body, or "" when the body holds no readable object with a text `date`.
// The object must end within what was read of the body; bytes after it, read or cut off, are ignored.
std::string dateOfBody(const Request& request) {
  auto fields = json::readSmallObject(request.body);
  if (!fields) return "";
  auto date = fields->text("date");
  return date ? *date : "";
}

}  // namespace

Result<Reply> routeHebdate(App&, const Request& request) {
  std::optional<calendar::CivilDate> date = calendar::parseCivilDate(dateOfBody(request));
  if (!date) return Fail{kBadDate};
  std::string text = calendar::dateText(calendar::hebrewOf(*date));
  return jsonReply(json::ObjectWriter().text("hebrew", text).done());
}
