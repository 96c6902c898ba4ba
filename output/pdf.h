#pragma once
// A PDF of a page, printed by a headless browser over the host's own print page.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/result.h"

// How long a browser run may take before it is killed.
inline constexpr std::chrono::milliseconds kPdfTimeLimit{60000};
// A smaller result is not a real PDF (a browser that failed to render still leaves a stub file).
inline constexpr std::uintmax_t kMinPdfBytes = 1000;

// The browser's profile folder for PDF runs, apart from the app window's.
std::filesystem::path pdfProfileDir();

// The browser's command line for printing `address` into `partFile`.
std::vector<std::string> pdfArguments(const std::string& address, const std::filesystem::path& partFile);

// Prints `address` to `target` through a headless browser. The browser writes target + ".part",
// which takes the target's name only when the browser has ended and left at least kMinPdfBytes.
// A run that outlives `limit` is killed and its ".part" file left behind. The failure's text is
// for diagnosis; the route shows its own sentence.
Status makePDF(const std::string& address, const std::filesystem::path& target,
               std::chrono::milliseconds limit = kPdfTimeLimit);
