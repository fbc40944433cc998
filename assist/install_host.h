// What the installation sequence needs from the wizard window that runs it.
//
// The window class implements this on Windows; tests use a recording fake.
#ifndef QS_ASSIST_INSTALL_HOST_H_
#define QS_ASSIST_INSTALL_HOST_H_

#include "assist/messages.h"

namespace qs {

class InstallHost : public Messages {
 public:
  // Disables "Voltar" and "Avançar" for good; "Cancelar" stays live.
  virtual void DisableNavigation() = 0;
  // Ends the program at once with exit status 0, without returning to the
  // window. Fakes throw instead, so that a test can see where it ended.
  [[noreturn]] virtual void EndProgram() = 0;
};

}  // namespace qs

#endif  // QS_ASSIST_INSTALL_HOST_H_
