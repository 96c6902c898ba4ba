#pragma once
// A throw-away home folder for store and output tests, with verbs for posting to a route and
// looking at what reached the disk. The platform layer finds the data folder under
// HOME/.local/share and Documents under HOME (or where user-dirs.dirs says).
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/app.h"
#include "host/http.h"

class StoreHome {
 public:
  StoreHome() {
    char pattern[] = "/tmp/zv-store-XXXXXX";
    home_ = mkdtemp(pattern);
    set("HOME", home_.string());
    set("XDG_CONFIG_HOME", std::nullopt);
    set("XDG_DATA_HOME", std::nullopt);
  }
  ~StoreHome() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }
  StoreHome(const StoreHome&) = delete;
  StoreHome& operator=(const StoreHome&) = delete;

  const std::filesystem::path& path() const { return home_; }
  std::filesystem::path trees() const { return home_ / ".local/share/Zorvandel/trees"; }
  std::filesystem::path output() const { return home_ / "Documents" / "עצי משפחה"; }

  // Sets (or, with nothing, unsets) an environment variable until the home goes away.
  void set(const std::string& name, std::optional<std::string> value) {
    if (!saved_.count(name)) {
      const char* old = getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }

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
  std::filesystem::path home_;
  std::map<std::string, std::optional<std::string>> saved_;
  App app_;
};
