// A stand-in for the file-ordering tool Ordem.exe. It runs for about two
// seconds (QS_ORDEM_SECONDS in its environment: that many), ends with exit
// code 0 (QS_ORDEM_EXIT: that one) and writes "ordem.marker" into its current folder, saying
// whether the field list campos.txt lay at the root of the current drive
// while it ran, which folder it was started in, and the field list's first
// line when it started and when it ended ("campos_inicio=", "campos_fim=").
#include <windows.h>

#include <cstdlib>
#include <string>

// The first line of \campos.txt, empty when it cannot be read.
std::string FirstLine() {
  HANDLE f = CreateFileW(L"\\campos.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return std::string();
  char buf[256];
  DWORD got = 0;
  if (!ReadFile(f, buf, sizeof buf, &got, nullptr)) got = 0;
  CloseHandle(f);
  std::string line(buf, got);
  return line.substr(0, line.find_first_of("\r\n"));
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const bool campos = GetFileAttributesW(L"\\campos.txt") != INVALID_FILE_ATTRIBUTES;
  const std::string first = FirstLine();
  DWORD ms = 2000;
  wchar_t seconds[16];
  DWORD n_seconds = GetEnvironmentVariableW(L"QS_ORDEM_SECONDS", seconds, 16);
  if (n_seconds > 0 && n_seconds < 16) ms = static_cast<DWORD>(_wtoi(seconds)) * 1000;
  Sleep(ms);
  wchar_t folder[MAX_PATH];
  DWORD n = GetCurrentDirectoryW(MAX_PATH, folder);
  std::wstring text = std::wstring(L"campos=") + (campos ? L"yes" : L"no") + L"\r\nfolder=" +
                      std::wstring(folder, n) + L"\r\n";
  std::string bytes;
  for (wchar_t c : text) bytes += static_cast<char>(c < 128 ? c : '?');
  bytes += "campos_inicio=" + first + "\r\ncampos_fim=" + FirstLine() + "\r\n";
  HANDLE f = CreateFileW(L"ordem.marker", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  wchar_t code[16];
  DWORD n_code = GetEnvironmentVariableW(L"QS_ORDEM_EXIT", code, 16);
  return n_code > 0 && n_code < 16 ? _wtoi(code) : 0;
}
