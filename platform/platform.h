#pragma once
// Everything the host needs from the operating system, behind one header.
// Paths are UTF-8 text inside the program; each implementation converts at its own calls.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"

namespace platform {

namespace fs = std::filesystem;

// UTF-8 text <-> filesystem path, without the narrow code page on Windows.
fs::path pathOf(std::string_view utf8);
std::string textOf(const fs::path& path);

// The roaming configuration folder (settings); the system temporary folder when unknown.
fs::path configDir();
// The local application-data folder (data folder, trees); the system temporary folder when unknown.
fs::path localDataDir();
// The user's Documents folder.
fs::path documentsDir();

// The Chromium-family browser that shows the app window and prints PDFs; empty when none is installed.
fs::path browserPath();

// Whether a listening socket may take an address whose old connections are still closing. True on
// POSIX; on Windows the same option would let a second server share the port.
bool reuseAddressIsSafe();

// True when the host runs with administrator rights (root), where browsers refuse their sandbox.
bool runningAsAdmin();

// Opens a file, folder or web address with its default handler. Never fails and never waits.
void openWithDefault(const std::string& target);

// A started program. Destroying the handle neither waits for nor kills the program.
class Process {
 public:
  virtual ~Process() = default;
  // Waits up to `limit` for the program to end; true when it ended.
  virtual bool waitFor(std::chrono::milliseconds limit) = 0;
  virtual void kill() = 0;
};

struct StartOptions {
  bool hidden = false;  // no window, output discarded
  bool detached = false; // the program lives on after the host ends
};

// Starts `program` with `args` (each passed as one argument, quoted as the system needs).
Result<std::unique_ptr<Process>> startProcess(const fs::path& program,
                                              const std::vector<std::string>& args,
                                              StartOptions options);

// Bytes from the system's cryptographic random source.
Result<std::string> randomBytes(std::size_t count);

struct LocalDate {
  int year, month, day;
};
// Today's date in the computer's local time zone.
LocalDate localToday();

// Asks the system to map [data, data + size) to memory now, in large pages where it can, instead of
// one small page at each first touch: in a virtual machine each such fault costs tens of
// microseconds, so a 40 MB buffer filled page by page spent 200 ms on them alone. Advice only: the
// memory works the same either way.
void mapMemoryNow(void* data, std::size_t size);

// Reads a whole file.
Result<std::string> readFile(const fs::path& path);
// Makes an empty file at `path` (mode 0644) unless a file, folder or link of any kind already has
// that name, in one step, so that two writers can never both take one name. True when this call
// made it, false when the name was taken, a failure for anything else.
Result<bool> createNewFile(const fs::path& path);
// Writes `bytes` in place (created if missing, mode 0644).
Status writeFile(const fs::path& path, std::string_view bytes);
// Writes `bytes` to `temp`, flushes it to disk, renames it over `target` and flushes the folder,
// so a crash at any point leaves either the old file or the whole new one.
Status replaceFile(const fs::path& temp, const fs::path& target, std::string_view bytes);
// Makes a folder and its missing parents (mode 0755).
Status makeDirs(const fs::path& path);
// Gives the file `from` a second name `to` (a hard link) on the same volume and makes the new name
// durable. Fails when `to` exists or the volume has no hard links. Keeping an old tree this way
// costs no copy: the name holds the old bytes once a save renames a new file over `from`.
Status linkFile(const fs::path& from, const fs::path& to);
// Moves a file to a free name on the same volume in one step and makes the move durable, so the file
// is always whole under one of its two names. The caller makes sure `to` is free.
Status moveFile(const fs::path& from, const fs::path& to);

}  // namespace platform
