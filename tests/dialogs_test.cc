// The two message dialogs, run for real under Wine: layout rules, what ends
// them and with which result. Keys are posted before the modal loop starts,
// as if the user pressed them at once.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "win32/control_ids.h"
#include "win32/dialogs.h"
#include "win32/ui.h"

namespace qs {
namespace {

class DialogsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterDialogClasses(GetModuleHandleW(nullptr)); }
};

RECT ClientRectOf(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

int FontHeight(HWND control) {
  LOGFONTW lf{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  return lf.lfHeight;
}

int PointHeight(int points) {
  HDC dc = GetDC(nullptr);
  int h = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
  ReleaseDC(nullptr, dc);
  return h;
}

TEST_F(DialogsTest, FiftyCharacterRule) {
  struct Case {
    bool confirma;
    size_t length;
    int top, height, points;
  } cases[] = {
      // The confirmation moves a short message down; the information dialog never moves it.
      {true, 0, 30, 35, 9},  {true, 50, 30, 35, 9},  {true, 51, 19, 46, 7},
      {false, 0, 16, 58, 9}, {false, 50, 16, 58, 9}, {false, 51, 16, 58, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.confirma ? "confirma " : "informa ") + std::to_string(c.length));
    Text text(c.length, 'x');
    TDlgConfirma confirma;
    TDlgInforma informa;
    HWND label;
    if (c.confirma) {
      confirma.SetMessage(text, "t");
      label = confirma.labDialog1;
    } else {
      informa.SetMessage(text);
      label = informa.labInforma;
    }
    RECT r = ClientRectOf(label);
    EXPECT_EQ(r.top, ui::Scale(c.top));
    EXPECT_EQ(r.bottom - r.top, ui::Scale(c.height));
    EXPECT_EQ(FontHeight(label), PointHeight(c.points));
  }
}

TEST_F(DialogsTest, ControlsSitWhereTheLayoutPutsThem) {
  TDlgConfirma confirma;
  TDlgInforma informa;
  struct Case {
    HWND control;
    const char* name;
    int x, y, w, h;
  } cases[] = {
      {confirma.Bevel1, "DlgConfirma.Bevel1", 9, 8, 320, 65},
      {confirma.labDialog1, "labDialog1", 24, 19, 297, 46},
      {confirma.butIgnorar, "butIgnorar", 9, 84, 100, 27},
      {confirma.butCancelar, "DlgConfirma.butCancelar", 229, 84, 100, 27},
      {informa.Bevel1, "DlgInforma.Bevel1", 9, 8, 257, 73},
      {informa.labInforma, "labInforma", 14, 16, 245, 58},
      {informa.butCancelar, "DlgInforma.butCancelar", 88, 90, 100, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RECT r = ClientRectOf(c.control);
    EXPECT_EQ(r.left, ui::Scale(c.x));
    EXPECT_EQ(r.top, ui::Scale(c.y));
    EXPECT_EQ(r.right - r.left, ui::Scale(c.w));
    EXPECT_EQ(r.bottom - r.top, ui::Scale(c.h));
  }
  // Both: a close box only, no resizing; the confirmation in a dialog frame.
  for (HWND d : {confirma.hwnd, informa.hwnd}) {
    LONG_PTR style = GetWindowLongPtrW(d, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  }
  EXPECT_TRUE(GetWindowLongPtrW(confirma.hwnd, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  // The messages in bold Verdana, the buttons in the form's plain Verdana.
  for (HWND c : {confirma.labDialog1, informa.labInforma, confirma.butIgnorar, informa.butCancelar}) {
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    EXPECT_STREQ(lf.lfFaceName, L"Verdana");
    bool label = c == confirma.labDialog1 || c == informa.labInforma;
    EXPECT_EQ(lf.lfWeight >= FW_BOLD, label);
  }
}

TEST_F(DialogsTest, FreshDialogKeepsNoSmallerFont) {
  for (size_t length : {51u, 10u}) {
    TDlgConfirma d;
    d.SetMessage(Text(length, 'x'), "t");
    if (length == 10) {
      EXPECT_EQ(FontHeight(d.labDialog1), PointHeight(9));
    }
  }
}

TEST_F(DialogsTest, WindowsAndTexts) {
  TDlgConfirma confirma;
  confirma.SetMessage("P&D", "Instala\xE7\xE3o");
  TDlgInforma informa;
  informa.SetMessage("P&D");

  RECT r;
  GetClientRect(confirma.hwnd, &r);
  EXPECT_EQ(r.right, ui::Scale(338));
  EXPECT_EQ(r.bottom, ui::Scale(119));
  GetClientRect(informa.hwnd, &r);
  EXPECT_EQ(r.right, ui::Scale(275));
  EXPECT_EQ(r.bottom, ui::Scale(123));

  EXPECT_EQ(ui::GetText(confirma.hwnd), "Instala\xE7\xE3o");
  EXPECT_EQ(ui::GetText(informa.hwnd), "Aten\xE7\xE3o !!!");
  EXPECT_EQ(ui::GetText(informa.butCancelar), "O&k");
  EXPECT_EQ(ui::GetText(confirma.butIgnorar), "&Confirma");
  EXPECT_EQ(ui::GetText(confirma.butCancelar), "Cance&la");
  // Ampersands are shown as typed.
  for (HWND label : {confirma.labDialog1, informa.labInforma}) {
    EXPECT_EQ(ui::GetText(label), "P&D");
    EXPECT_TRUE(GetWindowLongPtrW(label, GWL_STYLE) & SS_NOPREFIX);
  }
  EXPECT_TRUE(GetWindowLongPtrW(informa.hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_FALSE(GetWindowLongPtrW(confirma.hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// What the user does, posted before the modal loop runs.
enum class Act { kEnter, kEsc, kTabEnter, kCloseBox, kFirstButton, kSecondButton };

void Post(TModalDialog& d, HWND first, HWND second, Act act) {
  auto key = [](HWND to, WPARAM vk) { PostMessageW(to, WM_KEYDOWN, vk, 1); };
  auto click = [&](HWND b) {
    PostMessageW(d.hwnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(b), BN_CLICKED), reinterpret_cast<LPARAM>(b));
  };
  switch (act) {
    case Act::kEnter: key(first, VK_RETURN); break;
    case Act::kEsc: key(first, VK_ESCAPE); break;
    case Act::kTabEnter:
      key(first, VK_TAB);
      key(second, VK_RETURN);
      break;
    case Act::kCloseBox: PostMessageW(d.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case Act::kFirstButton: click(first); break;
    case Act::kSecondButton: click(second); break;
  }
}

TEST_F(DialogsTest, ConfirmationResults) {
  struct Case {
    Act act;
    const char* what;
    int result;
  } cases[] = {
      {Act::kEnter, "Enter at once", mrIgnore},       {Act::kFirstButton, "&Confirma", mrIgnore},
      {Act::kSecondButton, "Cance&la", mrCancel},     {Act::kEsc, "Esc", mrCancel},
      {Act::kCloseBox, "close box", mrCancel},        {Act::kTabEnter, "Enter on Cance&la", mrCancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TDlgConfirma d;
    d.SetMessage("Confirma?", "t");
    Post(d, d.butIgnorar, d.butCancelar, c.act);
    EXPECT_EQ(d.ShowModal(nullptr), c.result);
  }
}

TEST_F(DialogsTest, InformationClosesEveryWay) {
  for (Act act : {Act::kEnter, Act::kEsc, Act::kCloseBox, Act::kFirstButton}) {
    SCOPED_TRACE(static_cast<int>(act));
    TDlgInforma d;
    d.SetMessage("Aviso");
    Post(d, d.butCancelar, d.butCancelar, act);
    EXPECT_EQ(d.ShowModal(nullptr), mrCancel);
  }
}

}  // namespace
}  // namespace qs
