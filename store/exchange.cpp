#include "store/exchange.h"

#include <system_error>
#include <vector>

#include "host/json_read.h"
#include "host/json_write.h"
#include "host/large_text.h"
#include "output/file_names.h"
#include "output/output_dir.h"
#include "platform/platform.h"
#include "store/tree_id.h"
#include "store/tree_store.h"

namespace fs = std::filesystem;

Result<fs::path> exportTree(std::string_view id) {
  const Fail notFound{"העץ לא נמצא"};
  if (!isTreeId(id)) return notFound;
  auto bytes = platform::readFile(treePath(id));
  if (!bytes) return notFound;
  auto head = headOf(*bytes);
  std::string title = head ? head->title : "";  // a broken document still goes out, named by default

  fs::path folder = outputDir();
  if (!platform::makeDirs(folder)) return Fail{"לא הצלחנו ליצור את התיקייה " + platform::textOf(folder)};
  fs::path target = uniquePath(folder, fileName(title), ".etz");
  const Fail notSaved{"לא הצלחנו לשמור את הקובץ"};
  if (target.empty()) return notSaved;
  if (!platform::writeFile(target, *bytes)) {
    // A half-written exchange file would only fail later, on the relative's computer.
    std::error_code ec;
    fs::remove(target, ec);
    return notSaved;
  }
  return target;
}

Result<std::string> importedText(std::string_view text, std::string_view id, std::int64_t modified) {
  const Fail notATree{"הקובץ אינו עץ משפחה"};
  if (json::kindOf(text) != json::Kind::Object) return notATree;
  std::string idText = json::quoted(id);
  std::string modifiedText;
  json::appendInteger(modifiedText, modified);  // whole milliseconds: exact below 2^53
  const std::vector<json::Member> replace = {{"id", idText}, {"modified", modifiedText}};
  std::string out;
  // Room for some escapes written longer than they were read, so a large file is not copied again
  // halfway.
  reserveLarge(out, text.size() + text.size() / 8 + 64);
  if (!json::appendRewritten(out, text, /*sortKeys=*/true, replace)) return notATree;
  return out;
}
