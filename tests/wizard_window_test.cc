// The wizard window under Wine: where its controls sit, how they start, and
// that closing it while later work pumps messages ends the program.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

#include "win32/control_ids.h"
#include "win32/ui.h"
#include "win32/wizard_window.h"

namespace qs {
namespace {

class NoSequence final : public InstallSequence {
 public:
  void Instalar(InstallValues&, InstallHost&) override {}
};

class WizardWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TForm1Window::RegisterClasses(GetModuleHandleW(nullptr)); }
  void SetUp() override { form_.Create(GetModuleHandleW(nullptr)); }

  RECT InClient(int id) {
    HWND c = GetDlgItem(form_.hwnd, id);
    if (c == nullptr) {
      // Controls inside pages and group boxes.
      struct Find {
        int id;
        HWND found = nullptr;
      } find{id};
      EnumChildWindows(
          form_.hwnd,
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
    MapWindowPoints(HWND_DESKTOP, form_.hwnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  NoSequence sequence_;
  TForm1Window form_{RealFileSystem(), sequence_};
};

TEST_F(WizardWindowTest, ControlsSitWhereTheLayoutPutsThem) {
  RECT client;
  GetClientRect(form_.hwnd, &client);
  EXPECT_EQ(client.right, ui::Scale(542));
  EXPECT_EQ(client.bottom, ui::Scale(313));

  // Places in the window's client area: each parent's offset added up.
  struct Case {
    int id;
    const char* name;
    int x, y, w, h;
  } cases[] = {
      {IDC_PANEL2, "Panel2", 8, 8, 120, 241},
      {IDC_IMAGE1, "Image1", 9, 9, 118, 239},
      {IDC_IMAGE3, "Image3", 6, 256, 191, 57},
      {IDC_BOOK, "Book", 144, 8, 393, 249},
      {IDC_PAGINA1, "Pagina1", 144, 8, 393, 249},
      {IDC_PAGINA2, "Pagina2", 144, 8, 393, 249},
      {IDC_PANEL1, "Panel1", 150, 17, 380, 230},
      {IDC_GROUPBOX5, "GroupBox5", 190, 25, 300, 145},
      {IDC_ORIGEM, "origem", 192, 71, 296, 97},
      {IDC_GB1, "GB1", 190, 177, 300, 57},
      {IDC_GROUPBOX2, "GroupBox2", 158, 177, 366, 65},
      {IDC_OCORRE, "ocorre", 168, 191, 345, 37},
      {IDC_GROUPBOX1, "GroupBox1", 240, 39, 200, 50},
      {IDC_LABEL1, "Label1", 294, 56, 92, 16},
      {IDC_GROUPBOX3, "GroupBox3", 185, 103, 310, 50},
      {IDC_RSOCIAL, "RSocial", 190, 121, 300, 22},
      {IDC_BUTCANCELAR, "butCancelar", 232, 280, 100, 22},
      {IDC_BUTANTERIOR, "butAnterior", 335, 280, 100, 22},
      {IDC_BUTOK, "butOk", 438, 280, 100, 22},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RECT r = InClient(c.id);
    EXPECT_EQ(r.left, ui::Scale(c.x));
    EXPECT_EQ(r.top, ui::Scale(c.y));
    EXPECT_EQ(r.right - r.left, ui::Scale(c.w));
    EXPECT_EQ(r.bottom - r.top, ui::Scale(c.h));
  }
  // The drive boxes: all but the height (a combo box sets its own).
  struct Drive {
    int id, top;
  } drives[] = {{IDC_DRIVE, 41}, {IDC_DESTINO, 200}};
  for (const auto& d : drives) {
    SCOPED_TRACE(d.id);
    RECT r = InClient(d.id);
    EXPECT_EQ(r.left, ui::Scale(200));
    EXPECT_EQ(r.top, ui::Scale(d.top));
    EXPECT_EQ(r.right - r.left, ui::Scale(280));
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
      {form_.butOk, "butOk", L"Verdana", 12, false},
      {form_.GroupBox5, "GroupBox5", L"Verdana", 12, false},
      {form_.RSocial, "RSocial", L"Verdana", 12, false},
      {form_.ocorre, "ocorre", L"MS Sans Serif", 12, true},
      {form_.Label1, "Label1", L"MS Sans Serif", 13, true},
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
  EXPECT_EQ(ui::GetText(form_.hwnd), "Instala\xE7\xE3o de Software");
  EXPECT_TRUE(IsWindowVisible(form_.Pagina1));
  EXPECT_FALSE(IsWindowVisible(form_.Pagina2));
  EXPECT_FALSE(IsWindowVisible(form_.GroupBox2));
  EXPECT_FALSE(IsWindowEnabled(form_.destino.hwnd));
  EXPECT_EQ(form_.TargetDrive(), 'C');
  EXPECT_EQ(SendMessageW(form_.RSocial, EM_GETLIMITTEXT, 0, 0), 40);
  for (HWND b : {form_.butOk, form_.butAnterior, form_.butCancelar}) EXPECT_TRUE(IsWindowEnabled(b));
  // The style of the window: a fixed border with a close box only.
  LONG_PTR style = GetWindowLongPtrW(form_.hwnd, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
}

TEST_F(WizardWindowTest, DirectoryListShowsAncestorsThenSubFolders) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring base = std::wstring(tmp) + L"qs-dirlist";
  CreateDirectoryW(base.c_str(), nullptr);
  CreateDirectoryW((base + L"\\b").c_str(), nullptr);
  CreateDirectoryW((base + L"\\A").c_str(), nullptr);

  ASSERT_TRUE(form_.origem.SetFolder(base + L"\\"));
  EXPECT_EQ(form_.origem.Folder(), base);
  int count = static_cast<int>(SendMessageW(form_.origem.hwnd, LB_GETCOUNT, 0, 0));
  wchar_t last[MAX_PATH], before[MAX_PATH];
  SendMessageW(form_.origem.hwnd, LB_GETTEXT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(last));
  SendMessageW(form_.origem.hwnd, LB_GETTEXT, static_cast<WPARAM>(count - 2), reinterpret_cast<LPARAM>(before));
  EXPECT_STREQ(before, L"A");  // sub-folders sorted without regard to case
  EXPECT_STREQ(last, L"b");
  wchar_t first[MAX_PATH];
  SendMessageW(form_.origem.hwnd, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
  EXPECT_EQ(std::wstring(first), base.substr(0, 3));  // the drive root first

  form_.origem.OpenItem(count - 1);
  EXPECT_EQ(form_.origem.Folder(), base + L"\\b");
  form_.origem.OpenItem(0);
  EXPECT_EQ(form_.origem.Folder(), base.substr(0, 3));
  EXPECT_FALSE(form_.origem.SetFolder(base + L"\\missing"));
  EXPECT_EQ(form_.origem.Folder(), base.substr(0, 3));

  RemoveDirectoryW((base + L"\\A").c_str());
  RemoveDirectoryW((base + L"\\b").c_str());
  RemoveDirectoryW(base.c_str());
}

TEST_F(WizardWindowTest, ChoosingADriveShowsItsRoot) {
  HWND combo = form_.drive.hwnd;
  int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  ASSERT_GT(count, 0);
  for (int i = 0; i < count; ++i) {
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    SendMessageW(form_.hwnd, WM_COMMAND, MAKEWPARAM(IDC_DRIVE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    wchar_t letter = form_.drive.Drive();
    SCOPED_TRACE(static_cast<char>(letter));
    EXPECT_EQ(form_.origem.Folder(), std::wstring(1, letter) + L":\\");
    EXPECT_EQ(form_.SelectedFolder(), std::string(1, static_cast<char>(letter)) + ":\\");
  }
}

TEST_F(WizardWindowTest, SerialLabelGrowsToItsText) {
  form_.SetText(WizardText::kLabel1, "00012345678901234567");
  RECT r = InClient(IDC_LABEL1);
  EXPECT_GE(r.right - r.left, ui::Scale(92));
  HDC dc = GetDC(form_.Label1);
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(form_.Label1, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, L"00012345678901234567", 20, &size);
  ReleaseDC(form_.Label1, dc);
  EXPECT_GE(r.right - r.left, size.cx);
}

using WizardWindowDeathTest = WizardWindowTest;

TEST_F(WizardWindowDeathTest, ClosedWhileWorkPumpsMessagesEndsTheProgram) {
  // "Cancelar" or the close box handled inside the status line's pump: the
  // work does not go on, the program ends with status 0.
  EXPECT_EXIT(
      {
        PostMessageW(form_.hwnd, WM_CLOSE, 0, 0);
        form_.ShowOccurrence("Atualizando");
        std::exit(7);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qs
