#pragma once
// The reply of every route that writes a file into the output folder.
#include <filesystem>
#include <string_view>

#include "host/http.h"

// JSON reply {"name": file name, "path": full path}.
Reply savedFileReply(const std::filesystem::path& written);

// Writes `bytes` into the output folder as a new file named after `name` (see uniquePath) and
// returns its path. Nothing half-written stays behind: on failure the file is removed and
// `notSaved` is the failure, or the folder's own failure when it cannot be made.
Result<std::filesystem::path> saveOutput(std::string_view name, std::string_view extension, std::string_view bytes,
                                         const Fail& notSaved);
