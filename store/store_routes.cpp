#include "store/store_routes.h"

#include <mutex>
#include <optional>
#include <string_view>

#include "gedcom/gedcom_routes.h"
#include "gedcom/text_decode.h"
#include "host/app.h"
#include "host/json_read.h"
#include "host/json_write.h"
#include "output/saved_file.h"
#include "platform/platform.h"
#include "store/clock.h"
#include "store/deleted_trees.h"
#include "store/exchange.h"
#include "store/shared_people.h"
#include "store/tree_id.h"
#include "store/tree_store.h"

namespace {

// The `id` of a small request object; "" when the body cannot be read, so it fails the id rule.
std::string requestedId(const Request& request) {
  auto fields = json::readSmallObject(request.body);
  if (!fields) return "";
  auto id = fields->text("id");
  return id ? *id : "";
}

// The export's `format`: "" or "etz" for an exchange file, "gedcom" for other genealogy programs,
// "gdz" for them with the photos.
std::string requestedFormat(const Request& request) {
  auto fields = json::readSmallObject(request.body);
  if (!fields) return "";
  auto format = fields->text("format");
  return format ? *format : "";
}

// `{"last": true}` asks for the tree open last, so the page can ask for it together with the state
// rather than after reading the state's `last`.
bool asksForLast(const Request& request) {
  auto fields = json::readSmallObject(request.body);
  return fields && fields->raw("last") == std::optional<std::string_view>("true");
}

// The page's own text, byte for byte: no line feed added.
Reply treeReply(std::string bytes) {
  Reply reply;
  reply.contentType = "application/json";
  reply.body = std::move(bytes);
  return reply;
}

}  // namespace

Result<Reply> routeTrees(App&, const Request&) { return jsonReply(headsJson(listTrees())); }

Result<Reply> routeTree(App& app, const Request& request) {
  std::string id = requestedId(request);
  bool last = id.empty() && asksForLast(request);
  if (last) {
    std::lock_guard lock(app.mu);
    id = app.settings.last;
  }
  if (isTreeId(id)) {
    if (auto bytes = platform::readFile(treePath(id))) return treeReply(std::move(*bytes));
  }
  // The tree open last is asked for on every load, before the page knows whether a tree opens: no
  // tree to give is not a fault. The page asks again by id, and says why, when the state names one.
  if (last) return jsonReply("null");
  return Fail{"העץ לא נמצא"};
}

Result<Reply> routeNewId(App&, const Request&) {
  auto id = newID();
  if (!id) return id.error();
  return jsonReply(json::quoted(*id));
}

Result<Reply> routeSave(App&, const Request& request) {
  if (request.bodyCut) return Fail{"העץ גדול מדי. אפשר להקטין או להוריד תמונות."};
  auto head = saveTree(request.body);
  if (!head) return head.error();
  return jsonReply(headJson(*head));
}

Result<Reply> routeDelete(App&, const Request& request) {
  std::string id = requestedId(request);
  if (!isTreeId(id)) return Fail{"העץ לא נמצא"};
  auto deleted = deleteTree(id, storeNow());
  if (!deleted) return deleted.error();
  return jsonReply("true");
}

Result<Reply> routeExport(App&, const Request& request) {
  std::string format = requestedFormat(request);
  if (format != "" && format != "etz" && format != "gedcom" && format != "gdz") return Fail{"סוג הקובץ אינו מוכר"};
  auto written = format == "gedcom" || format == "gdz" ? gedcom::exportGedcom(requestedId(request), format == "gdz")
                                                       : exportTree(requestedId(request));
  if (!written) return written.error();
  return savedFileReply(*written);
}

Result<Reply> routeImport(App&, const Request& request) {
  if (request.bodyCut) return Fail{"הקובץ גדול מדי"};
  auto id = newID();
  if (!id) return id.error();
  // A GEDCOM file is known by its header line; anything else is an exchange file.
  if (gedcom::looksLikeGedcom(request.body)) return gedcom::importGedcomReply(request, *id, storeNow());
  auto text = importedText(request.body, *id, storeNow());
  if (!text) return text.error();
  auto head = saveTree(*text);
  if (!head) return head.error();
  return jsonReply(headJson(*head));
}

Result<Reply> routeShared(App&, const Request& request) {
  if (request.bodyCut) return Fail{"הקובץ גדול מדי"};
  auto ids = readPersonIds(request.body);
  if (!ids) return ids.error();
  return jsonReply(sharedJson(treesSharing(*ids)));
}
