// The Windows shell platform against the system's own objects (under Wine in
// the cross build): the saved shortcut reads back with the same settings.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include "assist/shell.h"
#include "common/cp1252.h"
#include "tests/test_support.h"

namespace qs {
namespace {

// Keeps COM initialised on the test's thread for as long as the object lives. Each test declares
// it first, so it is destroyed last, after the shell platform that uses COM.
class ComApartment {
 public:
  ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~ComApartment() { CoUninitialize(); }
};

TEST(Win32Shell, SavedShortcutReadsBack) {
  ComApartment com;
  testing::TempTree t("lnk");
  auto shell = NewShellPlatform();
  ShortcutSettings link;
  // The accented letter and the trailing blanks must both survive: one checks the conversion to
  // wide characters, the other that the padding is not trimmed.
  link.description = "Sistema Comercial \xE7                     ";
  link.path = "C:\\windows\\notepad.EXE";
  link.working_folder = "C:\\windows";
  link.file = t.Path("Sistema Comercial \xE7.lnk");
  shell->SaveShortcut(link);
  ASSERT_TRUE(t.Exists("Sistema Comercial \xE7.lnk"));

  // Reads the file through a fresh system object, so the values compared come from the saved
  // shortcut and not from the settings still in memory.
  IShellLinkW* read = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                         reinterpret_cast<void**>(&read))));
  IPersistFile* file = nullptr;
  ASSERT_TRUE(SUCCEEDED(read->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
  ASSERT_TRUE(SUCCEEDED(file->Load(ToWide(link.file).c_str(), STGM_READ)));
  wchar_t buf[MAX_PATH];
  read->GetDescription(buf, MAX_PATH);
  EXPECT_EQ(FromWide(buf), link.description);
  read->GetWorkingDirectory(buf, MAX_PATH);
  EXPECT_EQ(FromWide(buf), link.working_folder);
  // SLGP_RAWPATH returns the path as stored, without expanding environment variables.
  read->GetPath(buf, MAX_PATH, nullptr, SLGP_RAWPATH);
  // CharLowerW changes the buffer in place and returns it, which makes the comparison ignore case.
  EXPECT_EQ(CharLowerW(buf), std::wstring(L"c:\\windows\\notepad.exe"));
  file->Release();
  read->Release();
}

TEST(Win32Shell, DesktopFolderIsKnown) {
  ComApartment com;
  Text desktop = NewShellPlatform()->DesktopFolder(ShortcutScope::kCurrentUser);
  EXPECT_GE(desktop.size(), 3u);
  EXPECT_EQ(desktop.substr(1, 2), ":\\");
}

// Without the registry's "Desktop" value the shortcut goes to the shell's own
// desktop folder, never to the root of the current drive.
TEST(Win32Shell, DesktopFolderWithoutTheRegistryValue) {
  ComApartment com;
  const wchar_t* path = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ | KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  wchar_t saved[MAX_PATH] = {};
  DWORD size = sizeof saved, type = 0;
  // Keeps the value's type as well as its bytes, so that it can be put back exactly as it was.
  const bool had = RegQueryValueExW(key, L"Desktop", nullptr, &type, reinterpret_cast<BYTE*>(saved), &size) ==
                   ERROR_SUCCESS;
  RegDeleteValueW(key, L"Desktop");
  const Text desktop = NewShellPlatform()->DesktopFolder(ShortcutScope::kCurrentUser);
  // This is the user's real registry, so the value is restored before the checks below, where a
  // failed assertion could leave the test early.
  if (had) RegSetValueExW(key, L"Desktop", 0, type, reinterpret_cast<const BYTE*>(saved), size);
  RegCloseKey(key);

  wchar_t* known = nullptr;
  ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &known)));
  const Text want = FromWide(known);
  // The system allocated this string and the caller must free it, after the conversion has read
  // it.
  CoTaskMemFree(known);
  EXPECT_EQ(desktop, want);
  // A bare drive root such as "C:\" has exactly 3 characters, so it fails here.
  EXPECT_GT(desktop.size(), 3u);
}

TEST(Win32Shell, ProgramThatCannotStart) {
  ComApartment com;
  testing::TempTree t("start");
  auto shell = NewShellPlatform();
  EXPECT_EQ(shell->StartHidden("NoSuchProgram.exe", t.Path()), nullptr);
  // Waiting on the null that a failed start returns must report false.
  EXPECT_FALSE(shell->Wait(nullptr, 10));
}

}  // namespace
}  // namespace qs
