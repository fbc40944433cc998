// Keeps a file open as another program would: others may read it but not
// write, replace or delete it. For the scenarios where the installation meets
// a record it cannot write.
//
//   hold_file.exe PATH SECONDS
//
// Creates PATH.held once the file is open, and lets it go when PATH.stop
// appears or after SECONDS.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const std::wstring path = argv[1];
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(CreateFileW((path + L".held").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  const std::wstring stop = path + L".stop";
  const DWORD end = GetTickCount() + static_cast<DWORD>(_wtoi(argv[2])) * 1000;
  while (GetTickCount() < end && GetFileAttributesW(stop.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(100);
  CloseHandle(h);
  DeleteFileW((path + L".held").c_str());
  DeleteFileW(stop.c_str());
  return 0;
}
