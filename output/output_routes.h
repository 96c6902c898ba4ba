#pragma once
// /print, /api/print, /api/pdf, /api/png, /api/open.
#include <string>

#include "host/http.h"

// `printPage` is the print page template with its "__JOB__" still in place.
Result<Reply> routePrintPage(App& app, const Request& request, const std::string& printPage);
Result<Reply> routePrint(App& app, const Request& request);
Result<Reply> routePdf(App& app, const Request& request);
Result<Reply> routePng(App& app, const Request& request);
Result<Reply> routeOpen(App& app, const Request& request);
