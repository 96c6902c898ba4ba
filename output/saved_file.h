#pragma once
// The reply of every route that writes a file into the output folder.
#include <filesystem>

#include "host/http.h"

// JSON reply {"name": file name, "path": full path}.
Reply savedFileReply(const std::filesystem::path& written);
