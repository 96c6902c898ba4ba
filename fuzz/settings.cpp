// The settings file as found on disk: read leniently, written back, and read again the same.
#include "fuzz/check.h"
#include "host/json_read.h"
#include "host/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  Settings read = settingsFromText(bytesOf(data, size));
  std::string text = settingsText(read);
  CHECK(json::checkDocument(text).ok());
  Settings again = settingsFromText(text);
  CHECK(again.accepted == read.accepted);
  CHECK(again.prefs == read.prefs);
  CHECK(settingsText(again) == text);
  return 0;
}
