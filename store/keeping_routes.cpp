#include "store/keeping_routes.h"

#include <optional>
#include <string>

#include "host/json_read.h"
#include "store/clock.h"
#include "store/deleted_trees.h"
#include "store/tree_head.h"
#include "store/tree_id.h"
#include "store/tree_versions.h"

namespace {

// What a request names: a tree id, checked by the caller before any path is made of it, and the
// time that tells one deleted tree or one version from another.
struct Named {
  std::string id;
  std::optional<std::int64_t> time;  // none when absent, null or not a whole number
};

Named namedIn(const Request& request, std::string_view timeKey) {
  auto fields = json::readSmallObject(request.body);
  if (!fields) return {};
  Named named;
  if (auto id = fields->text("id")) named.id = *id;
  auto raw = fields->raw(timeKey);
  if (raw && json::kindOf(*raw) == json::Kind::Number)
    if (auto time = fields->integer(timeKey)) named.time = *time;
  return named;
}

Reply documentReply(std::string bytes) {
  // The stored text, byte for byte, as /api/tree sends it.
  Reply reply;
  reply.contentType = "application/json";
  reply.body = std::move(bytes);
  return reply;
}

const Fail kNoTree{"העץ לא נמצא"};
const Fail kNoVersion{"הגרסה לא נמצאה"};

}  // namespace

Result<Reply> routeDeletedTrees(App&, const Request&) { return jsonReply(deletedJson(listDeleted(storeNow()))); }

Result<Reply> routeRestoreTree(App&, const Request& request) {
  Named named = namedIn(request, "deleted");
  if (!isTreeId(named.id)) return kNoTree;
  auto head = restoreDeleted(named.id, named.time);
  if (!head) return head.error();
  return jsonReply(headJson(*head));
}

Result<Reply> routePurgeTree(App&, const Request& request) {
  Named named = namedIn(request, "deleted");
  if (!isTreeId(named.id) || !named.time) return kNoTree;  // never a guess at what goes for good
  auto purged = purgeDeleted(named.id, *named.time);
  if (!purged) return purged.error();
  return jsonReply("true");
}

Result<Reply> routeVersions(App&, const Request& request) {
  Named named = namedIn(request, "time");
  if (!isTreeId(named.id)) return kNoTree;
  return jsonReply(versionsJson(listVersions(named.id)));
}

Result<Reply> routeVersion(App&, const Request& request) {
  Named named = namedIn(request, "time");
  if (!isTreeId(named.id) || !named.time) return kNoVersion;
  auto bytes = readVersion(named.id, *named.time);
  if (!bytes) return bytes.error();
  return documentReply(std::move(*bytes));
}

Result<Reply> routeRestoreVersion(App&, const Request& request) {
  Named named = namedIn(request, "time");
  if (!isTreeId(named.id) || !named.time) return kNoVersion;
  auto bytes = restoreVersion(named.id, *named.time, storeNow());
  if (!bytes) return bytes.error();
  return documentReply(std::move(*bytes));
}
