// /api/png: a picture made by the page, checked and saved in the output folder.
#include "host/json_read.h"
#include "output/base64_decode.h"
#include "output/file_names.h"
#include "output/output_dir.h"
#include "output/output_routes.h"
#include "output/saved_file.h"
#include "platform/platform.h"

namespace {

constexpr std::string_view kTooBig = "התמונה גדולה מדי";
constexpr std::string_view kNotPicture = "התמונה לא תקינה";

// A PNG file starts with one byte and the letters "PNG"; the rest of its signature is not checked.
bool looksLikePng(std::string_view bytes) { return bytes.size() >= 8 && bytes.substr(1, 3) == "PNG"; }

// Decodes the `data` field straight from the body's text: a picture of a hundred megabytes is
// not copied on its way to the decoder unless the page escaped characters in it.
std::optional<std::string> pictureOf(std::string_view rawData) {
  if (json::kindOf(rawData) == json::Kind::Null) return decodeBase64({});
  std::string_view inner = rawData.substr(1, rawData.size() - 2);
  if (inner.find('\\') == std::string_view::npos) return decodeBase64(inner);
  return decodeBase64(json::decodeString(rawData));
}

}  // namespace

Result<Reply> routePng(App&, const Request& request) {
  auto fields = json::readSmallObject(request.body);
  if (!fields) return Fail{std::string(kTooBig)};
  auto title = fields->text("title");
  auto rawData = fields->raw("data");
  if (!title) return Fail{std::string(kTooBig)};
  if (rawData && !(json::kindOf(*rawData) == json::Kind::String ||
                   json::kindOf(*rawData) == json::Kind::Null))
    return Fail{std::string(kTooBig)};

  auto picture = pictureOf(rawData.value_or("null"));
  if (!picture || !looksLikePng(*picture)) return Fail{std::string(kNotPicture)};

  std::filesystem::path folder = outputDir();
  if (!platform::makeDirs(folder))
    return Fail{"לא הצלחנו ליצור את התיקייה " + platform::textOf(folder)};
  std::filesystem::path target = uniquePath(folder, fileName(*title), ".png");
  if (target.empty() || !platform::writeFile(target, *picture)) return Fail{"לא הצלחנו לשמור את התמונה"};
  return savedFileReply(target);
}
