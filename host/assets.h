#pragma once
// The page assets compiled into the program.
#include <string_view>
#include <vector>

struct Asset {
  std::string_view name;   // file name under web/
  std::string_view bytes;
};

const std::vector<Asset>& embeddedAssets();
// The asset named `name`; empty when there is none.
std::string_view asset(std::string_view name);
