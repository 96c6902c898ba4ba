// /api/png: a picture made by the page, checked and saved in the output folder.
#include <fstream>
#include <system_error>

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

// Checks the whole text before anything is written, keeping only the first bytes of the picture.
bool isPngBase64(std::string_view base64) {
  std::string head;
  bool decoded = decodeBase64(base64, [&](std::string_view piece) {
    if (head.size() < 8) head.append(piece.substr(0, 8 - head.size()));
    return true;
  });
  return decoded && looksLikePng(head);
}

// Decodes straight into the file, a piece at a time: the picture is never held whole a second time.
bool savePicture(std::string_view base64, const std::filesystem::path& target) {
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  bool written = decodeBase64(base64, [&](std::string_view piece) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    return out.good();
  });
  out.close();
  return written && !out.fail();
}

}  // namespace

Result<Reply> routePng(App&, const Request& request) {
  auto fields = json::readSmallObject(request.body);
  if (!fields) return Fail{std::string(kTooBig)};
  auto title = fields->text("title");
  if (!title) return Fail{std::string(kTooBig)};

  // The data is read straight from the body's text, unless the page escaped characters in it.
  std::string unescaped;
  std::string_view base64;
  if (auto raw = fields->raw("data"); raw && json::kindOf(*raw) != json::Kind::Null) {
    if (json::kindOf(*raw) != json::Kind::String) return Fail{std::string(kTooBig)};
    base64 = raw->substr(1, raw->size() - 2);
    if (base64.find('\\') != std::string_view::npos) base64 = unescaped = json::decodeString(*raw);
  }
  if (!isPngBase64(base64)) return Fail{std::string(kNotPicture)};

  std::filesystem::path folder = outputDir();
  if (!platform::makeDirs(folder))
    return Fail{"לא הצלחנו ליצור את התיקייה " + platform::textOf(folder)};
  std::filesystem::path target = uniquePath(folder, fileName(*title), ".png");
  if (target.empty()) return Fail{"לא הצלחנו לשמור את התמונה"};
  if (!savePicture(base64, target)) {
    std::error_code ec;
    std::filesystem::remove(target, ec);  // half a picture would only puzzle the user
    return Fail{"לא הצלחנו לשמור את התמונה"};
  }
  return savedFileReply(target);
}
