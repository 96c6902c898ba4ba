// The operating-system layer on Linux and other POSIX systems.
#include "platform/platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace platform {
namespace {

// Unset and empty variables both come back as empty text, so callers treat them alike.
std::string envText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string systemMessage(const std::string& what, const fs::path& path, int code) {
  return what + " " + path.string() + ": " + std::strerror(code);
}

// The first executable named `name` in a folder of PATH.
fs::path findOnPath(const std::string& name) {
  std::stringstream dirs(envText("PATH"));
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty entry is skipped, so no search ever falls back to the current folder through one.
    if (dir.empty()) continue;
    fs::path candidate = fs::path(dir) / name;
    // access with X_OK also succeeds on a searchable folder, hence the separate folder check.
    if (::access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate)) return candidate;
  }
  return {};
}

// The variable wins when set and non-empty, then HOME plus `underHome`, then the temporary folder:
// with XDG_CONFIG_HOME unset and HOME=/home/u, configDir gives /home/u/.config.
fs::path homeOr(const char* variable, const char* underHome) {
  std::string set = envText(variable);
  if (!set.empty()) return set;
  std::string home = envText("HOME");
  if (!home.empty()) return fs::path(home) / underHome;
  return fs::temp_directory_path();
}

// Reads XDG_DOCUMENTS_DIR="..." from user-dirs.dirs, with $HOME expanded.
std::string documentsFromUserDirs(const fs::path& file, const std::string& home) {
  std::ifstream in(file);
  std::string line;
  std::string found;
  while (std::getline(in, line)) {
    auto start = line.find_first_not_of(" \t");
    // 18 is the length of "XDG_DOCUMENTS_DIR="; leading spaces and tabs are allowed, and a shorter
    // line simply fails the compare.
    if (start == std::string::npos || line.compare(start, 18, "XDG_DOCUMENTS_DIR=") != 0) continue;
    std::string value = line.substr(start + 18);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // Only a leading $HOME is expanded: "$HOME/Docs" with home /home/u becomes /home/u/Docs.
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    found = value;  // the last line wins, as in a shell
  }
  return found;
}

Status errnoFail(const std::string& what, const fs::path& path) {
  // errno is read here, so callers must call this straight after the failing system call, before
  // anything else can change it.
  return Fail{systemMessage(what, path, errno)};
}

// A new or moved name lives in its folder; flushing the folder makes the name durable.
void syncFolderOf(const fs::path& file) {
  // Flushing is best effort: a folder that cannot be opened, or a failed fsync, is not reported.
  int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

Status writeAll(int fd, std::string_view bytes, const fs::path& path) {
  while (!bytes.empty()) {
    // write may take fewer bytes than asked; the loop goes on with the rest, and an interrupted
    // call is simply retried.
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errnoFail("write", path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Every descriptor above the standard three is closed when the child runs its program.
void markAllCloseOnExec() {
#ifdef CLOSE_RANGE_CLOEXEC
  // close_range marks every descriptor in one call where the kernel has it; otherwise each one up
  // to the open-file limit is marked, or up to 1024 when sysconf gives no limit.
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  long highest = ::sysconf(_SC_OPEN_MAX);
  for (long fd = 3; fd < (highest > 0 ? highest : 1024); ++fd) ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
}

class PosixProcess : public Process {
 public:
  explicit PosixProcess(pid_t pid) : pid_(pid) {}

  // Polls waitpid without blocking every 20 ms until the deadline; a zero limit checks once. An
  // ended program is remembered, so later calls return at once.
  bool waitFor(std::chrono::milliseconds limit) override {
    if (ended_) return true;
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      pid_t got = ::waitpid(pid_, &status, WNOHANG);
      // A failure other than an interrupt, such as no child left because the background reaper of
      // a detached start took it, also counts as ended.
      if (got == pid_ || (got < 0 && errno != EINTR)) {
        ended_ = true;
        return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  void kill() override {
    if (ended_) return;
    // The browser starts helpers of its own; its process group goes with it.
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    // Waiting reaps the killed child so it leaves no zombie; it gives up after five seconds.
    waitFor(std::chrono::seconds(5));
  }

 private:
  pid_t pid_;
  bool ended_ = false;
};

}  // namespace

fs::path pathOf(std::string_view utf8) { return fs::path(std::string(utf8)); }
std::string textOf(const fs::path& path) { return path.string(); }

fs::path configDir() { return homeOr("XDG_CONFIG_HOME", ".config"); }
fs::path localDataDir() { return homeOr("XDG_DATA_HOME", ".local/share"); }

fs::path documentsDir() {
  std::string home = envText("HOME");
  std::string fromFile = documentsFromUserDirs(configDir() / "user-dirs.dirs", home);
  if (!fromFile.empty()) return fromFile;
  if (!home.empty()) return fs::path(home) / "Documents";
  return fs::temp_directory_path();
}

fs::path browserPath() {
  for (const char* name : {"microsoft-edge", "microsoft-edge-stable", "google-chrome",
                           "google-chrome-stable", "chromium", "chromium-browser"}) {
    fs::path found = findOnPath(name);
    if (!found.empty()) return found;
  }
  return {};
}

bool reuseAddressIsSafe() { return true; }

bool runningAsAdmin() { return ::geteuid() == 0; }

void openWithDefault(const std::string& target) {
#ifdef __APPLE__
  fs::path opener = findOnPath("open");
#else
  fs::path opener = findOnPath("xdg-open");
#endif
  if (opener.empty()) return;
  auto started = startProcess(opener, {target}, StartOptions{.hidden = true, .detached = true});
  (void)started;  // opening is best effort, like double-clicking
}

Result<std::unique_ptr<Process>> startProcess(const fs::path& program,
                                              const std::vector<std::string>& args,
                                              StartOptions options) {
  // execve does not search PATH, so `program` must be a path, as findOnPath returns; argv[0] is
  // that path.
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  // The pointers point into argv's own strings, which live until execve in this same frame.
  for (auto& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  // A pipe closed on exec tells the parent whether exec worked.
  int report[2];
  // With close-on-exec on both ends, a successful exec closes the child's write end, while a
  // failed one leaves it open for the child to send its errno.
  if (::pipe2(report, O_CLOEXEC) != 0) return Fail{std::strerror(errno)};
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return Fail{std::strerror(errno)};
  }
  if (pid == 0) {
    // The program must not inherit the host's sockets: a browser left running would keep the port
    // and every later start would take it for a running instance.
    markAllCloseOnExec();
    ::setpgid(0, 0);  // its own group, so that a kill reaches its helpers too
    if (options.detached) ::setsid();
    if (options.hidden) {
      int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
      }
    }
    ::execve(pointers[0], pointers.data(), environ);
    // Only async-signal-safe calls follow the fork; exit code 127 is what a shell uses for a
    // program it cannot run.
    int code = errno;
    (void)!::write(report[1], &code, sizeof code);
    ::_exit(127);
  }
  ::close(report[1]);
  // With the parent's own write end closed, read returns 0 once the child's copy closes on a
  // successful exec, and the child's errno when exec failed.
  int code = 0;
  ssize_t n;
  do n = ::read(report[0], &code, sizeof code);
  while (n < 0 && errno == EINTR);
  ::close(report[0]);
  // The failed child exits at once with 127; waiting here reaps it before the failure is returned.
  if (n > 0) {
    ::waitpid(pid, nullptr, 0);
    return Fail{systemMessage("start", program, code)};
  }
  auto process = std::make_unique<PosixProcess>(pid);
  if (options.detached) {
    // Nobody waits for a detached program; reap it in the background so it leaves no zombie.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  }
  return std::unique_ptr<Process>(std::move(process));
}

Result<std::string> randomBytes(std::size_t count) {
  // A count of 0 returns empty text without reading; short reads continue, and end of file counts
  // as failure.
  std::string bytes(count, '\0');
  std::size_t got = 0;
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail{std::strerror(errno)};
  while (got < count) {
    ssize_t n = ::read(fd, bytes.data() + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return Fail{"random source failed"};
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return bytes;
}

LocalDate localToday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, so both are shifted to calendar numbering.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void mapMemoryNow(void* data, std::size_t size) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  // Only whole pages inside the range are advised: with 4096-byte pages, start 5000 and size
  // 10000, from is 8192 and to is 12288, so a single page; a range holding no whole page returns
  // without advice.
  std::uintptr_t from = (start + page - 1) / page * page;  // whole pages inside the range only
  std::uintptr_t to = (start + size) / page * page;
  if (to <= from) return;
  void* pages = reinterpret_cast<void*>(from);
#ifdef MADV_HUGEPAGE
  ::madvise(pages, to - from, MADV_HUGEPAGE);  // refused where large pages are off: small ones then
#endif
#ifdef MADV_POPULATE_WRITE
  ::madvise(pages, to - from, MADV_POPULATE_WRITE);  // refused before Linux 5.14: faults as before
#endif
}

Result<std::string> readFile(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail{systemMessage("open", path, errno)};
  std::string bytes;
  struct stat info{};
  // The size is only a reservation hint; the loop reads to end of file, so a file reporting size 0
  // is still read in full.
  if (::fstat(fd, &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved first because close may change it.
      int code = errno;
      ::close(fd);
      return Fail{systemMessage("read", path, code)};
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

Result<bool> createNewFile(const fs::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    return errnoFail("create", path).error();
  }
  ::close(fd);
  return true;
}

Status writeFile(const fs::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errnoFail("open", path);
  Status written = writeAll(fd, bytes, path);
  // A close failure is reported only when writing succeeded, so the first error is the one
  // returned.
  if (::close(fd) != 0 && written) return errnoFail("close", path);
  return written;
}

Status replaceFile(const fs::path& temp, const fs::path& target, std::string_view bytes) {
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errnoFail("open", temp);
  Status written = writeAll(fd, bytes, temp);
  // On disk before the rename: a rename of unflushed data can leave an empty file after a crash.
  if (written && ::fsync(fd) != 0) written = errnoFail("sync", temp);
  if (::close(fd) != 0 && written) written = errnoFail("close", temp);
  if (!written) return written;
  // rename replaces the target in one step when both names are on the same volume.
  if (::rename(temp.c_str(), target.c_str()) != 0)
    return Fail{"rename " + temp.string() + " " + target.string() + ": " + std::strerror(errno)};
  // Flushing the folder makes the new name durable; a failure there is not reported.
  syncFolderOf(target);
  return {};
}

Status makeDirs(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return Fail{"mkdir " + path.string() + ": " + ec.message()};
  return {};
}

Status linkFile(const fs::path& from, const fs::path& to) {
  if (::link(from.c_str(), to.c_str()) != 0) return errnoFail("link", to);
  syncFolderOf(to);
  return {};
}

Status moveFile(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return errnoFail("rename", from);
  syncFolderOf(to);
  // A move between folders changes both, so the source folder is flushed as well.
  if (from.parent_path() != to.parent_path()) syncFolderOf(from);
  return {};
}

}  // namespace platform
