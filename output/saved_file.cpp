#include "output/saved_file.h"

#include "host/json_write.h"
#include "platform/platform.h"

Reply savedFileReply(const std::filesystem::path& written) {
  return jsonReply(json::ObjectWriter()
                       .text("name", platform::textOf(written.filename()))
                       .text("path", platform::textOf(written))
                       .done());
}
