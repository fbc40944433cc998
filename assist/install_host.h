// What the installation sequence needs from the wizard window that runs it.
//
// The window class implements this on Windows; tests use a recording fake.
// Nothing here ends the program: the installation returns its exit code to
// the page that started it, and the window (or the silent run) closes on it.
// The one way a run ends early is the window going away while its messages
// are processed (the user closed it): WindowGone then says so, and the
// installation takes itself back as after a cancel.
#ifndef QS_ASSIST_INSTALL_HOST_H_
#define QS_ASSIST_INSTALL_HOST_H_

#include <cstdint>

#include "assist/messages.h"
#include "assist/outcome.h"

namespace qs {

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
  // Whether the window has gone: closed by a handler that ran while its
  // messages were processed ("Cancelar" confirmed, the close box), or the
  // progress window's "Cancelar" in a silent run. Once true it stays true,
  // and nothing more is shown. The default never goes.
  virtual bool WindowGone() const { return false; }
};

}  // namespace qs

#endif  // QS_ASSIST_INSTALL_HOST_H_
