// A stand-in for a Windows program that the host starts (the browser, the shell opener), for the
// end-to-end tests under Wine. Copied under the program's name, it appends its arguments, one a line
// in UTF-8, to "<its own path>.log". As the browser asked for a PDF it does what the real one does
// that the test can see: it fetches the print page it was given and writes a PDF-sized file there,
// unless "<its own path>.nopdf" exists.
// While "<its own path>.linger" exists it stays running, like an app window left open.
#include <winsock2.h>  // before windows.h, which would bring the old socket header
#include <ws2tcpip.h>
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                   nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                        nullptr);
  return out;
}

bool exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void writeAll(const std::wstring& path, const std::string& bytes, bool append) {
  HANDLE file = ::CreateFileW(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
}

// The whole answer to a GET of an address "http://127.0.0.1:<port>/<path>", or "" on any failure.
std::string fetch(const std::string& address) {
  const std::string scheme = "http://";
  std::size_t hostEnd = address.find('/', scheme.size());
  if (address.rfind(scheme, 0) != 0 || hostEnd == std::string::npos) return {};
  std::string host = address.substr(scheme.size(), hostEnd - scheme.size());
  std::size_t colon = host.find(':');
  std::string port = colon == std::string::npos ? "80" : host.substr(colon + 1);
  WSADATA wsa;
  if (::WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return {};
  std::string answer;
  addrinfo hints{}, *found = nullptr;
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  if (::getaddrinfo(host.substr(0, colon).c_str(), port.c_str(), &hints, &found) == 0) {
    SOCKET s = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    if (s != INVALID_SOCKET && ::connect(s, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0) {
      std::string request = "GET " + address.substr(hostEnd) + " HTTP/1.1\r\nHost: " + host +
                            "\r\nConnection: close\r\n\r\n";
      ::send(s, request.data(), static_cast<int>(request.size()), 0);
      char buffer[65536];
      for (int got; (got = ::recv(s, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, got);
    }
    if (s != INVALID_SOCKET) ::closesocket(s);
    ::freeaddrinfo(found);
  }
  ::WSACleanup();
  return answer;
}

// What a PDF file looks like from outside: the header, the page the browser was given kept as a
// comment (so the test can see which print job it showed), padding past the host's minimum size.
std::string pdfLike(const std::string& page) {
  std::string pdf = "%PDF-1.4\n%";
  for (char c : page) pdf += (c == '\n' || c == '\r') ? ' ' : c;
  pdf += "\n%" + std::string(2048, '-') + "\n%%EOF\n";
  return pdf;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  wchar_t self[MAX_PATH];
  DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring me(self, length);

  std::string log;
  std::wstring pdfPath;
  std::string address;
  for (int i = 1; i < count; ++i) {
    std::wstring arg = args[i];
    log += utf8(arg) + "\n";
    const std::wstring pdfFlag = L"--print-to-pdf=";
    if (arg.rfind(pdfFlag, 0) == 0) pdfPath = arg.substr(pdfFlag.size());
    if (arg.rfind(L"http://", 0) == 0) address = utf8(arg);
  }
  writeAll(me + L".log", log, true);

  if (!pdfPath.empty() && !exists(me + L".nopdf")) writeAll(pdfPath, pdfLike(fetch(address)), false);

  for (int waited = 0; waited < 60000 && exists(me + L".linger"); waited += 100) ::Sleep(100);
  return 0;
}
