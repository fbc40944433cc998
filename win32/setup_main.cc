// setup.exe: the installation wizard's entry point.
//
// Initialises COM for the GUI thread (the shell link needs a single-threaded
// apartment) and the common controls, creates the wizard window and runs its
// event loop. No command-line argument is read.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "assist/install.h"
#include "assist/process_watch.h"
#include "assist/shell.h"
#include "assist/uninstall.h"
#include "assist/wizard.h"
#include "common/fs.h"
#include "common/registry.h"
#include "win32/archive_boxes.h"
#include "win32/scoped_win.h"
#include "win32/uninstaller_resource.h"
#include "win32/wizard_window.h"

namespace {

// The uninstaller's program file, carried as a gzip resource; empty when
// missing or damaged (the installation then reports that it could not
// leave the uninstaller).
qs::Text UninstallerProgram() {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_UNINSTALLER), RT_RCDATA);
  HGLOBAL loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return {};
  return qs::UnpackUninstaller(qs::Text(static_cast<const char*>(bytes), SizeofResource(nullptr, found)))
      .value_or(qs::Text());
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  qs::win::ComApartment com;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);

  int code = 0;
  {
    auto shell = qs::NewShellPlatform();
    qs::ArchiveMessageBoxes boxes;
    qs::Installer sequence(qs::RealFileSystem(), *shell, qs::RunningProcesses(), &boxes);
    auto registry = qs::NewRegistryWriter();
    sequence.EnableUninstall(*registry, UninstallerProgram());
    qs::WizardWindow::RegisterClasses(instance);
    qs::WizardWindow window(qs::RealFileSystem(), sequence);
    window.Create(instance);
    code = window.Run();
  }
  return code;
}
