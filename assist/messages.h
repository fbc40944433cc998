// The user's messages: the confirmation and information dialogs and the status
// line of the wizard window.
//
// The wizard's window class implements this on Windows; tests use a recording
// fake that answers from a script. Every routine runs on the GUI thread; the
// dialogs are modal and each call shows a fresh one.
#ifndef QS_ASSIST_MESSAGES_H_
#define QS_ASSIST_MESSAGES_H_

#include "common/text.h"

namespace qs {

class Messages {
 public:
  virtual ~Messages() = default;
  // Asks `text` in the confirmation dialog titled `caption`; true when the
  // user confirmed ("&Confirma" or Enter), false for "Cance&la", Esc or the
  // close box.
  virtual bool AskConfirmation(const Text& text, const Text& caption) = 0;
  // Shows `text` in the information dialog ("Atenção !!!") until it is closed.
  virtual void ShowInformation(const Text& text) = 0;
  // Sets the status line and lets the window process what is pending.
  virtual void ShowOccurrence(const Text& text) = 0;
  // Processes the window messages that are waiting, without changing anything.
  virtual void ProcessMessages() = 0;
};

}  // namespace qs

#endif  // QS_ASSIST_MESSAGES_H_
