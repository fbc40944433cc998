// What the installation sequence needs from the wizard window that runs it.
//
// The window class implements this on Windows; tests use a recording fake.
#ifndef QS_ASSIST_INSTALL_HOST_H_
#define QS_ASSIST_INSTALL_HOST_H_

#include <cstdint>

#include "assist/messages.h"
#include "assist/outcome.h"

namespace qs {

// Thrown by EndProgram: it unwinds the handler that ends the program up to
// the window's event loop, which closes the window and returns `exit_code`
// from the program (every destructor on the way runs). Not a std::exception:
// the wizard's general error report does not take it.
struct ProgramEnd {
  int exit_code = 0;
};

// The answers to the dialog that names the programs left open in the target
// folder.
enum class OpenProgramsChoice {
  kRetry,   // "Tentar novamente": the user closed them; look again
  kClose,   // the installation asks them to close
  kCancel,  // "Cancelar", Esc, the close box: the run ends, nothing changed
};

class InstallHost : public Messages {
 public:
  // The installation's progress bar: `done` of `total` bytes of both
  // archives restored. The default shows nothing.
  virtual void ShowProgress(int64_t done, int64_t total) {
    (void)done;
    (void)total;
  }

  // Disables "Voltar" and "Avançar" for good; "Cancelar" stays live.
  virtual void DisableNavigation() = 0;
  // While `held`, the installation cannot be cancelled: "Cancelar" (and Esc)
  // is disabled and the close box does nothing. The default holds nothing.
  virtual void HoldCancel(bool held) { (void)held; }
  // Names the programs open in the target folder (`text`) and asks what to
  // do. The default, for a host without the dialog, cancels.
  virtual OpenProgramsChoice AskOpenPrograms(const Text& text) {
    (void)text;
    return OpenProgramsChoice::kCancel;
  }
  // Ends the program with exit status `code` without going back to the
  // wizard: throws ProgramEnd. Test hosts record the call and throw it too.
  [[noreturn]] virtual void EndProgram(ExitCode code) = 0;
};

}  // namespace qs

#endif  // QS_ASSIST_INSTALL_HOST_H_
