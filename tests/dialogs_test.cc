// The two message dialogs, run for real under Wine: layout rules, what ends
// them and with which result. Keys are posted before the modal loop starts,
// as if the user pressed them at once.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "assist/outcome.h"
#include "assist/texts.h"
#include "win32/control_ids.h"
#include "win32/dialogs.h"
#include "win32/ui.h"

namespace qs {
namespace {

// Holds no state of its own. Each test builds its dialogs as locals and measures their real
// windows; the suite only prepares the process once.
class DialogsTest : public ::testing::Test {
 protected:
  // Runs before the first test because DPI awareness is process-wide and has to be set before any
  // window exists. An unaware process is told 96 dpi on every screen.
  static void SetUpTestSuite() {
    // What setup.exe's manifest declares: aware of the system's dpi.
    SetProcessDPIAware();
    RegisterDialogClasses(GetModuleHandleW(nullptr));
  }
};

// Gives a control's rectangle in its parent's client coordinates. Two results can be compared only
// when the controls share a parent, which the checks of label, frame and buttons rely on.
RECT ClientRectOf(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  // A RECT is laid out as two POINTs, top left and bottom right, hence the count of 2.
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A control left with the system font answers WM_GETFONT with null. The zeroed LOGFONTW then gives
// 0, which equals no PointHeight used here.
int FontHeight(HWND control) {
  LOGFONTW lf{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  return lf.lfHeight;
}

int PointHeight(int points) {
  HDC dc = GetDC(nullptr);
  // Negative, as lfHeight is when it means character height rather than cell height. At 96 dpi, 9
  // points give -12, and 7 points give 9.33, rounded to -9.
  int h = -MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
  ReleaseDC(nullptr, dc);
  return h;
}

// The lengths 50 and 51 sit on either side of the limit: one more character takes the font from 9
// to 7 points. In the confirmation the label also grows upwards while its bottom stays put: 30 +
// 35 and 19 + 46 both make 65.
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
    // Both dialogs are new in each pass, so no font or position set for an earlier length can
    // carry over.
    ConfirmDialog confirma;
    InfoDialog informa;
    HWND label;
    if (c.confirma) {
      confirma.SetMessage(text, "t");
      label = confirma.question;
    } else {
      informa.SetMessage(text);
      label = informa.message;
    }
    RECT r = ClientRectOf(label);
    EXPECT_EQ(r.top, ui::Scale(c.top));
    // The height is scaled on its own, not taken as the difference of two scaled edges, because
    // rounding could make those differ by a pixel.
    EXPECT_EQ(r.bottom - r.top, ui::Scale(c.height));
    EXPECT_EQ(FontHeight(label), PointHeight(c.points));
  }
}

// A message taller than the box (the uninstaller's list of kept files): the
// dialog grows to show it whole, from the left, the button below it.
TEST_F(DialogsTest, ALongMessageGrowsTheInformationDialog) {
  Text text = "O sistema foi removido.\r\n\r\nOs arquivos abaixo foram mantidos em C:\\Quentaro\\SISCOM:";
  for (int i = 0; i < 12; ++i) {
    // With the three lines above, one of them blank, this makes 15 lines before any wrapping.
    text += "\r\n- dados\\arquivo" + std::to_string(i) + ".dat (criado depois da instala\xE7\xE3o)";
  }
  InfoDialog informa;
  informa.SetMessage(text);
  RECT message = ClientRectOf(informa.message), frame = ClientRectOf(informa.frame);
  RECT button = ClientRectOf(informa.cancel_button), client;
  GetClientRect(informa.hwnd, &client);
  // Even in the 7-point font at 96 dpi, 15 lines need at least 15 * 9 = 135 pixels, more than
  // twice 58 = 116.
  EXPECT_GT(message.bottom - message.top, ui::Scale(58) * 2);
  EXPECT_GT(message.right - message.left, ui::Scale(245));
  EXPECT_GE(frame.bottom, message.bottom);
  EXPECT_GE(button.top, frame.bottom);
  EXPECT_GE(client.bottom, button.bottom);
  EXPECT_GE(client.right, frame.right);
  // SS_LEFT is 0 and cannot be tested as a bit, so a clear SS_CENTER stands for left alignment.
  EXPECT_FALSE(GetWindowLongPtrW(informa.message, GWL_STYLE) & SS_CENTER);
}

// Every message a dialog shows, with the longest values it takes, shows
// whole: word-wrapped in its label with the label's font, as the label draws
// it, it takes no more than the label's height; the label lies in its frame,
// the buttons below it, and the dialog in the work area. Run at 96 and 144 dpi.
TEST_F(DialogsTest, EveryMessageShowsWhole) {
  using namespace texts;
  const Text target = "C:\\Quentaro\\SISCOMERCI";
  const Text title = "Sistema Comercial de Demonstra\xE7\xE3o Integrado";  // 40 columns and more
  const Text file = target + "\\dados\\cadastro de clientes antigos.dat";
  const Text log = "C:\\Users\\Administrador\\AppData\\Local\\Temp\\Setup SISCOMERCI 2027-01-02 22.35.15.log";
  InstallOutcome failed;
  failed.Installed();
  for (const char* why : {kFileDamaged, kVolumeForeign, kFileInUse, kNotWritten}) {
    failed.Failed(InstallStep::kRestoreArchive, file + why, FillPlaceholders(kFileDamagedBecause, {kDamageLayout}));
  }
  // The outcome has to be complete before the table below is built, since its rows read
  // kept_folder and call ClosingMessage while they are initialised.
  failed.kept_folder = target + "\\Arquivos anteriores 2027-01-02 22.35";
  const Text programs = target + "\\SISCOMERCI.exe\r\n" + target + "\\config.exe\r\n" + target + "\\Ordem.exe";
  // `question` picks the dialog: true for ConfirmDialog, false for InfoDialog. Placeholders are
  // filled in first because the values count towards the length and the wrapping. A new message
  // belongs here as a further row.
  const struct {
    bool question;
    Text text;
  } cases[] = {
      {true, kAskCancel},
      {true, FillPlaceholders(kReinstall, {target})},
      {true, FillPlaceholders(kInsertVolume, {FillPlaceholders(kDiskNameOfCount, {"12", "12", "SISCOMERCI.012"}), "A:"})},
      {true, FillPlaceholders(kInsertDisk1, {"A"})},
      {true, FillPlaceholders(kAskUninstall, {title})},
      {false, kBadTargetDrive},
      {false, kBadSystemName},
      {false, kRecordTooLong + target + "\\SYSARQ.DB"},
      {false, kRecordTooShort + target + "\\SYSARQ.DB"},
      {false, kBlankCompany},
      {false, kUnrecordableCompany + Text("\x81")},
      {false, kInstallationCancelled},
      {false, kSucceeded},
      {false, kSucceeded + ("\r\n\r\n" + Text(kKeptPrevious)) + failed.kept_folder},
      {false, failed.ClosingMessage(log)},
      {false, FillPlaceholders(kDiskNotOfThisSet, {"A:", "SISCOMERCI.012"})},
      {false, FillPlaceholders(kOtherDiskOfThisSet, {"A:", FillPlaceholders(kDiskNameOfCount, {"11", "12", "SISCOMERCI.011"}), "12"})},
      {false, kRecoveredPrevious + target},
      {false, kRecoveredCompleted + target},
      {false, kRecoveryIncomplete + target},
      {false, kPendingInstallation},
      {false, kAnotherInstallationRunning},
      {false, kCannotCreateGroup},
      {false, kCannotCreateItem + (kMaintenancePrefix + title)},
      {false, kCannotCreateFile + file},
      {false, kCannotReadFile + file},
      {false, kCannotWriteFile + file},
      {false, FillPlaceholders(kOpenProgramsAsk, {target, programs})},
      {false, FillPlaceholders(kProgramsClosed, {programs})},
      {false, Text(kUninstalled) + "\r\n\r\n" + FillPlaceholders(kKeptIn, {target}) + "\r\n- " + file + kCreatedSince},
      {false, Text(kNotRemoved) + "\r\n- " + file},
      {false, file + ": " + kFileInUse},
      {false, kUnknownSwitch + Text("/DESCONHECIDA=\"valor muito longo de uma op\xE7\xE3o\"")},
      {false, kFixedTarget + Text("/DIR=\"C:\\Arquivos de Programas\\Quentaro\"")},
      {false, kMissingCompany},
  };
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ConfirmDialog confirma;
    InfoDialog informa;
    HWND label, dialog;
    std::vector<HWND> buttons;
    if (c.question) {
      confirma.SetMessage(c.text, "Instala\xE7\xE3o");
      label = confirma.question;
      dialog = confirma.hwnd;
      buttons = {confirma.confirm_button, confirma.cancel_button};
    } else {
      informa.SetMessage(c.text);
      label = informa.message;
      dialog = informa.hwnd;
      buttons = {informa.cancel_button};
    }
    const RECT box = ClientRectOf(label), frame = ClientRectOf(c.question ? confirma.frame : informa.frame);
    // Read after SetMessage, which chooses the font by the length of the text. Measuring with
    // another font would give a height the label never draws.
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
    EXPECT_LE(WrappedTextHeight(label, font, c.text, box.right - box.left), box.bottom - box.top);
    EXPECT_TRUE(frame.left <= box.left && frame.top <= box.top && box.right <= frame.right && box.bottom <= frame.bottom);
    RECT client, window;
    // A client rectangle starts at 0,0, so its right and bottom can be compared directly with the
    // buttons' edges from ClientRectOf.
    GetClientRect(dialog, &client);
    GetWindowRect(dialog, &window);
    for (HWND b : buttons) {
      const RECT r = ClientRectOf(b);
      EXPECT_GE(r.top, frame.bottom);
      EXPECT_LE(r.bottom, client.bottom);
      EXPECT_LE(r.right, client.right);
    }
    // The whole window counts here, title bar and borders included. Only sizes are compared, not
    // where the dialog stands.
    EXPECT_LE(window.right - window.left, work.right - work.left);
    EXPECT_LE(window.bottom - window.top, work.bottom - work.top);
  }
}

// Checks the layout before any SetMessage. That matters for the question: it starts at 19 with
// height 46, while even an empty message set through SetMessage moves it to 30 with height 35.
TEST_F(DialogsTest, ControlsSitWhereTheLayoutPutsThem) {
  ConfirmDialog confirma;
  InfoDialog informa;
  struct Case {
    HWND control;
    const char* name;
    // Pixels before ui::Scale, from the parent's corner. In the confirmation the cancel button
    // ends at 229 + 100 = 329, flush with the frame's 9 + 320.
    int x, y, w, h;
  } cases[] = {
      {confirma.frame, "dialog.frame", 9, 8, 320, 65},
      {confirma.question, "question", 24, 19, 297, 46},
      {confirma.confirm_button, "confirm_button", 9, 84, 100, 27},
      {confirma.cancel_button, "dialog.cancel_button", 229, 84, 100, 27},
      {informa.frame, "dialog.frame", 9, 8, 257, 73},
      {informa.message, "message", 14, 16, 245, 58},
      {informa.cancel_button, "dialog.cancel_button", 88, 90, 100, 25},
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
  for (HWND c : {confirma.question, informa.message, confirma.confirm_button, informa.cancel_button}) {
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    // lfFaceName is the name the font was created with, not the face Windows or Wine found for it,
    // so this holds even where Verdana is not installed.
    EXPECT_STREQ(lf.lfFaceName, L"Verdana");
    bool label = c == confirma.question || c == informa.message;
    // Compares both ways: a label must weigh at least FW_BOLD, and a button must weigh less.
    EXPECT_EQ(lf.lfWeight >= FW_BOLD, label);
  }
}

// The order of the lengths is the point: the 51 characters switch the first dialog to the small
// font, then a new dialog with 10 must be back at 9 points. Only the second pass checks anything.
TEST_F(DialogsTest, FreshDialogKeepsNoSmallerFont) {
  for (size_t length : {51u, 10u}) {
    ConfirmDialog d;
    d.SetMessage(Text(length, 'x'), "t");
    if (length == 10) {
      EXPECT_EQ(FontHeight(d.question), PointHeight(9));
    }
  }
}

TEST_F(DialogsTest, WindowsAndTexts) {
  ConfirmDialog confirma;
  confirma.SetMessage("P&D", "Instala\xE7\xE3o");
  InfoDialog informa;
  informa.SetMessage("P&D");

  RECT r;
  GetClientRect(confirma.hwnd, &r);
  // The client area is the frame plus equal margins: 9 + 320 + 9 = 338 wide here, and 9 + 257 + 9
  // = 275 for the information dialog. Below the buttons 8 remain: 84 + 27 + 8 = 119 and 90 + 25 +
  // 8 = 123.
  EXPECT_EQ(r.right, ui::Scale(338));
  EXPECT_EQ(r.bottom, ui::Scale(119));
  GetClientRect(informa.hwnd, &r);
  EXPECT_EQ(r.right, ui::Scale(275));
  EXPECT_EQ(r.bottom, ui::Scale(123));

  EXPECT_EQ(ui::GetText(confirma.hwnd), "Instala\xE7\xE3o");
  EXPECT_EQ(ui::GetText(informa.hwnd), "Aten\xE7\xE3o !!!");
  EXPECT_EQ(ui::GetText(informa.cancel_button), "O&k");
  EXPECT_EQ(ui::GetText(confirma.confirm_button), "&Confirma");
  EXPECT_EQ(ui::GetText(confirma.cancel_button), "Cance&la");
  // Ampersands are shown as typed.
  for (HWND label : {confirma.question, informa.message}) {
    EXPECT_EQ(ui::GetText(label), "P&D");
    // The text reads back as "P&D" with or without this style. Without it the label would draw the
    // ampersand as an underline beneath the D, so the bit has to be checked too.
    EXPECT_TRUE(GetWindowLongPtrW(label, GWL_STYLE) & SS_NOPREFIX);
  }
  EXPECT_TRUE(GetWindowLongPtrW(informa.hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_FALSE(GetWindowLongPtrW(confirma.hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// What the user does, posted before the modal loop runs.
enum class Act { kEnter, kEsc, kTabEnter, kCloseBox, kFirstButton, kSecondButton };

// Posts to the thread's own queue, where the messages wait in order until ShowModal's loop fetches
// them. SendMessage would deliver them before that loop exists.
void Post(ModalDialog& d, HWND first, HWND second, Act act) {
  // Addressed to the given control, whether or not it has the focus. The 1 is the repeat count.
  auto key = [](HWND to, WPARAM vk) { PostMessageW(to, WM_KEYDOWN, vk, 1); };
  auto click = [&](HWND b) {
    // The notification a button sends its parent when clicked, so no mouse position is needed.
    PostMessageW(d.hwnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(b), BN_CLICKED), reinterpret_cast<LPARAM>(b));
  };
  switch (act) {
    case Act::kEnter: key(first, VK_RETURN); break;
    case Act::kEsc: key(first, VK_ESCAPE); break;
    case Act::kTabEnter:
      key(first, VK_TAB);
      // Enter is addressed to the control that Tab is meant to reach; the queue keeps Tab ahead of
      // it.
      key(second, VK_RETURN);
      break;
    case Act::kCloseBox: PostMessageW(d.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case Act::kFirstButton: click(first); break;
    case Act::kSecondButton: click(second); break;
  }
}

// Agreement comes only from Enter on the confirm button or a click on it. Esc, the close box and
// Enter on the other button all count as cancelling.
TEST_F(DialogsTest, ConfirmationResults) {
  struct Case {
    Act act;
    const char* what;
    DialogResult result;
  } cases[] = {
      {Act::kEnter, "Enter at once", DialogResult::kConfirmed},       {Act::kFirstButton, "&Confirma", DialogResult::kConfirmed},
      {Act::kSecondButton, "Cance&la", DialogResult::kCancelled},     {Act::kEsc, "Esc", DialogResult::kCancelled},
      {Act::kCloseBox, "close box", DialogResult::kCancelled},        {Act::kTabEnter, "Enter on Cance&la", DialogResult::kCancelled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConfirmDialog d;
    d.SetMessage("Confirma?", "t");
    // Has to come before ShowModal, which returns only once the dialog has ended.
    Post(d, d.confirm_button, d.cancel_button, c.act);
    EXPECT_EQ(d.ShowModal(nullptr), c.result);
  }
}

// The dialog has a single button, so it is passed as both first and second, and the two acts aimed
// at a second button are left out.
TEST_F(DialogsTest, InformationClosesEveryWay) {
  for (Act act : {Act::kEnter, Act::kEsc, Act::kCloseBox, Act::kFirstButton}) {
    // The number is the position in Act: 0 Enter, 1 Esc, 3 close box, 4 the button.
    SCOPED_TRACE(static_cast<int>(act));
    InfoDialog d;
    d.SetMessage("Aviso");
    Post(d, d.cancel_button, d.cancel_button, act);
    // Its one button is the cancel button, so pressing it gives kCancelled too, and a caller
    // cannot tell from the result how the dialog was closed.
    EXPECT_EQ(d.ShowModal(nullptr), DialogResult::kCancelled);
  }
}

}  // namespace
}  // namespace qs
