#pragma once
// The app window: the editor page in the browser's app mode, or the default browser.
#include <filesystem>
#include <string>
#include <vector>

inline constexpr char kAppAddress[] = "http://127.0.0.1:47827/";

// The data folder: the local application-data folder followed by Zorvandel.
std::filesystem::path dataDir();
// The installed browser that shows the app window and prints PDFs; empty when there is none.
std::filesystem::path edgePath();
// The arguments that open `address` as an app window with the program's own profile.
std::vector<std::string> appWindowArgs(const std::string& address);
// Opens the app window on `address`. Never fails and never waits.
void openApp(const std::string& address);
// Opens a file, folder or web address with its default handler. Never fails and never waits.
void openPath(const std::string& target);
