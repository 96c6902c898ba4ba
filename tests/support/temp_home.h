#pragma once
// A throw-away home folder for tests that write into the output or data folders.
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

class TempHome {
 public:
  TempHome() {
    char pattern[] = "/tmp/zv-home-XXXXXX";
    home_ = mkdtemp(pattern);
    set("HOME", home_.string());
    set("XDG_CONFIG_HOME", std::nullopt);
    set("XDG_DATA_HOME", std::nullopt);
  }
  ~TempHome() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& path() const { return home_; }
  std::filesystem::path outputFolder() const { return home_ / "Documents" / "עצי משפחה"; }

  // Sets (or, with nothing, unsets) an environment variable until the home goes away.
  void set(const std::string& name, std::optional<std::string> value) {
    if (!saved_.count(name)) {
      const char* old = getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }

 private:
  std::filesystem::path home_;
  std::map<std::string, std::optional<std::string>> saved_;
};
