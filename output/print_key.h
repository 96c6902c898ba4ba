#pragma once
// Keys that open the print page for one PDF run only. The browser's command line can be read by
// other users of the computer, so it carries such a key, never the access token, which opens
// every route of the host.
#include <string>
#include <string_view>

class PrintKey {
 public:
  PrintKey();   // a fresh random key, good from now on; empty when no random bytes could be had
  ~PrintKey();  // no longer good
  PrintKey(const PrintKey&) = delete;
  PrintKey& operator=(const PrintKey&) = delete;

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// True when `key` is the key of a PDF run still going on.
bool isPrintKey(std::string_view key);
