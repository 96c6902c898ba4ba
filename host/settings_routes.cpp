#include "host/settings_routes.h"

#include <mutex>

#include "calendar/hebrew_text.h"
#include "host/app.h"
#include "host/json_read.h"
#include "host/json_write.h"
#include "output/output_dir.h"
#include "platform/platform.h"
#include "store/tree_id.h"
#include "store/tree_store.h"

namespace {

// Two saves may run at once; each writes the settings as they stand when it holds this lock, so
// the file always ends with the latest settings and never with an older copy written last.
std::mutex savingMu;

Status saveCurrent(App& app) {
  std::lock_guard saving(savingMu);
  Settings copy;
  {
    std::lock_guard lock(app.mu);
    copy = app.settings;
  }
  return saveSettings(copy);
}

Result<Reply> savedReply(App& app) {
  auto saved = saveCurrent(app);
  if (!saved) return saved.error();
  return jsonReply("true");
}

}  // namespace

Result<Reply> routeState(App& app, const Request&) {
  // Held until the reply is made, so the state is one consistent picture.
  std::lock_guard lock(app.mu);
  return jsonReply(json::ObjectWriter()
                       .boolean("accepted", app.settings.accepted)
                       .text("folder", platform::textOf(outputDir()))
                       .text("last", app.settings.last)
                       .raw("prefs", app.settings.prefs ? *app.settings.prefs : "null")
                       .text("today", todayHebrew())
                       .raw("trees", headsJson(listTrees()))
                       .done());
}

Result<Reply> routePing(App&, const Request&) { return jsonReply("true"); }

Result<Reply> routeAccept(App& app, const Request&) {
  {
    std::lock_guard lock(app.mu);
    app.settings.accepted = true;
  }
  return savedReply(app);
}

Result<Reply> routePrefs(App& app, const Request& request) {
  auto fields = json::readSmallObject(request.body);
  if (!fields) return request.bodyCut ? Fail{"http: request body too large"} : fields.error();
  auto last = fields->text("last");
  if (!last) return last.error();
  auto prefs = fields->raw("prefs");
  // Refused whole, before anything changes: the settings stay as they were.
  if (prefs && nestingDepth(*prefs) > kPrefsDepthLimit) return Fail{"ההעדפות מקוננות לעומק רב מדי"};
  {
    std::lock_guard lock(app.mu);
    if (last->empty()) app.settings.last.clear();
    else if (isTreeId(*last)) app.settings.last = *last;
    if (prefs) app.settings.prefs = json::compact(*prefs);
  }
  return savedReply(app);
}
