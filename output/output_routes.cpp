#include "output/output_routes.h"

#include "host/app_window.h"
#include "host/json_read.h"
#include "output/open_target.h"
#include "output/output_dir.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

// Opens the output folder, or a file directly in it, named by the body's optional "path" text.
Result<Reply> routeOpen(App&, const Request& request) {
  std::string requested;
  // A body that is not an object, or has no text "path", leaves the request empty, which opens the
  // folder itself.
  if (auto fields = json::readSmallObject(request.body))
    if (auto path = fields->text("path")) requested = *path;
  fs::path folder = outputDir();
  auto target = openTarget(requested, folder);
  // A forbidden path fails before any folder is made.
  if (!target) return target.error();
  (void)platform::makeDirs(folder);  // so the folder opens even before the first file is written
  openPath(platform::textOf(*target));
  return jsonReply("true");
}
