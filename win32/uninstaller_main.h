// setup.exe's second role: the uninstaller that the installation leaves in
// the target folder is a copy of setup.exe (see RunsAsUninstaller).
#ifndef QS_WIN32_UNINSTALLER_MAIN_H_
#define QS_WIN32_UNINSTALLER_MAIN_H_

#include <windows.h>

namespace qs {

// The uninstaller's run, COM and the common controls started by the
// caller; returns the exit code.
int RunUninstaller(HINSTANCE instance);

}  // namespace qs

#endif  // QS_WIN32_UNINSTALLER_MAIN_H_
