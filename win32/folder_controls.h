// The drive box and the directory list of the wizard's first page.
//
// DriveCombo lists the machine's drives ("c: [LABEL]", or upper case
// letters). DirectoryList shows a folder the classic way: the drive root and
// every folder above the current one, the current one open, then its
// sub-folders; opening an item (double click) moves into it.
#ifndef QS_WIN32_FOLDER_CONTROLS_H_
#define QS_WIN32_FOLDER_CONTROLS_H_

#include <windows.h>

#include <string>
#include <vector>

#include "win32/scoped_win.h"

namespace qs {

class DriveCombo {
 public:
  // Fills the box with the drives present now; SetDrive adds one that
  // appears later.
  void Create(HWND parent, int x, int y, int w, int id, HFONT font, bool upper_case, bool enabled);
  void SetDrive(wchar_t letter);
  // The chosen drive's letter in upper case, 0 when none.
  wchar_t Drive() const;
  HWND hwnd = nullptr;

 private:
  void Add(wchar_t letter);
  std::vector<wchar_t> letters_;
  bool upper_case_ = false;
};

class DirectoryList {
 public:
  void Create(HWND parent, int x, int y, int w, int h, int id, HFONT font);
  // Moves to `folder` (a full path); a folder that does not exist leaves the
  // list where it was and returns false.
  bool SetFolder(const std::wstring& folder);
  // The open folder: "C:\" for a root, otherwise without a trailing "\".
  const std::wstring& Folder() const { return folder_; }
  // Moves into the item (LBN_DBLCLK).
  void OpenItem(int index);
  void OpenSelected();
  void Draw(const DRAWITEMSTRUCT& item);
  HWND hwnd = nullptr;

 private:
  struct Item {
    std::wstring path, name;
    int level;
    bool open;
  };
  std::vector<Item> items_;
  std::wstring folder_;
  win::Icon closed_icon_, open_icon_;
};

}  // namespace qs

#endif  // QS_WIN32_FOLDER_CONTROLS_H_
