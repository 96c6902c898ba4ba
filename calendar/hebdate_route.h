#pragma once
// /api/hebdate: a civil date "YYYY-MM-DD" in, its Hebrew date text out.
#include "host/http.h"

Result<Reply> routeHebdate(App& app, const Request& request);
