// A stand-in for the file-ordering tool Ordem.exe. It runs for about two
// seconds (QS_ORDEM_SECONDS in its environment: that many), ends with exit
// code 0 (QS_ORDEM_EXIT: that one) and writes "ordem.marker" into its current folder, saying
// whether the field list campos.txt lay at the root of the current drive
// while it ran and which folder it was started in.
#include <windows.h>

#include <cstdlib>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const bool campos = GetFileAttributesW(L"\\campos.txt") != INVALID_FILE_ATTRIBUTES;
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
  HANDLE f = CreateFileW(L"ordem.marker", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  wchar_t code[16];
  DWORD n_code = GetEnvironmentVariableW(L"QS_ORDEM_EXIT", code, 16);
  return n_code > 0 && n_code < 16 ? _wtoi(code) : 0;
}
