#pragma once
// What /api/open may start: the output folder itself or a file directly in it.
#include <filesystem>
#include <string_view>

#include "host/result.h"

// The path to open for `requested`: the output folder when it is empty, else `requested` cleaned
// lexically, when that is the folder itself or names something directly in it. Anything else,
// a sub-folder's file included, fails with "forbidden".
Result<std::filesystem::path> openTarget(std::string_view requested, const std::filesystem::path& folder);
