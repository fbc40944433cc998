// Where the programs look for DLLs: the system folder only.
//
// setup.exe asks for the administrator's rights, deployment tools run it and
// the uninstaller as LocalSystem, and vendors run bck and sysarq from their
// download folders. Windows looks for a DLL that is not a KnownDLL in the
// program's own folder first, and in the current folder: a version.dll or
// uxtheme.dll that someone put beside the program would run with its rights.
// Each program calls RestrictDllSearchToSystemFolder before anything loads a
// DLL: from then on a DLL loaded by name (the delay-loaded system DLLs of
// cmake/delay_imports.cmake, what those import, what COM and the common
// controls load on their own) comes from the system folder only; the common
// controls 6 still come from Windows' side-by-side store, as the manifest
// asks. The import table itself holds only kernel32, advapi32 and msvcrt,
// which Windows always takes from the system folder (KnownDLLs).
#ifndef QS_WIN32_SYSTEM_DLLS_H_
#define QS_WIN32_SYSTEM_DLLS_H_

#include <windows.h>

namespace qs::win {

// SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) where Windows has
// it (Windows 8 on, Windows 7 with its update KB2533623), looked up at run
// time so that the programs still start on a Windows 7 without it; and the
// current folder dropped from the search (SetDllDirectoryW(L"")).
inline void RestrictDllSearchToSystemFolder() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
    const auto set = reinterpret_cast<SetDefaultDllDirectoriesFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (set != nullptr) set(LOAD_LIBRARY_SEARCH_SYSTEM32);
  }
  SetDllDirectoryW(L"");
}

// The system DLL `name` ("crypt32.dll"), loaded from the system folder only:
// through LOAD_LIBRARY_SEARCH_SYSTEM32, or by the system folder's full path
// on a Windows that lacks the flag. nullptr when it cannot be loaded.
inline HMODULE LoadSystemDll(const wchar_t* name) {
  if (HMODULE dll = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return dll;
  if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
  wchar_t path[MAX_PATH];
  const UINT n = GetSystemDirectoryW(path, MAX_PATH);
  const size_t length = lstrlenW(name);
  if (n == 0 || n + 1 + length >= MAX_PATH) return nullptr;
  path[n] = L'\\';
  lstrcpyW(path + n + 1, name);
  return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace qs::win

#endif  // QS_WIN32_SYSTEM_DLLS_H_
