/*
 * Exercises SettleOpenPrograms, which deals with programs running from the installation folder and
 * tells whether the run may go on. The fixture's Settle hands it a FakePrograms, a scripted Host
 * and an InstallOutcome; the tests then compare the calls made to the programs, the questions
 * asked, the log and the outcome. A host that asks no questions leads to timed close requests, one
 * that asks leads to the user's choices. Time is the fake's own millisecond count, so waits of 30
 * seconds can be checked exactly.
 */
#include "assist/open_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tests/fake_programs.h"
#include "tests/test_support.h"

namespace qs {
namespace {

using namespace texts;
using C = CloseApplications;
using testing::FakePrograms;

const Text kFolder = "C:\\Quentaro\\DEMO";

// The installation's host: asks the open-programs question from a script
// (when it asks questions at all) and records what it was asked.
class Host : public testing::ProgramsHost {
 public:
  // Chooses between the two ways through SettleOpenPrograms: false for the silent run, true for
  // the wizard.
  bool AsksQuestions() const override { return asks; }
  // Starts out false, so a wizard test has to set it, and set it again after replacing the host.
  bool asks = false;
};

// Compares only the start of each line, so text that follows the path in a log line does not
// matter.
bool HasLine(const std::vector<Text>& lines, const Text& start) {
  return std::any_of(lines.begin(), lines.end(), [&](const Text& l) { return l.starts_with(start); });
}

class OpenProgramsTest : public ::testing::Test {
 protected:
  // Works on the fixture's members and leaves its results there; the outcome is not cleared first,
  // so a test that calls this for several cases must replace the members between them.
  bool Settle(C close = C::kDefault, uint32_t limit_ms = kCloseTimeLimitMs) {
    OpenProgramsPolicy policy;
    policy.close = close;
    policy.limit_ms = limit_ms;
    return SettleOpenPrograms(programs_, host_, outcome_, kFolder, policy);
  }
  const std::vector<Text>& Log() const { return host_.step_log.lines; }

  FakePrograms programs_;
  Host host_;
  InstallOutcome outcome_;
};

TEST(FillText, PutsEachValueInItsPlace) {
  // Values are put in during one pass: the %2 that arrives inside the first value stays as it is
  // and is not replaced by b. A percent sign without a digit is plain text.
  EXPECT_EQ(FillText("%2 e %1, 100%", "a%2", "b"), "b e a%2, 100%");
  // A place with no value given for it keeps its mark.
  EXPECT_EQ(FillText("%3 %", "a"), "%3 %");
}

// Those whose executable lies in the folder or below it, in any case; each
// is named by its path.
TEST_F(OpenProgramsTest, FindsWhatRunsFromTheFolder) {
  programs_.Add(1, "C:\\Quentaro\\DEMO\\DEMO.exe");
  programs_.Add(2, "c:\\quentaro\\demo\\intl\\Ordem.EXE");
  programs_.Add(3, "C:\\Quentaro\\DEMO2\\DEMO2.exe");  // a folder that starts the same
  programs_.Add(4, "C:\\Windows\\notepad.exe");
  programs_.Add(5, "C:\\Windows\\explorer.exe");
  programs_.Add(6, "DEMO.exe");  // a process whose path the system does not tell
  // With kNoClose each program found becomes a failure and none is asked to close, so the list of
  // failures shows exactly what was found.
  EXPECT_FALSE(Settle(C::kNoClose));
  std::vector<Text> names;
  for (const StepFailure& f : outcome_.failures()) names.push_back(f.subject);
  EXPECT_EQ(names, (std::vector<Text>{"C:\\Quentaro\\DEMO\\DEMO.exe", "c:\\quentaro\\demo\\intl\\Ordem.EXE"}));
}

TEST_F(OpenProgramsTest, NothingOpenGoesOnWithoutAWord) {
  programs_.Add(5, "C:\\Windows\\explorer.exe");
  // Lets a question be asked, so the empty question list below means that none was needed.
  host_.asks = true;
  EXPECT_TRUE(Settle());
  EXPECT_TRUE(outcome_.succeeded());
  EXPECT_TRUE(host_.program_questions.empty());
  EXPECT_TRUE(programs_.calls.empty());
}

// A run that asks nothing: each program's answer to the polite requests,
// with each close switch.
TEST_F(OpenProgramsTest, SilentRunClosesWaitsRefusesOrForces) {
  struct Case {
    const char* name;
    C close;
    // Milliseconds from the close message, or from the end-session message, until the program is
    // gone; empty means it does not react to that message. The 31000 of one row falls just past
    // the 30000 limit.
    std::optional<uint32_t> closes_after, ends_session_after;
    // Counts only once a forced end is tried: the two /FORCECLOSEAPPLICATIONS rows that reach
    // 30000 make the same calls and differ in result through this alone.
    bool can_be_ended;
    bool settled;
    ExitCode code;
    // Action, process number and time in milliseconds. With the default limit the end-session
    // message goes out at 10000 and the forced end at 30000. The /NOCLOSEAPPLICATIONS row has a
    // program that would close at once, so its empty list shows that it was not asked.
    std::vector<std::string> calls;
    Text failure;  // the error of the failure, when the run ends
    uint32_t limit_ms = kCloseTimeLimitMs;  // /CLOSEWAIT=
  } cases[] = {
      {"closes on the close message", C::kDefault, 1000, {}, true, true, ExitCode::kSuccess, {"close 1 at 0"}, ""},
      {"/CLOSEAPPLICATIONS", C::kClose, 0, {}, true, true, ExitCode::kSuccess, {"close 1 at 0"}, ""},
      {"closes on the end-session messages", C::kDefault, {}, 500, true, true, ExitCode::kSuccess,
       {"close 1 at 0", "end session 1 at 10000"}, ""},
      {"never closes", C::kDefault, {}, {}, true, false, ExitCode::kTargetNotPrepared,
       {"close 1 at 0", "end session 1 at 10000"}, "programa aberto; n\xE3o fechou em 30 segundos"},
      {"closes too late", C::kDefault, 31000, {}, true, false, ExitCode::kTargetNotPrepared,
       {"close 1 at 0", "end session 1 at 10000"}, "programa aberto; n\xE3o fechou em 30 segundos"},
      {"/NOCLOSEAPPLICATIONS", C::kNoClose, 0, 0, true, false, ExitCode::kTargetNotPrepared, {}, kProgramNotClosed},
      {"/FORCECLOSEAPPLICATIONS, closes", C::kForce, 200, {}, true, true, ExitCode::kSuccess, {"close 1 at 0"}, ""},
      {"/FORCECLOSEAPPLICATIONS, ended", C::kForce, {}, {}, true, true, ExitCode::kSuccess,
       {"close 1 at 0", "end session 1 at 10000", "end 1 at 30000"}, ""},
      {"/FORCECLOSEAPPLICATIONS, cannot be ended", C::kForce, {}, {}, false, false, ExitCode::kTargetNotPrepared,
       {"close 1 at 0", "end session 1 at 10000", "end 1 at 30000"}, "programa aberto; n\xE3o fechou em 30 segundos"},
      // /CLOSEWAIT=3: the end-session messages after a third of the wait.
      {"a shorter wait, never closes", C::kDefault, {}, {}, true, false, ExitCode::kTargetNotPrepared,
       {"close 1 at 0", "end session 1 at 1000"}, "programa aberto; n\xE3o fechou em 3 segundos", 3000},
      {"a shorter wait, ended", C::kForce, {}, {}, true, true, ExitCode::kSuccess,
       {"close 1 at 0", "end session 1 at 1000", "end 1 at 3000"}, "", 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One fixture object serves all rows, so calls, log lines and failures of the row before would
    // otherwise count in this one.
    programs_ = FakePrograms();
    host_ = Host();
    outcome_ = InstallOutcome();
    programs_.Add(1, "C:\\Quentaro\\DEMO\\DEMO.exe");
    // Runs outside the folder; a call to it would show up as a number 5 in the exact comparison of
    // calls.
    programs_.Add(5, "C:\\Windows\\explorer.exe");
    programs_.At(1).closes_after = c.closes_after;
    programs_.At(1).ends_session_after = c.ends_session_after;
    programs_.At(1).can_be_ended = c.can_be_ended;
    EXPECT_EQ(Settle(c.close, c.limit_ms), c.settled);
    EXPECT_EQ(outcome_.exit_code(), c.code);
    EXPECT_EQ(programs_.calls, c.calls);
    EXPECT_TRUE(HasLine(Log(), "Programa aberto: C:\\Quentaro\\DEMO\\DEMO.exe"));
    if (c.settled) {
      EXPECT_TRUE(HasLine(Log(), "Programa fechado pela instala\xE7\xE3o (n\xE3o ser\xE1 aberto novamente): "
                                 "C:\\Quentaro\\DEMO\\DEMO.exe"));
      // The closing text names the program by its file name, while the log and the failures give
      // the full path.
      EXPECT_EQ(outcome_.closed_programs, FillText(kProgramsClosed, "DEMO.exe"));
    } else {
      // An assert, since the lines below index the first failure.
      ASSERT_EQ(outcome_.failures().size(), 1u);
      EXPECT_EQ(outcome_.failures()[0].step, InstallStep::kOpenPrograms);
      EXPECT_EQ(outcome_.failures()[0].subject, "C:\\Quentaro\\DEMO\\DEMO.exe");
      EXPECT_EQ(outcome_.failures()[0].error, c.failure);
      EXPECT_TRUE(outcome_.closed_programs.empty());
    }
  }
}

// Of two programs, the one that closes is named as closed, the other one
// ends the run.
TEST_F(OpenProgramsTest, SilentRunNamesWhatClosedAndWhatDidNot) {
  programs_.Add(1, "C:\\Quentaro\\DEMO\\DEMO.exe");
  programs_.Add(2, "C:\\Quentaro\\DEMO\\config.exe");
  // config.exe gets no delay set and stays open until the limit, so the run ends although DEMO.exe
  // has closed.
  programs_.At(1).closes_after = 100;
  EXPECT_FALSE(Settle());
  ASSERT_EQ(outcome_.failures().size(), 1u);
  EXPECT_EQ(outcome_.failures()[0].subject, "C:\\Quentaro\\DEMO\\config.exe");
  // A failed run still reports what it closed, so the user knows which program to start again.
  EXPECT_EQ(outcome_.closed_programs, FillText(kProgramsClosed, "DEMO.exe"));
  const Text message = outcome_.ClosingMessage("C:\\log.txt");
  EXPECT_TRUE(message.starts_with(kTargetNotPrepared)) << message;
  EXPECT_NE(message.find("C:\\Quentaro\\DEMO\\config.exe: programa aberto"), Text::npos) << message;
}

// The wizard asks; each answer, and what the next look finds.
TEST_F(OpenProgramsTest, WizardAsksUntilNothingIsOpenOrTheUserCancels) {
  using O = OpenProgramsChoice;
  struct Case {
    const char* name;
    C close;
    // The answers in order, one used up for each question.
    std::vector<O> choices;
    bool user_closes_it;  // the user closes the program at the first question
    bool settled;
    ExitCode code;
    std::vector<std::string> calls;
  } cases[] = {
      {"closed by the user, then retry", C::kDefault, {O::kRetry}, true, true, ExitCode::kSuccess, {}},
      {"retry while it still runs, then cancel", C::kDefault, {O::kRetry, O::kCancel}, false, false,
       ExitCode::kCancelledBeforeChanges, {}},
      {"cancel", C::kDefault, {O::kCancel}, false, false, ExitCode::kCancelledBeforeChanges, {}},
      {"closed by the installation", C::kDefault, {O::kClose}, false, true, ExitCode::kSuccess, {"close 1 at 0"}},
      {"/NOCLOSEAPPLICATIONS still asks", C::kNoClose, {O::kRetry}, true, true, ExitCode::kSuccess, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    programs_ = FakePrograms();
    host_ = Host();
    outcome_ = InstallOutcome();
    host_.asks = true;
    // Must be filled after the host is replaced; the check further down that none are left shows
    // that the run asked at least as many questions as the row expects.
    host_.choices.assign(c.choices.begin(), c.choices.end());
    programs_.Add(1, "C:\\Quentaro\\DEMO\\DEMO.exe");
    // The program would close if asked, so the empty call lists of the retry and cancel rows show
    // that those answers send it nothing.
    programs_.At(1).closes_after = 300;
    // Empties the process list while the question is open, so the look after the retry finds
    // nothing.
    if (c.user_closes_it) host_.on_programs_question = [&](const Text&) { programs_.programs.clear(); };
    EXPECT_EQ(Settle(c.close), c.settled);
    EXPECT_EQ(outcome_.exit_code(), c.code);
    EXPECT_EQ(programs_.calls, c.calls);
    EXPECT_TRUE(host_.choices.empty());
    ASSERT_FALSE(host_.program_questions.empty());
    EXPECT_EQ(host_.program_questions[0], FillText(kOpenProgramsAsk, kFolder, "DEMO.exe"));
    // Cancelling is told by the exit code alone and leaves no failure behind.
    EXPECT_TRUE(outcome_.failures().empty());
  }
}

// A program that does not close when the wizard asks it is named again.
TEST_F(OpenProgramsTest, WizardAsksAgainAboutWhatDidNotClose) {
  using O = OpenProgramsChoice;
  // No delay is set, so the program outlasts the close requests that follow the first answer.
  programs_.Add(1, "C:\\Quentaro\\DEMO\\DEMO.exe");
  host_.asks = true;
  host_.choices = {O::kClose, O::kCancel};
  EXPECT_FALSE(Settle());
  EXPECT_EQ(host_.program_questions.size(), 2u);
  // One full wait, spent after kClose; the second question is answered with kCancel and adds no
  // time.
  EXPECT_EQ(programs_.now, kCloseTimeLimitMs);
  EXPECT_EQ(outcome_.exit_code(), ExitCode::kCancelledBeforeChanges);
  EXPECT_TRUE(outcome_.closed_programs.empty());
}

}  // namespace
}  // namespace qs
