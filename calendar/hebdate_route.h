#pragma once
// /api/hebdate.
#include "host/http.h"

Result<Reply> routeHebdate(App& app, const Request& request);
