#pragma once
// /api/trees/deleted, /api/tree/restore, /api/tree/purge: the deleted trees.
// /api/tree/versions, /api/tree/version, /api/tree/version/restore: a tree's earlier versions.
#include "host/http.h"

Result<Reply> routeDeletedTrees(App& app, const Request& request);
Result<Reply> routeRestoreTree(App& app, const Request& request);
Result<Reply> routePurgeTree(App& app, const Request& request);
Result<Reply> routeVersions(App& app, const Request& request);
Result<Reply> routeVersion(App& app, const Request& request);
Result<Reply> routeRestoreVersion(App& app, const Request& request);
