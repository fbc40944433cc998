/*
 * Drives InstallOutcome by hand, with no installation running, and checks what a caller reads from
 * it at the end: the exit code and the closing message. Each test reports events in the order an
 * installation might meet them (changes started, a step failed, a cancel), then compares the
 * answers. That order matters, because the first failure or cancel fixes the exit code and later
 * events leave it alone. A failure reported again with the same details is expected to count once,
 * in the list and for the listener alike.
 */
#include "assist/outcome.h"

#include <gtest/gtest.h>

#include <functional>

#include "assist/install.h"

namespace qs {
namespace {

using S = InstallStep;

// A failure's code follows from its step, not from whether changes had begun: the shortcut row
// never calls ChangesStarted and still expects kInstallationFailed. For a cancel it is
// ChangesStarted that separates the "before changes" code from the "during installation" one.
TEST(InstallOutcome, ExitCodeIsTheFirstFailureOrCancel) {
  struct Case {
    const char* name;
    std::function<void(InstallOutcome&)> run;
    ExitCode want;
  } cases[] = {
      {"nothing happened", [](InstallOutcome&) {}, ExitCode::kSuccess},
      {"changes alone", [](InstallOutcome& o) { o.ChangesStarted(); }, ExitCode::kSuccess},
      {"bad switch", [](InstallOutcome& o) { o.Failed(S::kCommandLine, "/FOO", "x"); }, ExitCode::kCouldNotStart},
      {"log not created", [](InstallOutcome& o) { o.Failed(S::kLog, "C:\\x.log", "x"); }, ExitCode::kCouldNotStart},
      {"no record", [](InstallOutcome& o) { o.Failed(S::kReadRecord, "SYSARQ.DB", "x"); }, ExitCode::kCouldNotStart},
      {"target", [](InstallOutcome& o) { o.Failed(S::kPrepareTarget, "C:\\Q", "x"); }, ExitCode::kTargetNotPrepared},
      {"free space", [](InstallOutcome& o) { o.Failed(S::kFreeSpace, "C:", "x"); }, ExitCode::kTargetNotPrepared},
      {"set check", [](InstallOutcome& o) { o.Failed(S::kCheckSet, "S.BCK", "x"); }, ExitCode::kTargetNotPrepared},
      {"damaged archive",
       [](InstallOutcome& o) {
         o.ChangesStarted();
         o.Failed(S::kRestoreArchive, "S.BCK", "x");
       },
       ExitCode::kInstallationFailed},
      {"shortcut", [](InstallOutcome& o) { o.Failed(S::kDesktopShortcut, "", "x"); }, ExitCode::kInstallationFailed},
      {"declined reinstallation", [](InstallOutcome& o) { o.Cancelled(); }, ExitCode::kCancelledBeforeChanges},
      {"disk prompt cancelled",
       [](InstallOutcome& o) {
         o.ChangesStarted();
         o.Cancelled();
       },
       ExitCode::kCancelledDuringInstallation},
      {"cancel after a damaged archive",
       [](InstallOutcome& o) {
         o.ChangesStarted();
         o.Failed(S::kRestoreArchive, "S.BCK", "x");
         o.Cancelled();
       },
       ExitCode::kInstallationFailed},
      {"failure while cancelling",
       [](InstallOutcome& o) {
         // The same kinds of event as in the row above with cancel and failure swapped: the cancel
         // came first, so the failed record write must not turn the code into kInstallationFailed.
         o.ChangesStarted();
         o.Cancelled();
         o.Failed(S::kWriteRecord, "SYSARQ.DB", "x");
       },
       ExitCode::kCancelledDuringInstallation},
      {"target fails, later steps too",
       [](InstallOutcome& o) {
         // The copy failure must not replace the code the target's failure has already fixed.
         o.Failed(S::kPrepareTarget, "C:\\Q", "x");
         o.Failed(S::kCopyFile, "config.exe", "x");
       },
       ExitCode::kTargetNotPrepared},
  };
  for (const Case& c : cases) {
    // Each row needs a fresh outcome, since events accumulate and the first row's failure would
    // decide the rows after it.
    InstallOutcome outcome;
    c.run(outcome);
    EXPECT_EQ(outcome.exit_code(), c.want) << c.name;
    EXPECT_EQ(outcome.succeeded(), c.want == ExitCode::kSuccess) << c.name;
  }
}

TEST(InstallOutcome, ClosingMessage) {
  const Text log = "C:\\Users\\ana\\AppData\\Local\\Temp\\Setup SISCOM 2026-12-16 08.22.16.log";
  const Text see_log = "\r\n\r\n" + Text(texts::kSeeLog) + log;

  InstallOutcome success;
  success.ChangesStarted();
  // A log path is passed, yet the success text must come back without it.
  EXPECT_EQ(success.ClosingMessage(log), "Instala\xE7\xE3o executada com sucesso");

  // A cancel reads the same whether or not changes had started, unlike its exit code, and leaves
  // the log out too.
  for (bool changed : {false, true}) {
    InstallOutcome cancelled;
    if (changed) cancelled.ChangesStarted();
    cancelled.Cancelled();
    EXPECT_EQ(cancelled.ClosingMessage(log), texts::kInstallationCancelled);
  }

  InstallOutcome one;
  one.Failed(S::kReadRecord, "D:\\SYSARQ.DB", "arquivo ausente");
  EXPECT_EQ(one.ClosingMessage(log),
            Text(texts::kCouldNotStart) + "\r\n- D:\\SYSARQ.DB: arquivo ausente" + see_log);

  InstallOutcome target;
  target.Failed(S::kPrepareTarget, "C:\\Quentaro\\SISCOM", "Acesso negado.");
  // With an empty log path the closing paragraph that points to the log disappears, blank line
  // included.
  EXPECT_EQ(target.ClosingMessage(""),
            Text(texts::kTargetNotPrepared) + "\r\n- C:\\Quentaro\\SISCOM: Acesso negado.");

  // The first three are named, the rest counted; a failure without a subject shows its error alone.
  InstallOutcome many;
  // Five failures are reported, so three are named and 5 - 3 = 2 are counted. The later cancel
  // leaves the failure heading in place but still shows in cancelled(), and adds no entry to
  // failures().
  many.ChangesStarted();
  many.Failed(S::kRestoreArchive, "SISCOM.BCK", "CRC error in SISCOM.exe");
  many.Failed(S::kDesktopShortcut, "", "sem atalho");
  many.Failed(S::kCopyFile, "config.exe", "disco cheio");
  many.Failed(S::kCopyFile, "campos.txt", "disco cheio");
  many.Failed(S::kProgramGroup, "Quentaro Ltda.", "sem resposta");
  many.Cancelled();
  EXPECT_EQ(many.ClosingMessage(log), Text(texts::kInstallationFailed) +
                                          "\r\n- SISCOM.BCK: CRC error in SISCOM.exe"
                                          "\r\n- sem atalho"
                                          "\r\n- config.exe: disco cheio"
                                          "\r\ne mais 2 erro(s)." +
                                          see_log);
  EXPECT_TRUE(many.cancelled());
  EXPECT_EQ(many.failures().size(), 5u);
}

// A failure met twice (the entry's, then the restore's stop on that entry)
// is listed once; the same file failing otherwise is listed again.
TEST(InstallOutcome, EachFailureIsListedOnce) {
  InstallOutcome outcome;
  int told = 0;
  // The listener is set before the first failure so that it sees them all; of three reports it
  // must hear two, the repeated one being dropped before it is told.
  outcome.on_failure = [&told](const StepFailure&) { ++told; };
  outcome.Failed(InstallStep::kRestoreArchive, "C:\\Q\\a.dat", "arquivo danificado");
  outcome.Failed(InstallStep::kRestoreArchive, "C:\\Q\\a.dat", "arquivo danificado");
  outcome.Failed(InstallStep::kRestoreArchive, "C:\\Q\\a.dat", "volume danificado ou de outro conjunto");
  EXPECT_EQ(outcome.failures().size(), 2u);
  EXPECT_EQ(told, 2);
  const Text message = outcome.ClosingMessage("");
  // First and last position are equal only if the text does not occur twice. The third report does
  // not match, its error starting with "volume".
  EXPECT_EQ(message.find("a.dat: arquivo danificado"), message.rfind("a.dat: arquivo danificado"));
}

}  // namespace
}  // namespace qs
