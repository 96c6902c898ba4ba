#pragma once
// The settings kept across runs, and the settings file that holds them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/result.h"

struct Settings {
  bool accepted = false;             // the terms of use were accepted on first run
  std::string last;                  // the tree open last; "" for the start screen
  std::optional<std::string> prefs;  // the page's preferences as raw compact JSON, or none
};

// How deeply the stored prefs may nest, the prefs value itself counting as one level. The page's own
// prefs have two; the file indents every level, so an unbounded depth makes a huge file from a
// small request.
constexpr int kPrefsDepthLimit = 8;
// The deepest nesting of objects and lists in valid raw JSON text; 0 for a plain value.
int nestingDepth(std::string_view raw);

std::filesystem::path settingsPath();
// The settings from the file; the defaults when it is missing or unreadable. Never fails.
Settings loadSettings();
// Writes the settings file in place.
Status saveSettings(const Settings& settings);
// The file's text: two-space indentation, `last` and `prefs` left out when empty, no final line feed.
std::string settingsText(const Settings& settings);
// Reads a settings file's text leniently: invalid JSON gives the defaults, a wrong-typed key or prefs
// nested deeper than the limit is skipped.
Settings settingsFromText(std::string_view text);
