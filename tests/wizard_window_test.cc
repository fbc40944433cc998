// The wizard window under Wine: where its controls sit, how they start, and
// that closing it while later work pumps messages ends the program.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "assist/texts.h"
#include "win32/control_ids.h"
#include "win32/dialogs.h"
#include "win32/ui.h"
#include "win32/wizard_window.h"

namespace qs {
namespace {

class NoSequence final : public InstallSequence {
 public:
  ExitCode Install(InstallValues&, InstallHost&, InstallOutcome& outcome) override { return outcome.exit_code(); }
};

class WizardWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // What setup.exe's manifest declares: aware of the system's dpi.
    SetProcessDPIAware();
    WizardWindow::RegisterClasses(GetModuleHandleW(nullptr));
  }
  void SetUp() override { window_.Create(GetModuleHandleW(nullptr)); }

  RECT InClient(int id) {
    HWND c = GetDlgItem(window_.hwnd, id);
    if (c == nullptr) {
      // Controls inside pages and group boxes.
      struct Find {
        int id;
        HWND found = nullptr;
      } find{id};
      EnumChildWindows(
          window_.hwnd,
          [](HWND h, LPARAM lp) CALLBACK -> BOOL {
            auto* f = reinterpret_cast<Find*>(lp);
            if (GetDlgCtrlID(h) != f->id) return TRUE;
            f->found = h;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&find));
      c = find.found;
    }
    RECT r{};
    GetWindowRect(c, &r);
    MapWindowPoints(HWND_DESKTOP, window_.hwnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  NoSequence sequence_;
  WizardWindow window_{RealFileSystem(), sequence_};
};

// The program declares itself aware of the system's dpi: the window, its
// controls and fonts are laid out for the screen's dpi, given at 96. The test
// run repeats these tests at 144 dpi (QS_EXPECT_DPI), where the other tests'
// places, which go through ui::Scale, are checked at that dpi too.
TEST_F(WizardWindowTest, ScalesWithTheScreenDpi) {
  const char* expected = std::getenv("QS_EXPECT_DPI");
  const int dpi = expected != nullptr ? std::atoi(expected) : 96;
  {
    win::WindowDc screen(nullptr);
    ASSERT_EQ(GetDeviceCaps(screen.get(), LOGPIXELSY), dpi);
  }
  RECT client;
  GetClientRect(window_.hwnd, &client);
  EXPECT_EQ(client.right, MulDiv(542, dpi, 96));
  EXPECT_EQ(client.bottom, MulDiv(313, dpi, 96));
  RECT next = InClient(IDC_NEXT);
  EXPECT_EQ(next.left, MulDiv(438, dpi, 96));
  EXPECT_EQ(next.right - next.left, MulDiv(100, dpi, 96));
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window_.next_button, WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_EQ(font.lfHeight, -MulDiv(12, dpi, 96));
}

TEST_F(WizardWindowTest, ControlsSitWhereTheLayoutPutsThem) {
  RECT client;
  GetClientRect(window_.hwnd, &client);
  EXPECT_EQ(client.right, ui::Scale(542));
  EXPECT_EQ(client.bottom, ui::Scale(313));

  // Places in the window's client area: each parent's offset added up. At a
  // dpi that is not a multiple of 96 every parent's offset is rounded on its
  // own, so a nested place may be one pixel from the whole one's rounding.
  const int slack = ui::Scale(96) % 96 == 0 ? 0 : 1;
  struct Case {
    int id;
    const char* name;
    int x, y, w, h;
  } cases[] = {
      {IDC_SIDE_PANEL, "side_panel", 8, 8, 120, 241},
      {IDC_SIDE_PICTURE, "side_picture", 9, 9, 118, 239},
      {IDC_LOGO, "logo_picture", 6, 256, 191, 57},
      {IDC_PAGES, "pages", 144, 8, 393, 249},
      {IDC_SOURCE_PAGE, "source_page", 144, 8, 393, 249},
      {IDC_COMPANY_PAGE, "company_page", 144, 8, 393, 249},
      {IDC_SOURCE_FRAME, "source_frame", 150, 17, 380, 230},
      {IDC_SOURCE_GROUP, "source_group", 190, 25, 300, 145},
      {IDC_SOURCE_FOLDERS, "source_folders", 192, 71, 296, 97},
      {IDC_TARGET_GROUP, "target_group", 190, 177, 300, 57},
      {IDC_STATUS_GROUP, "status_group", 158, 177, 366, 65},
      {IDC_STATUS, "status_text", 168, 191, 345, 37},
      {IDC_SERIAL_GROUP, "serial_group", 240, 39, 200, 50},
      {IDC_SERIAL_NUMBER, "serial_number", 294, 56, 92, 16},
      {IDC_COMPANY_GROUP, "company_group", 185, 103, 310, 50},
      {IDC_COMPANY_NAME, "company_name", 190, 121, 300, 22},
      {IDC_CANCEL, "cancel_button", 232, 280, 100, 22},
      {IDC_BACK, "back_button", 335, 280, 100, 22},
      {IDC_NEXT, "next_button", 438, 280, 100, 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RECT r = InClient(c.id);
    EXPECT_NEAR(r.left, ui::Scale(c.x), slack);
    EXPECT_NEAR(r.top, ui::Scale(c.y), slack);
    EXPECT_EQ(r.right - r.left, ui::Scale(c.w));
    EXPECT_EQ(r.bottom - r.top, ui::Scale(c.h));
  }
  // The drive boxes: all but the height (a combo box sets its own).
  struct Drive {
    int id, top;
  } drives[] = {{IDC_SOURCE_DRIVE, 41}, {IDC_TARGET_DRIVE, 200}};
  for (const auto& d : drives) {
    SCOPED_TRACE(d.id);
    RECT r = InClient(d.id);
    EXPECT_NEAR(r.left, ui::Scale(200), slack);
    EXPECT_NEAR(r.top, ui::Scale(d.top), slack);
    EXPECT_EQ(r.right - r.left, ui::Scale(280));
  }
}

// The status line's texts, the longest of each kind, wrap within the status
// label as it draws them, and the label's lines end above the progress bar
// (at 96 and 144 dpi).
TEST_F(WizardWindowTest, StatusLinesStayClearOfTheProgressBar) {
  using namespace texts;
  const Text name = "arquivo de dados dos clientes antigos.dat";  // a long file name
  const Text texts[] = {
      Text(kChecking) + Text(10, '.'),
      Text(kChecking) + Text(12, '.'),
      Text(kUpdatingConfig) + "........",
      kInstallingFile + name,
      kDeletingFile + name,
      kSettingAside + name,
      kKeepingFile + name,
      kMaintenanceItem,
      kCreatingFolder + Text("C:\\Quentaro\\SISCOMERCI"),
  };
  const RECT label = InClient(IDC_STATUS), bar = InClient(IDC_PROGRESS);
  EXPECT_LE(label.bottom, bar.top);
  const HFONT font = reinterpret_cast<HFONT>(SendMessageW(window_.status_text, WM_GETFONT, 0, 0));
  for (const Text& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_LE(WrappedTextHeight(window_.status_text, font, text, label.right - label.left), label.bottom - label.top);
  }
}

// The form's Verdana 12 px on what inherits it; the two status labels their own.
TEST_F(WizardWindowTest, Fonts) {
  struct Case {
    HWND control;
    const char* name;
    const wchar_t* face;
    int pixels;
    bool bold;
  } cases[] = {
      {window_.next_button, "next_button", L"Verdana", 12, false},
      {window_.source_group, "source_group", L"Verdana", 12, false},
      {window_.company_name, "company_name", L"Verdana", 12, false},
      {window_.status_text, "status_text", L"MS Sans Serif", 12, true},
      {window_.serial_number, "serial_number", L"MS Sans Serif", 13, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LOGFONTW lf{};
    ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(c.control, WM_GETFONT, 0, 0)), sizeof lf, &lf), 0);
    EXPECT_STREQ(lf.lfFaceName, c.face);
    EXPECT_EQ(lf.lfHeight, -ui::Scale(c.pixels));
    EXPECT_EQ(lf.lfWeight >= FW_BOLD, c.bold);
  }
}

TEST_F(WizardWindowTest, StartState) {
  EXPECT_EQ(ui::GetText(window_.hwnd), "Instala\xE7\xE3o de Software");
  EXPECT_TRUE(IsWindowVisible(window_.source_page));
  EXPECT_FALSE(IsWindowVisible(window_.company_page));
  EXPECT_FALSE(IsWindowVisible(window_.status_group));
  EXPECT_FALSE(IsWindowEnabled(window_.target_drive.hwnd));
  EXPECT_EQ(window_.TargetDrive(), 'C');
  EXPECT_EQ(SendMessageW(window_.company_name, EM_GETLIMITTEXT, 0, 0), 40);
  for (HWND b : {window_.next_button, window_.back_button, window_.cancel_button}) EXPECT_TRUE(IsWindowEnabled(b));
  // The style of the window: a fixed border with a close box only.
  LONG_PTR style = GetWindowLongPtrW(window_.hwnd, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
}

// The program carries its pictures compressed: unpacked, each is the plain
// bitmap, pixel for pixel and colour for colour, and the wizard shows them.
TEST_F(WizardWindowTest, PackedPicturesAreThePictures) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  for (int id : {IDB_SIDE, IDB_LOGO, IDB_GLYPH_OK, IDB_GLYPH_BACK, IDB_GLYPH_CANCEL, IDB_GLYPH_CONFIRM}) {
    SCOPED_TRACE(id);
    ui::Bitmap packed = ui::LoadPackedBitmap(instance, id);
    ui::Bitmap plain(static_cast<HBITMAP>(
        LoadImageW(instance, MAKEINTRESOURCEW(id + 1000), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    ASSERT_TRUE(packed);
    ASSERT_TRUE(plain);
    DIBSECTION a{}, b{};
    ASSERT_EQ(GetObjectW(packed.get(), sizeof a, &a), static_cast<int>(sizeof a));
    ASSERT_EQ(GetObjectW(plain.get(), sizeof b, &b), static_cast<int>(sizeof b));
    EXPECT_EQ(a.dsBm.bmWidth, b.dsBm.bmWidth);
    EXPECT_EQ(a.dsBm.bmHeight, b.dsBm.bmHeight);
    ASSERT_EQ(a.dsBm.bmBitsPixel, b.dsBm.bmBitsPixel);
    ASSERT_EQ(a.dsBm.bmWidthBytes, b.dsBm.bmWidthBytes);
    const size_t size = static_cast<size_t>(a.dsBm.bmWidthBytes) * static_cast<size_t>(a.dsBm.bmHeight);
    EXPECT_EQ(memcmp(a.dsBm.bmBits, b.dsBm.bmBits, size), 0) << "pixels";
    if (a.dsBm.bmBitsPixel == 8) {
      auto colours = [](HBITMAP bitmap, RGBQUAD* table) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const UINT n = GetDIBColorTable(dc, 0, 256, table);
        SelectObject(dc, old);
        DeleteDC(dc);
        return n;
      };
      RGBQUAD ca[256] = {}, cb[256] = {};
      const UINT na = colours(packed.get(), ca), nb = colours(plain.get(), cb);
      ASSERT_EQ(na, nb);
      EXPECT_GT(na, 0u);
      EXPECT_EQ(memcmp(ca, cb, na * sizeof(RGBQUAD)), 0) << "colours";
    }
  }
  EXPECT_NE(SendMessageW(window_.side_picture, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  EXPECT_NE(SendMessageW(window_.logo_picture, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
}

TEST_F(WizardWindowTest, DirectoryListShowsAncestorsThenSubFolders) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring base = std::wstring(tmp) + L"qs-dirlist";
  CreateDirectoryW(base.c_str(), nullptr);
  CreateDirectoryW((base + L"\\b").c_str(), nullptr);
  CreateDirectoryW((base + L"\\A").c_str(), nullptr);

  ASSERT_TRUE(window_.source_folders.SetFolder(base + L"\\"));
  EXPECT_EQ(window_.source_folders.Folder(), base);
  int count = static_cast<int>(SendMessageW(window_.source_folders.hwnd, LB_GETCOUNT, 0, 0));
  wchar_t last[MAX_PATH], before[MAX_PATH];
  SendMessageW(window_.source_folders.hwnd, LB_GETTEXT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(last));
  SendMessageW(window_.source_folders.hwnd, LB_GETTEXT, static_cast<WPARAM>(count - 2), reinterpret_cast<LPARAM>(before));
  EXPECT_STREQ(before, L"A");  // sub-folders sorted without regard to case
  EXPECT_STREQ(last, L"b");
  wchar_t first[MAX_PATH];
  SendMessageW(window_.source_folders.hwnd, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
  EXPECT_EQ(std::wstring(first), base.substr(0, 3));  // the drive root first

  window_.source_folders.OpenItem(count - 1);
  EXPECT_EQ(window_.source_folders.Folder(), base + L"\\b");
  window_.source_folders.OpenItem(0);
  EXPECT_EQ(window_.source_folders.Folder(), base.substr(0, 3));
  EXPECT_FALSE(window_.source_folders.SetFolder(base + L"\\missing"));
  EXPECT_EQ(window_.source_folders.Folder(), base.substr(0, 3));

  RemoveDirectoryW((base + L"\\A").c_str());
  RemoveDirectoryW((base + L"\\b").c_str());
  RemoveDirectoryW(base.c_str());
}

TEST_F(WizardWindowTest, ChoosingADriveShowsItsRoot) {
  HWND combo = window_.source_drive.hwnd;
  int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  ASSERT_GT(count, 0);
  for (int i = 0; i < count; ++i) {
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    SendMessageW(window_.hwnd, WM_COMMAND, MAKEWPARAM(IDC_SOURCE_DRIVE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    wchar_t letter = window_.source_drive.Drive();
    SCOPED_TRACE(static_cast<char>(letter));
    EXPECT_EQ(window_.source_folders.Folder(), std::wstring(1, letter) + L":\\");
    EXPECT_EQ(window_.SelectedFolder(), std::string(1, static_cast<char>(letter)) + ":\\");
  }
}

TEST_F(WizardWindowTest, SerialLabelGrowsToItsText) {
  window_.SetText(WizardText::kSerialNumber, "00012345678901234567");
  RECT r = InClient(IDC_SERIAL_NUMBER);
  EXPECT_GE(r.right - r.left, ui::Scale(92));
  HDC dc = GetDC(window_.serial_number);
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window_.serial_number, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, L"00012345678901234567", 20, &size);
  ReleaseDC(window_.serial_number, dc);
  EXPECT_GE(r.right - r.left, size.cx);
}

TEST_F(WizardWindowTest, ClosedWhileWorkPumpsMessagesEndsTheProgram) {
  // "Cancelar" or the close box handled inside the status line's pump: the
  // work does not go on (the window reports itself gone) and the event loop
  // returns the status of a cancel; no installation had begun here, so
  // nothing was changed (2).
  PostMessageW(window_.hwnd, WM_CLOSE, 0, 0);
  // The window catches up at most every ProgressPacer::kPumpIntervalMs.
  Sleep(static_cast<DWORD>(ProgressPacer::kPumpIntervalMs) + 30);
  window_.ShowOccurrence("Atualizando");
  EXPECT_TRUE(window_.WindowGone());
  EXPECT_EQ(window_.hwnd, nullptr);
  EXPECT_EQ(window_.Run(), static_cast<int>(ExitCode::kCancelledBeforeChanges));
}

}  // namespace
}  // namespace qs
