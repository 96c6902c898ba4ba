// The operating-system layer on Windows. Text is UTF-8 inside the program and UTF-16 at every call
// into the system; no narrow-character file or process function is used.
#include "platform/platform.h"

#include <windows.h>
#include <bcrypt.h>
#include <objbase.h>
#include <shlobj.h>

#include <mutex>
#include <thread>

namespace platform {
namespace {

std::wstring wide(std::string_view utf8) {
  // Empty input returns at once, since a zero-length conversion call reports failure rather than
  // size 0.
  if (utf8.empty()) return {};
  // The first call only measures the UTF-16 length; the second fills a buffer of exactly that
  // size.
  int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                   nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                        nullptr);
  return out;
}

std::wstring envText(const wchar_t* name) {
  // Asked with no buffer, the system gives the size including the terminating null; the second
  // call returns the length without it, so resize drops the null: a 4-character value gives size 5
  // and got 4. A size of 0 means unset or empty.
  DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  DWORD got = ::GetEnvironmentVariableW(name, value.data(), size);
  value.resize(got);
  return value;
}

// The system's own sentence for an error code, in UTF-8.
std::string systemMessage(DWORD code) {
  wchar_t* text = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // A failed lookup leaves text null and length 0, giving an empty message.
  std::wstring message(text ? text : L"", length);
  if (text) ::LocalFree(text);
  // System messages end in a line break and sometimes a space, which would otherwise sit inside
  // the composed failure text.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  return narrow(message);
}

Fail lastFail(const std::string& what, const fs::path& path) {
  return Fail{what + " " + textOf(path) + ": " + systemMessage(::GetLastError())};
}

fs::path folderOr(const wchar_t* variable) {
  std::wstring value = envText(variable);
  if (!value.empty()) return fs::path(value);
  return fs::temp_directory_path();
}

// Quotes one argument by the rules the C runtime uses to split a command line.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
  // An argument with no space, tab, newline, vertical tab or quote goes in bare; an empty one
  // still gets quotes, so it stays one argument.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  for (auto it = arg.begin();; ++it) {
    std::size_t backslashes = 0;
    while (it != arg.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == arg.end()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (*it == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
      line += L'"';
    } else {
      line.append(backslashes, L'\\');
      line += *it;
    }
  }
  line += L'"';
}

class WindowsProcess : public Process {
 public:
  explicit WindowsProcess(HANDLE handle) : handle_(handle) {}
  ~WindowsProcess() override { ::CloseHandle(handle_); }

  bool waitFor(std::chrono::milliseconds limit) override {
    // Only WAIT_OBJECT_0 means the program ended; a timeout gives false, and a zero limit checks
    // once.
    return ::WaitForSingleObject(handle_, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
  }

  void kill() override {
    ::TerminateProcess(handle_, 1);
    ::WaitForSingleObject(handle_, 5000);
  }

 private:
  HANDLE handle_;
};

using KnownFolderFn = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
using FreeFn = void(WINAPI*)(LPVOID);

// SHGetKnownFolderPath and CoTaskMemFree, looked up when first used.
struct ShellFunctions {
  KnownFolderFn knownFolder = nullptr;
  FreeFn free = nullptr;
};

const ShellFunctions& shellFunctions() {
  // The function-local static is built once, even with several threads, and the libraries are
  // never unloaded, so the pointers stay valid for the life of the host.
  static const ShellFunctions functions = [] {
    ShellFunctions found;
    // A library or function that cannot be found leaves its pointer null; documentsDir then uses
    // its fallback.
    if (HMODULE shell = ::LoadLibraryW(L"shell32.dll"))
      found.knownFolder = reinterpret_cast<KnownFolderFn>(
          reinterpret_cast<void*>(::GetProcAddress(shell, "SHGetKnownFolderPath")));
    if (HMODULE ole = ::LoadLibraryW(L"ole32.dll"))
      found.free = reinterpret_cast<FreeFn>(reinterpret_cast<void*>(::GetProcAddress(ole, "CoTaskMemFree")));
    return found;
  }();
  return functions;
}

// {FDD39AD0-238F-46AF-ADB4-6C85480369C7}
const GUID kDocumentsFolder = {0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};

}  // namespace

fs::path pathOf(std::string_view utf8) { return fs::path(wide(utf8)); }
std::string textOf(const fs::path& path) { return narrow(path.wstring()); }

fs::path configDir() { return folderOr(L"AppData"); }
fs::path localDataDir() { return folderOr(L"LocalAppData"); }

fs::path documentsDir() {
  const auto& shell = shellFunctions();
  if (shell.knownFolder) {
    PWSTR text = nullptr;
    HRESULT result = shell.knownFolder(kDocumentsFolder, 0, nullptr, &text);
    std::wstring folder;
    // wcsnlen bounds the scan of the returned text at 32768 wide characters.
    if (result == S_OK && text) folder.assign(text, ::wcsnlen(text, 32768));
    // The returned text is freed whenever one was given, whatever the result code said.
    if (text && shell.free) shell.free(text);
    if (!folder.empty()) return fs::path(folder);
  }
  return fs::path(envText(L"USERPROFILE")) / L"Documents";
}

fs::path browserPath() {
  // The first folder holding msedge.exe wins; the 32-bit program folder is checked first.
  for (const wchar_t* variable : {L"ProgramFiles(x86)", L"ProgramFiles", L"LocalAppData"}) {
    std::wstring base = envText(variable);
    if (base.empty()) continue;
    fs::path candidate = fs::path(base) / L"Microsoft" / L"Edge" / L"Application" / L"msedge.exe";
    std::error_code ec;
    if (fs::exists(candidate, ec)) return candidate;
  }
  return {};
}

bool reuseAddressIsSafe() { return false; }

bool runningAsAdmin() { return false; }  // the browser's sandbox works for administrators here

void openWithDefault(const std::string& target) {
  // rundll32 hands `target` to the system's default handler; as a bare name it is found on the
  // search path by startProcess.
  auto started = startProcess(L"rundll32.exe", {"url.dll,FileProtocolHandler", target},
                              StartOptions{.hidden = true, .detached = true});
  (void)started;  // opening is best effort, like double-clicking
}

Result<std::unique_ptr<Process>> startProcess(const fs::path& program,
                                              const std::vector<std::string>& args,
                                              StartOptions options) {
  std::wstring line;
  // The program is quoted as the first token so a path with spaces parses as one; CreateProcessW
  // may write into the command line, which is why a mutable wstring is passed.
  appendQuoted(line, program.wstring());
  for (const auto& arg : args) {
    line += L' ';
    appendQuoted(line, wide(arg));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (options.hidden) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
  }
  PROCESS_INFORMATION info{};
  // A bare program name is found on the search path; a full path is taken as it is.
  const wchar_t* application = program.has_parent_path() ? program.c_str() : nullptr;
  DWORD flags = CREATE_UNICODE_ENVIRONMENT | (options.hidden ? CREATE_NO_WINDOW : 0);
  // Passing FALSE for handle inheritance keeps the host's sockets and files out of the started
  // program.
  if (!::CreateProcessW(application, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                        &info))
    return lastFail("start", program);
  ::CloseHandle(info.hThread);
  return std::unique_ptr<Process>(std::make_unique<WindowsProcess>(info.hProcess));
}

Result<std::string> randomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  NTSTATUS status = ::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data()),
                                      static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status != 0) return Fail{"random source failed"};
  return bytes;
}

LocalDate localToday() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  // SYSTEMTIME already counts years, months and days from their calendar values, so no shifting is
  // needed.
  return {now.wYear, now.wMonth, now.wDay};
}

// Large pages on Windows need a privilege that a desktop program is not given, so the pages come
// as they are touched.
void mapMemoryNow(void*, std::size_t) {}

Result<std::string> readFile(const fs::path& path) {
  // The share flags let other programs read, write, rename or delete the file while it is being
  // read.
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return lastFail("open", path);
  std::string bytes;
  LARGE_INTEGER size;
  if (::GetFileSizeEx(file, &size)) bytes.reserve(static_cast<std::size_t>(size.QuadPart));
  char buffer[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      Fail fail = lastFail("read", path);
      ::CloseHandle(file);
      return fail;
    }
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  ::CloseHandle(file);
  return bytes;
}

namespace {

Status writeHandle(HANDLE file, std::string_view bytes, const fs::path& path) {
  while (!bytes.empty()) {
    // Each call writes at most 1 GiB so the size fits a DWORD: 3 GiB of bytes take three calls.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return lastFail("write", path);
    // WriteFile may write fewer bytes than asked; the rest goes into the next call.
    bytes.remove_prefix(written);
  }
  return {};
}

}  // namespace

Result<bool> createNewFile(const fs::path& path) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    // Both codes are taken to mean the name is in use, the one outcome that returns false rather
    // than a failure.
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return false;
    return lastFail("create", path);
  }
  ::CloseHandle(file);
  return true;
}

Status writeFile(const fs::path& path, std::string_view bytes) {
  // CREATE_ALWAYS truncates an existing file and creates a missing one, matching the POSIX open
  // flags.
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return lastFail("open", path);
  Status written = writeHandle(file, bytes, path);
  ::CloseHandle(file);
  return written;
}

Status replaceFile(const fs::path& temp, const fs::path& target, std::string_view bytes) {
  HANDLE file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return lastFail("open", temp);
  Status written = writeHandle(file, bytes, temp);
  // On disk before the rename: a rename of unflushed data can leave an empty file after a crash.
  if (written && !::FlushFileBuffers(file)) written = lastFail("flush", temp);
  ::CloseHandle(file);
  if (!written) return written;
  // Replacing the existing target takes one call; write-through returns only once the move is on
  // disk, taking the place of the POSIX folder flush.
  if (!::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return Fail{"rename " + textOf(temp) + " " + textOf(target) + ": " + systemMessage(::GetLastError())};
  return {};
}

Status makeDirs(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return Fail{"mkdir " + textOf(path) + ": " + ec.message()};
  return {};
}

Status linkFile(const fs::path& from, const fs::path& to) {
  // The new name comes first and the existing file second, the reverse of link's order.
  if (!::CreateHardLinkW(to.c_str(), from.c_str(), nullptr)) return lastFail("link", to);
  return {};
}

Status moveFile(const fs::path& from, const fs::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING: a name that is taken is never overwritten.
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return lastFail("rename", from);
  return {};
}

}  // namespace platform
