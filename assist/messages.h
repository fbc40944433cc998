// The user's messages: the confirmation and information dialogs and the status
// line of the wizard window.
//
// The wizard's window class implements this on Windows; tests use a recording
// fake that answers from a script. Every routine runs on the GUI thread; the
// dialogs are modal and each call shows a fresh one.
#ifndef QS_ASSIST_MESSAGES_H_
#define QS_ASSIST_MESSAGES_H_

#include "assist/step_log.h"
#include "common/text.h"

namespace qs {

// The installer's questions, and what each answer means.
enum class Question {
  kReinstall,     // "replace the previous installation?" no: exit code 2, nothing touched
  kNextDisk,      // "is the disk with the next volume in the drive now?" no: the volume is missing
  kDiskOneAgain,  // "wait until disk 1 is back?" no: go on without it, nothing is read from it any more
  kAbandon,       // "abandon the installation?" (Cancelar was pressed) yes: cancel
};

class Messages {
 public:
  virtual ~Messages() = default;
  // Asks `text` in the confirmation dialog titled `caption`; true when the
  // user confirmed ("&Confirma" or Enter), false for "Cance&la", Esc or the
  // close box.
  virtual bool AskConfirmation(const Text& text, const Text& caption) = 0;
  // Asks one of the installer's questions. A run that asks nothing
  // (/SILENT, /VERYSILENT, /SUPPRESSMSGBOXES) answers it itself, with the
  // command line's answer or the safe one, and logs question and answer.
  // The default asks AskConfirmation.
  virtual bool Ask(Question question, const Text& text, const Text& caption) {
    (void)question;
    return AskConfirmation(text, caption);
  }
  // False when nobody is asked: a "no" from Ask is then no one's choice (a
  // disk that is not there is a failure, not a cancel).
  virtual bool AsksQuestions() const { return true; }
  // Shows `text` in the information dialog ("Atenção !!!") until it is closed.
  virtual void ShowInformation(const Text& text) = 0;
  // Sets the status line and lets the window process what is pending.
  virtual void ShowOccurrence(const Text& text) = 0;
  // Processes the window messages that are waiting, without changing anything.
  virtual void ProcessMessages() = 0;
  // The run's log: every step writes its line here. The default drops them.
  virtual StepLog& Log() { return NoStepLog(); }
};

}  // namespace qs

#endif  // QS_ASSIST_MESSAGES_H_
