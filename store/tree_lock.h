#pragma once
// One lock per tree id, held around a save's write and rename: two saves of one tree that arrive
// together would otherwise write the same temporary file at once and rename it in either order.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class TreeLock {
 public:
  explicit TreeLock(std::string_view id);
  ~TreeLock();
  TreeLock(const TreeLock&) = delete;
  TreeLock& operator=(const TreeLock&) = delete;

 private:
  std::string id_;
  std::shared_ptr<std::mutex> mu_;
};
