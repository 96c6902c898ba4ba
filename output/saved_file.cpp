/*
 * Stores generated bytes as a new file in the output folder and builds the JSON reply that names
 * it. saveOutput makes the folder, takes a free name from uniquePath, writes the bytes, and
 * removes a partly written file when writing fails.
 */
#include "output/saved_file.h"

#include <system_error>

#include "host/json_write.h"
#include "output/file_names.h"
#include "output/output_dir.h"
#include "platform/platform.h"

Reply savedFileReply(const std::filesystem::path& written) {
  return jsonReply(json::ObjectWriter()
                       .text("name", platform::textOf(written.filename()))
                       .text("path", platform::textOf(written))
                       .done());
}

Result<std::filesystem::path> saveOutput(std::string_view name, std::string_view extension, std::string_view bytes,
                                         const Fail& notSaved) {
  std::filesystem::path folder = outputDir();
  if (!platform::makeDirs(folder)) return Fail{"לא הצלחנו ליצור את התיקייה " + platform::textOf(folder)};
  std::filesystem::path target = uniquePath(folder, name, extension);
  if (target.empty()) return notSaved;
  if (!platform::writeFile(target, bytes)) {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing; notSaved is returned whether
    // or not the removal worked.
    std::filesystem::remove(target, ec);
    return notSaved;
  }
  return target;
}
