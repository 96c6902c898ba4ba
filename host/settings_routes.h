/*
 * Handlers that report the state, answer pings, record acceptance of the terms and save the page's
 * preferences.
 */
#pragma once
// /api/state, /api/ping, /api/accept, /api/prefs.
#include "host/http.h"

Result<Reply> routeState(App& app, const Request& request);
Result<Reply> routePing(App& app, const Request& request);
Result<Reply> routeAccept(App& app, const Request& request);
Result<Reply> routePrefs(App& app, const Request& request);
