// setup.exe: the installation wizard's entry point.
//
// Initialises COM for the GUI thread (the shell link needs a single-threaded
// apartment) and the common controls, creates the wizard window and runs its
// event loop. No command-line argument is read.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "assist/wizard.h"
#include "common/fs.h"
#include "win32/wizard_window.h"

namespace qs {
namespace {

// Stands in for the installation sequence until it is linked in: it takes
// over the window as the real one does and reports that nothing was installed.
class PendingInstallSequence final : public InstallSequence {
 public:
  void Instalar(InstallValues&, InstallHost& host) override {
    host.DisableNavigation();
    host.ShowOccurrence("Iniciando a instala\xE7\xE3o");
  }
};

}  // namespace
}  // namespace qs

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);

  qs::PendingInstallSequence sequence;
  int code = 0;
  {
    qs::TForm1Window::RegisterClasses(instance);
    qs::TForm1Window form1(qs::RealFileSystem(), sequence);
    form1.Create(instance);
    code = form1.Run();
  }
  CoUninitialize();
  return code;
}
