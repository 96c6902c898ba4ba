#pragma once
// Exchange files: a stored tree copied into the output folder to send to relatives, and a received
// file taken back as a new tree.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/result.h"

// Copies the stored tree `id` byte for byte into the output folder as "<title>.etz" under a free
// name, and returns the file's path.
Result<std::filesystem::path> exportTree(std::string_view id);

// A received file's text rewritten as a new tree: `id` and `modified` replaced, compact, the keys
// of every object sorted by byte (a key written twice keeps its later value), every other number
// in its shortest form as a double, strings in the host's form. Fails unless the text is one JSON
// object. The result still has to pass the checks of a save.
Result<std::string> importedText(std::string_view text, std::string_view id, std::int64_t modified);
