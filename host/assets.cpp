/*
 * Finds a compiled-in page asset by exact name; the first match wins.
 */
#include "host/assets.h"

std::string_view asset(std::string_view name) {
  for (const auto& item : embeddedAssets())
    if (item.name == name) return item.bytes;
  return {};
}
