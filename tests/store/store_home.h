#pragma once
// A throw-away home folder for store and output tests, with verbs for posting to a route and
// looking at what reached the disk. The platform layer finds the data folder under
// HOME/.local/share and Documents under HOME (or where user-dirs.dirs says).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/app.h"
#include "host/http.h"
#include "tests/support/temp_home.h"

class StoreHome : public TempHome {
 public:
  std::filesystem::path trees() const { return path() / ".local/share/Zorvandel/trees"; }
  std::filesystem::path output() const { return outputFolder(); }

  // A reply for both outcomes: a failure becomes the guard's 400 with its text.
  template <class Handler>
  Reply post(Handler handler, std::string body, bool cut = false) {
    Request request;
    request.method = "POST";
    request.body = std::move(body);
    request.bodyCut = cut;
    auto result = handler(app_, request);
    return result ? *result : failReply(result.error());
  }

  static void write(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  static std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // Names in a folder, sorted; empty when the folder is missing.
  static std::vector<std::string> names(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  App app_;
};
