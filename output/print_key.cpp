#include "output/print_key.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "host/dispatch.h"
#include "host/token.h"

namespace {

std::mutex keysMu;
std::vector<std::string> liveKeys;

}  // namespace

PrintKey::PrintKey() {
  auto key = newToken();
  if (!key) return;
  text_ = *key;
  std::lock_guard lock(keysMu);
  liveKeys.push_back(text_);
}

PrintKey::~PrintKey() {
  if (text_.empty()) return;
  std::lock_guard lock(keysMu);
  liveKeys.erase(std::find(liveKeys.begin(), liveKeys.end(), text_));
}

bool isPrintKey(std::string_view key) {
  std::lock_guard lock(keysMu);
  bool found = false;
  for (const auto& live : liveKeys) found = sameToken(key, live) || found;
  return found;
}
