#include "output/open_target.h"

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// Lexical only, nothing is looked up on disk: separators merged (and made the system's own),
// "." and ".." resolved, a trailing separator removed.
fs::path cleaned(const fs::path& path) {
  fs::path out = path.lexically_normal();
  if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
  return out;
}

}  // namespace

Result<fs::path> openTarget(std::string_view requested, const fs::path& folder) {
  fs::path home = cleaned(folder);
  if (requested.empty()) return home;
  fs::path target = cleaned(platform::pathOf(requested));
  // Exact texts, letter case included: the page only sends paths that a saved-file reply gave it.
  if (target.native() == home.native() || target.parent_path().native() == home.native())
    return target;
  return Fail{"forbidden"};
}
