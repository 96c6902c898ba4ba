// Request targets and headers from anyone on the machine: path cleaning, admission to a route,
// and the paths /api/open may be asked to open.
#include <vector>

#include "fuzz/check.h"
#include "host/app.h"
#include "host/dispatch.h"
#include "host/routes.h"
#include "output/open_target.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  std::string_view text = bytesOf(data, size);
  std::string clean = cleanPath(text);
  CHECK(clean.starts_with("/"));
  CHECK(cleanPath(clean) == clean);
  CHECK(clean.find("//") == std::string::npos);
  CHECK(clean.find("/./") == std::string::npos && clean.find("/../") == std::string::npos);

  // The input split into method, target, host and token at its first three line feeds.
  std::vector<std::string> parts(4);
  std::size_t part = 0;
  for (char c : text) {
    if (c == '\n' && part < 3) ++part;
    else parts[part] += c;
  }
  static App app;
  static const std::vector<Route> table = [] {
    app.token = std::string(48, 'a');
    return routeTable(app);
  }();
  Admission admission = admit(app, table, RequestHead{parts[0], parts[1], parts[2], parts[3]});
  if (!admission.refusal) {
    CHECK(admission.route != nullptr);
    CHECK(cleanPath(admission.request.path) == admission.request.path);
  }

  const std::filesystem::path folder = "/home/u/Documents/out";
  if (auto target = openTarget(text, folder))
    CHECK(*target == folder || target->parent_path() == folder);
  return 0;
}
