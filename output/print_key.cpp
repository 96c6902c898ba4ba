/*
 * Keeps one list of live keys, each with an optional job, under one mutex: a PrintKey adds its
 * entry when made and removes it when destroyed, and lookups scan the list.
 */
#include "output/print_key.h"

#include <mutex>
#include <vector>

#include "host/dispatch.h"
#include "host/token.h"

namespace {

struct LiveKey {
  std::string text;
  std::shared_ptr<const PrintJob> job;
};

std::mutex keysMu;
std::vector<LiveKey> liveKeys;

}  // namespace

PrintKey::PrintKey() : PrintKey(nullptr) {}

PrintKey::PrintKey(std::shared_ptr<const PrintJob> job) {
  auto key = newToken();
  // Without random bytes the key stays empty and is never listed.
  if (!key) return;
  text_ = *key;
  std::lock_guard lock(keysMu);
  liveKeys.push_back({text_, std::move(job)});
}

PrintKey::~PrintKey() {
  if (text_.empty()) return;
  std::lock_guard lock(keysMu);
  // The destructor skips this step when the text is empty, since no entry was added then.
  std::erase_if(liveKeys, [&](const LiveKey& live) { return live.text == text_; });
}

std::optional<std::shared_ptr<const PrintJob>> printKeyJob(std::string_view key) {
  std::lock_guard lock(keysMu);
  std::optional<std::shared_ptr<const PrintJob>> found;
  for (const auto& live : liveKeys)  // every key compared, in time that does not tell which matched
    if (sameToken(key, live.text)) found = live.job;
  return found;
}

bool isPrintKey(std::string_view key) { return printKeyJob(key).has_value(); }
