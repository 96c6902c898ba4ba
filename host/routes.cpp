/*
 * Builds the table that dispatch matches requests against. Both page templates are filled with the
 * session token once, when the table is built, and are then shared by the two page handlers. Each
 * entry pairs a path with a guard: None for the two pages, and Api for every /api path. It also
 * gives a body limit taken from the limits namespace, and a handler. Most handlers are plain
 * functions from other modules, and the table only wires them to their paths.
 */
#include "host/routes.h"

#include "calendar/calendar_routes.h"
#include "calendar/hebdate_route.h"
#include "gedcom/family_choice_routes.h"
#include "gedcom/gedcom_routes.h"
#include "host/app.h"
#include "host/assets.h"
#include "host/pages.h"
#include "host/settings_routes.h"
#include "output/output_routes.h"
#include "store/keeping_routes.h"
#include "store/store_routes.h"

std::vector<Route> routeTable(const App& app) {
  // The filled pages sit behind one shared pointer that both lambdas capture by value, so each
  // page is assembled once and lives as long as the table does.
  auto pages = std::make_shared<const Pages>(
      Pages{fill(asset("editor.html"), app.token), fill(asset("print.html"), app.token)});
  using namespace limits;
  // A limit of 0 marks a route that takes no body: the server reads whatever is sent and drops it,
  // so the connection stays usable.
  return {
      {"/", Guard::None, 0,
       [pages](App&, const Request& request) -> Result<Reply> {
         // Only the bare root gets the editor; any other path that reaches this handler is
         // answered with 404.
         if (request.path != "/") return errorReply(404, "404 page not found");
         // The editor page is complete already, so each request sends the same prebuilt text.
         return pageReply(pages->editor);
       }},
      {"/print", Guard::None, 0,
       [pages](App& app, const Request& request) { return routePrintPage(app, request, pages->print); }},
      {"/api/state", Guard::Api, 0, routeState},
      {"/api/ping", Guard::Api, 0, routePing},
      {"/api/accept", Guard::Api, 0, routeAccept},
      {"/api/prefs", Guard::Api, kPrefs, routePrefs},
      {"/api/trees", Guard::Api, 0, routeTrees},
      {"/api/trees/shared", Guard::Api, kDocument, routeShared},
      {"/api/tree", Guard::Api, kSmall, routeTree},
      {"/api/tree/new-id", Guard::Api, 0, routeNewId},
      {"/api/tree/save", Guard::Api, kDocument, routeSave},
      {"/api/tree/delete", Guard::Api, kSmall, routeDelete},
      {"/api/trees/deleted", Guard::Api, 0, routeDeletedTrees},
      {"/api/tree/restore", Guard::Api, kSmall, routeRestoreTree},
      {"/api/tree/purge", Guard::Api, kSmall, routePurgeTree},
      {"/api/tree/versions", Guard::Api, kSmall, routeVersions},
      {"/api/tree/version", Guard::Api, kSmall, routeVersion},
      {"/api/tree/version/restore", Guard::Api, kSmall, routeRestoreVersion},
      {"/api/export", Guard::Api, kSmall, routeExport},
      {"/api/import", Guard::Api, kDocument, routeImport},
      {"/api/gedcom/kept", Guard::Api, kSmall, gedcom::routeGedcomKept},
      {"/api/gedcom/families", Guard::Api, kSmall, gedcom::routeGedcomFamilies},
      {"/api/gedcom/family", Guard::Api, kSmall, gedcom::routeGedcomFamily},
      {"/api/gedcom/outside", Guard::Api, kSmall, gedcom::routeGedcomOutside},
      {"/api/import/gedcom", Guard::Api, kGedcom, gedcom::routeImportGedcom},
      {"/api/hebdate", Guard::Api, kSmall, routeHebdate},
      // The people's dates and names: whatever a tree document carries fits.
      {"/api/calendar", Guard::Api, kDocument, routeCalendar},
      {"/api/calendar/ics", Guard::Api, kDocument, routeCalendarFile},
      {"/api/print", Guard::Api, kPrintJob, routePrint},
      {"/api/pdf", Guard::Api, kPrintJob, routePdf},
      {"/api/png", Guard::Api, kPicture, routePng},
      {"/api/open", Guard::Api, kSmall, routeOpen},
  };
}
