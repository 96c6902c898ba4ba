#pragma once
// Keys that open the print page for one PDF run only. The browser's command line can be read by
// other users of the computer, so it carries such a key, never the access token, which opens
// every route of the host.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "output/print_job.h"

class PrintKey {
 public:
  PrintKey();   // a fresh random key, good from now on; empty when no random bytes could be had
  // The same for the run of one job, which the print page shows to this key whatever job the
  // page posts meanwhile: two runs at once each print their own drawing.
  explicit PrintKey(std::shared_ptr<const PrintJob> job);
  ~PrintKey();  // no longer good
  PrintKey(const PrintKey&) = delete;
  PrintKey& operator=(const PrintKey&) = delete;

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// For the key of a PDF run still going on, the job of that run (null for a key made without
// one: the latest job stands); nothing for any other text.
std::optional<std::shared_ptr<const PrintJob>> printKeyJob(std::string_view key);

// True when `key` is the key of a PDF run still going on.
bool isPrintKey(std::string_view key);
