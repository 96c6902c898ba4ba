#pragma once
// /api/calendar: the family's anniversaries in the coming Hebrew year (or years).
// /api/calendar/ics: the next ten years of them as an iCalendar file in the output folder.
//
// Both take {"people":[{"id","name","honor","dates"}...]} and may name the first day, "from":
// "YYYY-MM-DD" (today by the computer's clock when absent). /api/calendar also takes "years", 1 to
// 10 (1 when absent); /api/calendar/ics takes "tree" (the tree id) and "title" (the tree's title).
#include "host/http.h"

Result<Reply> routeCalendar(App& app, const Request& request);
Result<Reply> routeCalendarFile(App& app, const Request& request);
