#include "host/settings.h"

#include <algorithm>

#include "host/json_read.h"
#include "host/json_write.h"
#include "platform/platform.h"

int nestingDepth(std::string_view raw) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (inString) {
      if (c == '\\') ++i;  // the escaped character cannot end the string
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

std::filesystem::path settingsPath() {
  return platform::configDir() / "Zorvandel" / "settings.json";
}

std::string settingsText(const Settings& settings) {
  std::string text = "{\n  \"accepted\": ";
  text += settings.accepted ? "true" : "false";
  if (!settings.last.empty()) {
    text += ",\n  \"last\": ";
    json::appendString(text, settings.last);
  }
  if (settings.prefs) {
    text += ",\n  \"prefs\": ";
    text += json::indented(*settings.prefs, "  ", 1);
  }
  text += "\n}";
  return text;
}

Settings settingsFromText(std::string_view text) {
  Settings settings;
  auto fields = json::readDocumentObject(text);
  if (!fields) return settings;
  // Each key on its own: one of the wrong type is skipped and the others are still taken.
  if (auto accepted = fields->raw("accepted"); accepted && json::kindOf(*accepted) == json::Kind::Boolean)
    settings.accepted = accepted->find("true") != std::string_view::npos;
  if (auto last = fields->text("last")) settings.last = *last;
  if (auto prefs = fields->raw("prefs"); prefs && nestingDepth(*prefs) <= kPrefsDepthLimit)
    settings.prefs = json::compact(*prefs);
  return settings;
}

Settings loadSettings() {
  auto text = platform::readFile(settingsPath());
  if (!text) return {};
  return settingsFromText(*text);
}

Status saveSettings(const Settings& settings) {
  auto path = settingsPath();
  (void)platform::makeDirs(path.parent_path());  // a failure shows in the write below
  // Written beside and renamed over: a crash or a reader in the middle of a save meets the old
  // settings or the new, never a cut file. Saves are made one at a time, so one spare name serves.
  std::filesystem::path temp = path;
  temp += ".tmp";
  return platform::replaceFile(temp, path, settingsText(settings));
}
