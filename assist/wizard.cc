#include "assist/wizard.h"

#include <array>
#include <cctype>
#include <string_view>

#include "assist/record.h"

namespace qs {

namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

Text UpperAscii(Text text) {
  for (char& c : text) c = Upper(c);
  return text;
}

bool IsDeviceName(const Text& name) {
  // Windows takes the part before the first dot (and trailing blanks) as the device.
  Text stem = UpperAscii(TrimRightSpaces(name.substr(0, name.find('.'))));
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  for (auto d : kPlain) {
    if (stem == d) return true;
  }
  if (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
      stem[3] <= '9') {
    return true;
  }
  return false;
}

}  // namespace

bool IsUsableSystemName(const Text& name) {
  if (name.empty()) return false;
  if (name.find_first_not_of('.') == Text::npos) return false;
  if (name.find("..") != Text::npos) return false;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) return false;
    if (Text("<>:\"/\\|?*").find(c) != Text::npos) return false;
  }
  return !IsDeviceName(name);
}

TForm1::TForm1(WizardView& view, FileSystem& fs, InstallSequence& sequence)
    : view_(view), fs_(fs), sequence_(sequence) {}

void TForm1::FormCreate(const Text& source_folder) {
  // Page 1 is the notebook's page from the start: no page-change event.
  page_ = WizardPage::kPagina1;
  view_.ShowPage(page_);
  view_.SetTargetDrive('C');
  // A program folder the system could not tell: the current folder instead.
  view_.SetSourceFolder(source_folder.empty() ? fs_.CurrentDir() : source_folder);
}

void TForm1::SetPage(WizardPage page) {
  if (page == page_) return;
  page_ = page;
  view_.ShowPage(page);
  BookPageChanged();
}

void TForm1::BookPageChanged() {
  if (page_ != WizardPage::kPagina2) return;
  view_.SetCaption(wizard_text::kCaptionPrefix +
                   Columns(values.ConfigRecord, RecordColumns::kTitleFirst, RecordColumns::kTitleLast));
  view_.SetText(WizardText::kRSocial, values.CompanyName);
  view_.Focus(WizardFocus::kRSocial);
}

void TForm1::butAnteriorClick() {
  if (page_ == WizardPage::kPagina2) SetPage(WizardPage::kPagina1);
  view_.EnableButton(WizardButton::kAnterior, page_ == WizardPage::kPagina2);
}

void TForm1::butCancelarClick() {
  if (view_.AskConfirmation(wizard_text::kAskCancel, wizard_text::kAskCancelCaption)) {
    view_.CloseWindow();
  }
}

void TForm1::butOkClick() {
  if (page_ == WizardPage::kPagina1) {
    OkOnPagina1();
  } else {
    OkOnPagina2();
  }
}

bool TForm1::ReadRecord(const Text& path, Text& record) {
  try {
    record = ReadConfigRecord(fs_, path);
    return true;
  } catch (const RecordError&) {
    view_.ShowInformation(wizard_text::kRecordTooLong + path);
    return false;
  }
}

void TForm1::OkOnPagina1() {
  char drive = Upper(view_.TargetDrive());
  if (drive < 'C') {
    view_.ShowInformation(wizard_text::kBadTargetDrive);
    return;
  }

  Text source = view_.SelectedFolder();
  if (!source.empty() && source.back() == '\\') source.pop_back();
  values.SourceFolder = source;

  Text config_path = source + "\\SYSARQ.DB";
  if (!fs_.FileExists(config_path)) {
    view_.ShowPlainMessage(wizard_text::kNoConfigFile);
    view_.Focus(WizardFocus::kOrigem);
    return;
  }

  // The record and the name are checked before any folder work.
  Text record;
  if (!ReadRecord(config_path, record)) return;
  Text system_name = TrimSpaces(Columns(record, RecordColumns::kSystemFirst, RecordColumns::kSystemLast));
  if (!IsUsableSystemName(system_name)) {
    view_.ShowInformation(wizard_text::kBadSystemName);
    return;
  }
  values.ConfigRecord = record;
  values.SystemName = system_name;

  view_.SetText(WizardText::kLabel1,
                Columns(record, RecordColumns::kSerialFirst, RecordColumns::kSerialLast));
  view_.ProcessMessages();

  values.TargetFolder = Text(1, drive) + ":\\Quentaro\\" + values.SystemName;
  const Text& target = values.TargetFolder;

  if (!fs_.SetCurrentDir(target)) {
    view_.ShowOccurrence(wizard_text::kCreatingFolder + target);
    ForceDirectories(fs_, target);
  } else {
    Text question = wizard_text::kReinstall1 + target + wizard_text::kReinstall2 + wizard_text::kReinstall3;
    if (!view_.AskConfirmation(question, wizard_text::kReinstallCaption)) view_.EndProgram();
    Text previous;
    if (!ReadRecord(target + "\\SYSARQ.DB", previous)) return;
    EmptyTargetFolder();
    values.ConfigRecord = MergeConfigRecord(previous, values.ConfigRecord);
  }

  fs_.CreateDir(target + "\\intl");
  values.CompanyName =
      TrimRightSpaces(Columns(values.ConfigRecord, RecordColumns::kCompanyFirst, RecordColumns::kCompanyLast));
  SetPage(WizardPage::kPagina2);
}

void TForm1::EmptyTargetFolder() {
  // Every entry is deleted as a file: sub-folders, read-only files and files
  // in use stay, without a message.
  for (const DirEntry& entry : fs_.List(values.TargetFolder)) {
    view_.ShowOccurrence(wizard_text::kDeletingFile + entry.name);
    fs_.RemoveFile(values.TargetFolder + "\\" + entry.name);
  }
}

void TForm1::OkOnPagina2() {
  Text typed = view_.RSocialText();
  if (TrimRightSpaces(typed).empty()) {
    view_.ShowInformation(wizard_text::kBlankCompany);
    view_.Focus(WizardFocus::kRSocial);
    return;
  }
  values.CompanyName = typed;
  view_.ShowStatusGroup();
  sequence_.Instalar(values, view_);
}

}  // namespace qs
