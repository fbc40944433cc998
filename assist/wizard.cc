#include "assist/wizard.h"

#include "assist/uninstall_entry.h"
#include "assist/journal.h"
#include "assist/record.h"
#include "assist/texts.h"

namespace qs {

namespace {

// The record's fields, each on a line of the log.
void LogRecord(StepLog& log, const Text& path, const Text& record) {
  LogLine(log, texts::kLogRecord, {path});
  LogLine(log, texts::kLogRecordSystem,
                            {TrimSpaces(Columns(record, RecordColumns::kSystemFirst, RecordColumns::kSystemLast))});
  LogLine(log, texts::kLogRecordCompany, {TrimRightSpaces(Columns(record, RecordColumns::kCompanyFirst,
                                                                                RecordColumns::kCompanyLast))});
  LogLine(log, texts::kLogRecordTitle,
                            {TrimRightSpaces(Columns(record, RecordColumns::kTitleFirst, RecordColumns::kTitleLast))});
  LogLine(log, texts::kLogRecordSerial,
                            {Columns(record, RecordColumns::kSerialFirst, RecordColumns::kSerialLast)});
}

}  // namespace

bool IsUsableSystemName(const Text& name) {
  if (name.empty()) return false;
  if (name.find_first_not_of('.') == Text::npos) return false;
  if (name.find("..") != Text::npos) return false;
  // Windows drops trailing dots and blanks from a folder's name: "ABC." and
  // "ABC. ." would name the folder of the system "ABC".
  if (name.back() == '.' || name.back() == ' ') return false;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) return false;
    if (Text("<>:\"/\\|?*").find(c) != Text::npos) return false;
  }
  return !IsDeviceName(name);
}

WizardController::WizardController(WizardView& view, FileSystem& fs, InstallSequence& sequence)
    : view_(view), fs_(fs), sequence_(sequence) {}

void WizardController::Start(const Text& source_folder) {
  // Page 1 is the notebook's page from the start: no page-change event.
  page_ = WizardPage::kSourcePage;
  view_.ShowPage(page_);
  view_.SetTargetDrive('C');
  // A program folder the system could not tell: the current folder instead.
  view_.SetSourceFolder(source_folder.empty() ? fs_.CurrentDir() : source_folder);
}

void WizardController::SetPage(WizardPage page) {
  if (page == page_) return;
  page_ = page;
  view_.ShowPage(page);
  OnPageChanged();
}

void WizardController::OnPageChanged() {
  if (page_ != WizardPage::kCompanyPage) return;
  view_.SetCaption(FillPlaceholders(texts::kInstallingTitle, {Columns(values.config_record, RecordColumns::kTitleFirst,
                                                                       RecordColumns::kTitleLast)}));
  view_.SetText(WizardText::kCompanyName, values.company_name);
  view_.Focus(WizardFocus::kCompanyName);
}

void WizardController::OnBack() {
  if (page_ == WizardPage::kCompanyPage) SetPage(WizardPage::kSourcePage);
  view_.EnableButton(WizardButton::kBack, page_ == WizardPage::kCompanyPage);
}

void WizardController::OnCancel() {
  if (view_.Ask(Question::kAbandon, texts::kAskCancel, texts::kInstallationCaption)) {
    view_.CloseWindow();
  }
}

ExitCode WizardController::OnWindowClosed() {
  outcome.Cancelled();
  return outcome.exit_code();
}

PageResult WizardController::OnNext() {
  return page_ == WizardPage::kSourcePage ? NextOnSourcePage() : NextOnCompanyPage();
}

PageResult WizardController::Refuse(const Text& text) {
  view_.ShowInformation(text);
  return PageResult::Stay(text);
}

std::optional<PageResult> WizardController::ReadRecord(const Text& path, Text& record, bool must_read) {
  try {
    Status why;
    record = ReadConfigRecord(fs_, path, &why);
    if (why || !must_read) return std::nullopt;
    // Not a bad record: one the system would not give (locked, a read error).
    const Text message = texts::kCannotReadFile + path;
    view_.Log().Line(why.text().empty() ? message : message + " (" + why.text() + ")");
    return Refuse(message);
  } catch (const RecordError&) {
    return Refuse(texts::kRecordTooLong + path);
  }
}

Text InstallationLockName(const Text& system_name) { return "Quentaro Setup " + system_name; }

bool WizardController::TakeInstallationLock(const Text& system_name) {
  if (lock == nullptr) return true;
  Text reason;
  switch (lock->Take(InstallationLockName(system_name), reason)) {
    case LockResult::kTaken: return true;
    case LockResult::kUnavailable:
      // Nothing tells whether another run is going on: this one goes on.
      LogLine(view_.Log(), texts::kLogLockUnavailable, {reason});
      return true;
    case LockResult::kHeldElsewhere: break;
  }
  outcome.Failed(InstallStep::kInstallationLock, system_name, texts::kAnotherInstallationRunning);
  view_.ShowInformation(texts::kAnotherInstallationRunning);
  return false;
}

PageResult WizardController::NextOnSourcePage() {
  const char drive = WindowsUpperCase(Text(1, view_.TargetDrive()))[0];
  if (drive < 'C') return Refuse(texts::kBadTargetDrive);

  Text source = view_.SelectedFolder();
  if (!source.empty() && source.back() == '\\') source.pop_back();
  values.source_folder = source;
  LogLine(view_.Log(), texts::kLogSource, {source});

  Text config_path = JoinPath(source, kRecordFileName);
  if (!fs_.FileExists(config_path)) {
    view_.ShowPlainMessage(texts::kNoConfigFile);
    view_.Focus(WizardFocus::kSourceFolders);
    return PageResult::Stay(texts::kNoConfigFile);
  }

  // The record and the name are checked before any folder work.
  Text record;
  if (auto refused = ReadRecord(config_path, record, true)) return *refused;
  Text system_name = TrimSpaces(Columns(record, RecordColumns::kSystemFirst, RecordColumns::kSystemLast));
  if (!IsUsableSystemName(system_name)) return Refuse(texts::kBadSystemName);
  if (record.size() < kCompleteRecordLength) return Refuse(texts::kRecordTooShort + config_path);
  values.config_record = record;
  values.system_name = system_name;
  LogRecord(view_.Log(), config_path, record);
  view_.Log().SystemKnown(system_name);
  if (!TakeInstallationLock(system_name)) return PageResult::End(outcome.exit_code());

  view_.SetText(WizardText::kSerialNumber,
                Columns(record, RecordColumns::kSerialFirst, RecordColumns::kSerialLast));
  view_.ProcessMessages();
  // The window went away meanwhile (the close box): the program ends.
  if (view_.WindowGone()) return PageResult::End(ExitCode::kCancelledDuringInstallation);

  values.target_folder = JoinPath(Text(1, drive) + ":\\Quentaro", values.system_name);
  const Text& target = values.target_folder;
  LogLine(view_.Log(), texts::kLogTarget, {target});

  // An installation cut short here (a power cut, the process ended) is
  // recovered before anything else: the previous installation back exactly,
  // or the new one finished when it was complete.
  switch (RecoverInterruptedInstallation(fs_, target, view_.Log(), sequence_.Registry(),
                                         UninstallKeyPath("Quentaro " + system_name))) {
    case RecoveryResult::kNothingPending: break;
    case RecoveryResult::kPreviousPutBack:
      sequence_.Recovered(target, view_.Log());
      view_.ShowInformation(texts::kRecoveredPrevious + target);
      break;
    case RecoveryResult::kCompleted:
      sequence_.Recovered(target, view_.Log());
      view_.ShowInformation(texts::kRecoveredCompleted + target);
      break;
    case RecoveryResult::kIncomplete: return Refuse(texts::kRecoveryIncomplete + target);
    case RecoveryResult::kRefused: return Refuse(texts::kRecoveryRefused + JoinPath(target, kJournalName));
  }

  // Nothing on the target changes here: the installation sequence creates
  // the folder, or sets the previous installation's files aside, once page
  // 2's forward button starts it.
  if (fs_.DirExists(target)) {
    const Text question = FillPlaceholders(texts::kReinstall, {target});
    if (!view_.Ask(Question::kReinstall, question, texts::kAttentionCaption)) {
      outcome.Cancelled();
      return PageResult::End(outcome.exit_code());
    }
    Text previous;
    if (auto refused = ReadRecord(JoinPath(target, kRecordFileName), previous)) return *refused;
    // A previous record that ends before the serial number is not one to
    // keep the columns of; one that lacks only the unused columns before
    // column 141 is completed with blanks so that column 141 stays in place.
    if (previous.size() < kCompleteRecordLength) previous.clear();
    if (!previous.empty() && previous.size() < kRecordLength - 1) previous.resize(kRecordLength - 1, ' ');
    values.config_record = MergeConfigRecord(previous, values.config_record);
  }

  values.company_name =
      TrimRightSpaces(Columns(values.config_record, RecordColumns::kCompanyFirst, RecordColumns::kCompanyLast));
  if (!company_given.empty()) values.company_name = company_given;
  SetPage(WizardPage::kCompanyPage);
  return PageResult::GoOn();
}

PageResult WizardController::NextOnCompanyPage() {
  Text typed = view_.CompanyNameText();
  if (TrimRightSpaces(typed).empty()) {
    PageResult refused = Refuse(texts::kBlankCompany);
    view_.Focus(WizardFocus::kCompanyName);
    return refused;
  }
  // A character the record cannot hold would come back as another one: the
  // name is refused as typed, and stays in the box to be mended.
  if (FindUnrecordable(typed) != Text::npos) {
    PageResult refused = Refuse(texts::kUnrecordableCompany + Text(1, UnrecordableCharacter()));
    view_.Focus(WizardFocus::kCompanyName);
    return refused;
  }
  values.company_name = typed;
  view_.ShowStatusGroup();
  return PageResult::End(sequence_.Install(values, view_, outcome));
}

}  // namespace qs
