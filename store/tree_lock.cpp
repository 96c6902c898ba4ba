#include "store/tree_lock.h"

#include <map>

namespace {

// The locks of the trees being saved right now; an entry lives while someone holds or waits for it.
std::mutex tableMu;
std::map<std::string, std::weak_ptr<std::mutex>, std::less<>> table;

}  // namespace

TreeLock::TreeLock(std::string_view id) : id_(id) {
  {
    std::lock_guard lock(tableMu);
    auto& entry = table[id_];
    mu_ = entry.lock();
    if (!mu_) {
      mu_ = std::make_shared<std::mutex>();
      entry = mu_;
    }
  }
  mu_->lock();
}

TreeLock::~TreeLock() {
  mu_->unlock();
  std::lock_guard lock(tableMu);
  mu_.reset();
  auto found = table.find(id_);
  if (found != table.end() && found->second.expired()) table.erase(found);
}
