/*
 * Fills and drives two standard controls, a drive combo box and an owner-drawn folder list box,
 * each backed by a vector kept in the same order as its items. A control's selected index is
 * looked up directly in letters_ or items_, so text and vector must change together and neither
 * control may sort by itself. Create must come first, as it makes the window the other methods
 * talk to. Opening a list item goes through SetFolder, which rebuilds the list from the disk,
 * while Draw paints rows from items_ alone.
 */
#include "win32/folder_controls.h"

#include <shellapi.h>

#include <algorithm>
#include <cwctype>
#include <utility>

#include "win32/ui.h"

namespace qs {

namespace {

win::Icon FolderIcon(bool open) {
  SHFILEINFOW info{};
  // SHGFI_USEFILEATTRIBUTES makes the shell go by the attribute passed in, so no folder of the
  // name "folder" has to exist.
  UINT flags = SHGFI_USEFILEATTRIBUTES | SHGFI_ICON | SHGFI_SMALLICON | (open ? SHGFI_OPENICON : 0);
  SHGetFileInfoW(L"folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info, flags);
  return win::Icon(info.hIcon);
}

std::wstring Normalize(const std::wstring& folder) {
  wchar_t buf[MAX_PATH * 2];
  DWORD n = GetFullPathNameW(folder.c_str(), MAX_PATH * 2, buf, nullptr);
  // When the buffer is too small, n is the size needed rather than a length; then, as on failure
  // (0), the path is used as given.
  std::wstring full = (n > 0 && n < MAX_PATH * 2) ? std::wstring(buf, n) : folder;
  while (full.size() > 3 && full.back() == L'\\') full.pop_back();
  // Keeps the root form "C:\" that SetFolder relies on when it takes the first three characters as
  // the root.
  if (full.size() == 2 && full[1] == L':') full += L'\\';
  return full;
}

}  // namespace

void DriveCombo::Create(HWND parent, int x, int y, int w, int id, HFONT font, bool upper_case, bool enabled) {
  // For a drop-down list the height of 200 includes the opened list, not just the closed box.
  hwnd = ui::Child(parent, L"COMBOBOX", "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, x, y, w, 200,
                   id, font);
  // Set before the loop, since Add reads it when composing each text.
  upper_case_ = upper_case;
  DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    // Bit 0 stands for A: a mask of binary 1100 adds C and D.
    if (mask & (1u << i)) Add(static_cast<wchar_t>(L'A' + i));
  }
  EnableWindow(hwnd, enabled);
}

void DriveCombo::Add(wchar_t letter) {
  std::wstring root = std::wstring(1, letter) + L":\\";
  std::wstring text = std::wstring(1, upper_case_ ? letter : static_cast<wchar_t>(std::towlower(letter))) + L":";
  // Labels are read for fixed disks only; a removable drive may be empty and a network drive slow
  // to answer.
  if (GetDriveTypeW(root.c_str()) == DRIVE_FIXED) {
    wchar_t label[MAX_PATH + 1] = L"";
    if (GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0) &&
        label[0] != 0) {
      text += L" [";
      text += label;
      text += L"]";
    }
  }
  // Finds the place that keeps the letters sorted: with C and E listed, D goes to index 1 in both
  // box and vector. A letter already present would be added twice, so SetDrive looks for it first.
  auto at = std::lower_bound(letters_.begin(), letters_.end(), letter);
  SendMessageW(hwnd, CB_INSERTSTRING, static_cast<WPARAM>(at - letters_.begin()),
               reinterpret_cast<LPARAM>(text.c_str()));
  letters_.insert(at, letter);
}

void DriveCombo::SetDrive(wchar_t letter) {
  letter = static_cast<wchar_t>(std::towupper(letter));
  auto it = std::find(letters_.begin(), letters_.end(), letter);
  if (it == letters_.end()) {
    // A drive that came after the list was made (a mapped or plugged-in one).
    std::wstring root = std::wstring(1, letter) + L":\\";
    // Rejects anything but A to Z and drives without a root; the selection then stays as it was.
    if (letter < L'A' || letter > L'Z' || GetDriveTypeW(root.c_str()) <= DRIVE_NO_ROOT_DIR) return;
    Add(letter);
    // Add inserted into the vector, which invalidates the old iterator.
    it = std::find(letters_.begin(), letters_.end(), letter);
  }
  SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(it - letters_.begin()), 0);
}

wchar_t DriveCombo::Drive() const {
  LRESULT i = SendMessageW(hwnd, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives -1 when nothing is selected.
  if (i < 0 || static_cast<size_t>(i) >= letters_.size()) return 0;
  return letters_[static_cast<size_t>(i)];
}

void DirectoryList::Create(HWND parent, int x, int y, int w, int h, int id, HFONT font) {
  // With owner drawing the parent receives WM_DRAWITEM and has to pass it to Draw; LBS_NOTIFY
  // makes the list report double clicks.
  hwnd = ui::Child(parent, L"LISTBOX", "",
                   WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                       LBS_NOINTEGRALHEIGHT,
                   x, y, w, h, id, font, WS_EX_CLIENTEDGE);
  SendMessageW(hwnd, LB_SETITEMHEIGHT, 0, ui::Scale(16));
  closed_icon_ = FolderIcon(false);
  open_icon_ = FolderIcon(true);
}

bool DirectoryList::SetFolder(const std::wstring& folder) {
  std::wstring full = Normalize(folder);
  DWORD attr = GetFileAttributesW(full.c_str());
  // Checked before anything is changed, so a failed move keeps the old folder and items.
  if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  folder_ = full;

  items_.clear();
  // The root, then each folder down to the current one.
  std::wstring root = full.substr(0, 3);
  items_.push_back({root, root, 0, true});
  size_t pos = 3;
  int level = 1;
  while (pos < full.size()) {
    size_t next = full.find(L'\\', pos);
    if (next == std::wstring::npos) next = full.size();
    // For "C:\Data\Sub" this adds "C:\Data" at level 1 and "C:\Data\Sub" at level 2, and leaves
    // level at 3 for the subfolders. At a root the loop does not run and subfolders get level 1.
    items_.push_back({full.substr(0, next), full.substr(pos, next - pos), level++, true});
    pos = next + 1;
  }
  int current = static_cast<int>(items_.size()) - 1;

  // The subfolders in name order, whatever the case, as they are found.
  const auto before = [](const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_LESS_THAN;
  };
  std::vector<std::wstring> subs;
  WIN32_FIND_DATAW fd;
  std::wstring pattern = (full.back() == L'\\' ? full : full + L"\\") + L"*";
  // The directory limit is only a hint to the file system, so the attribute is still tested below.
  // If the folder cannot be read, the list just shows the path down to it.
  win::FindHandle find(
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchLimitToDirectories, nullptr, 0));
  if (find) {
    do {
      std::wstring name = fd.cFileName;
      if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..") {
        // std::move is only a cast here, so upper_bound still reads the full name whichever
        // argument is evaluated first.
        subs.insert(std::upper_bound(subs.begin(), subs.end(), name, before), std::move(name));
      }
    } while (FindNextFileW(find.get(), &fd));
  }
  for (const auto& name : subs) {
    items_.push_back({(full.back() == L'\\' ? full : full + L"\\") + name, name, level, false});
  }

  // Redrawing is off while the list is refilled, to avoid flicker; InvalidateRect then paints it
  // once.
  SendMessageW(hwnd, WM_SETREDRAW, FALSE, 0);
  SendMessageW(hwnd, LB_RESETCONTENT, 0, 0);
  for (const auto& item : items_) SendMessageW(hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.name.c_str()));
  SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(current), 0);
  SendMessageW(hwnd, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(hwnd, nullptr, TRUE);
  return true;
}

void DirectoryList::OpenItem(int index) {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return;
  // The path is a reference into items_, which SetFolder clears. This works because SetFolder
  // copies it into `full` first and uses only the copy afterwards.
  SetFolder(items_[static_cast<size_t>(index)].path);
}

// With no selection the index is -1, which OpenItem ignores.
void DirectoryList::OpenSelected() { OpenItem(static_cast<int>(SendMessageW(hwnd, LB_GETCURSEL, 0, 0))); }

void DirectoryList::Draw(const DRAWITEMSTRUCT& di) {
  // An empty list that gets the focus asks for item -1.
  if (di.itemID == static_cast<UINT>(-1) || di.itemID >= items_.size()) return;
  const Item& item = items_[di.itemID];
  HDC dc = di.hDC;
  RECT r = di.rcItem;
  // Clears the whole row, so an earlier highlight or focus frame, which is drawn by inverting,
  // leaves no trace.
  FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
  // Each level indents by 8: at 96 dpi level 2 starts 18 pixels from the left edge.
  int x = r.left + ui::Scale(2 + item.level * 8);
  int icon = ui::Scale(16);
  DrawIconEx(dc, x, r.top + (r.bottom - r.top - icon) / 2, (item.open ? open_icon_ : closed_icon_).get(), icon, icon, 0,
             nullptr, DI_NORMAL);
  RECT text = r;
  text.left = x + icon + ui::Scale(3);
  SIZE size{};
  GetTextExtentPoint32W(dc, item.name.c_str(), static_cast<int>(item.name.size()), &size);
  // The highlight covers just the name with 2 units at each side, cut at the row's edge, and
  // leaves the icon uncoloured.
  text.right = std::min<LONG>(r.right, text.left + size.cx + ui::Scale(4));
  bool selected = (di.itemState & ODS_SELECTED) != 0;
  if (selected) FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  text.left += ui::Scale(2);
  DrawTextW(dc, item.name.c_str(), static_cast<int>(item.name.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (di.itemState & ODS_FOCUS) {
    // Undoes the text inset so that the focus frame matches the highlight.
    text.left -= ui::Scale(2);
    DrawFocusRect(dc, &text);
  }
}

}  // namespace qs
