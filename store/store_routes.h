/*
 * Declares the handlers that list, read, save, delete, export and import stored trees; each takes
 * the app and the request and returns a reply or a failure.
 */
#pragma once
// /api/trees, /api/trees/shared, /api/tree, /api/tree/new-id, /api/tree/save, /api/tree/delete, /api/export, /api/import.
#include "host/http.h"

Result<Reply> routeTrees(App& app, const Request& request);
Result<Reply> routeShared(App& app, const Request& request);
Result<Reply> routeTree(App& app, const Request& request);
Result<Reply> routeNewId(App& app, const Request& request);
Result<Reply> routeSave(App& app, const Request& request);
Result<Reply> routeDelete(App& app, const Request& request);
Result<Reply> routeExport(App& app, const Request& request);
Result<Reply> routeImport(App& app, const Request& request);
