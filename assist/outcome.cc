#include "assist/outcome.h"

#include <string>
#include <utility>

#include "assist/install.h"

namespace qs {

Text ExitCodeMeaning(ExitCode code) {
  switch (code) {
    case ExitCode::kSuccess: return "a instala\xE7\xE3o foi conclu\xED" "da";
    case ExitCode::kCouldNotStart:
      return "n\xE3o p\xF4" "de ser iniciada (linha de comando ou arquivo de configura\xE7\xE3o inv\xE1lido)";
    case ExitCode::kCancelledBeforeChanges:
      return "cancelada antes de qualquer altera\xE7\xE3o (inclusive quando a reinstala\xE7\xE3o \xE9 recusada)";
    case ExitCode::kTargetNotPrepared:
      return "a pasta de destino n\xE3o p\xF4" "de ser preparada (pasta, espa\xE7o livre, verifica\xE7\xE3o do "
             "conjunto)";
    case ExitCode::kInstallationFailed: return "a instala\xE7\xE3o falhou (arquivo danificado ou ausente, "
                                               "arquivo n\xE3o gravado...)";
    case ExitCode::kCancelledDuringInstallation: return "cancelada durante a instala\xE7\xE3o";
  }
  return {};
}

ExitCode FailureExitCode(InstallStep step) {
  switch (step) {
    case InstallStep::kCommandLine:
    case InstallStep::kLog:
    case InstallStep::kReadRecord:
      return ExitCode::kCouldNotStart;
    case InstallStep::kPrepareTarget:
    case InstallStep::kFreeSpace:
    case InstallStep::kCheckSet:
      return ExitCode::kTargetNotPrepared;
    case InstallStep::kWriteRecord:
    case InstallStep::kCopyFile:
    case InstallStep::kRestoreArchive:
    case InstallStep::kMoveLanguageFiles:
    case InstallStep::kOrderingTool:
    case InstallStep::kProgramGroup:
    case InstallStep::kDesktopShortcut:
    case InstallStep::kUninstallData:
    case InstallStep::kUninstallEntry:
      return ExitCode::kInstallationFailed;
  }
  return ExitCode::kInstallationFailed;
}

Text StepName(InstallStep step) {
  switch (step) {
    case InstallStep::kCommandLine: return "Linha de comando";
    case InstallStep::kLog: return "Log da instala\xE7\xE3o";
    case InstallStep::kReadRecord: return "Arquivo de configura\xE7\xE3o";
    case InstallStep::kPrepareTarget: return "Pasta de destino";
    case InstallStep::kFreeSpace: return "Espa\xE7o livre";
    case InstallStep::kCheckSet: return "Verifica\xE7\xE3o do conjunto de instala\xE7\xE3o";
    case InstallStep::kWriteRecord: return "Grava\xE7\xE3o da configura\xE7\xE3o";
    case InstallStep::kCopyFile: return "C\xF3pia de arquivo";
    case InstallStep::kRestoreArchive: return "Restaura\xE7\xE3o de arquivos";
    case InstallStep::kMoveLanguageFiles: return "Arquivos de idioma";
    case InstallStep::kOrderingTool: return "Ordena\xE7\xE3o de arquivos";
    case InstallStep::kProgramGroup: return "Grupo de programas";
    case InstallStep::kDesktopShortcut: return "Atalho na \xE1rea de trabalho";
    case InstallStep::kUninstallData: return "Dados de desinstala\xE7\xE3o";
    case InstallStep::kUninstallEntry: return "Registro no Windows";
  }
  return {};
}

void InstallOutcome::Failed(InstallStep step, Text subject, Text error) {
  if (!ended_by_) ended_by_ = FailureExitCode(step);
  failures_.push_back({step, std::move(subject), std::move(error)});
  if (on_failure) on_failure(failures_.back());
}

void InstallOutcome::Cancelled() {
  cancelled_ = true;
  if (!ended_by_) {
    ended_by_ = changes_started_ ? ExitCode::kCancelledDuringInstallation : ExitCode::kCancelledBeforeChanges;
  }
}

Text InstallOutcome::ClosingMessage(const Text& log_path) const {
  switch (exit_code()) {
    case ExitCode::kSuccess: return texts::kSucceeded;
    case ExitCode::kCancelledBeforeChanges:
    case ExitCode::kCancelledDuringInstallation: return texts::kInstallationCancelled;
    case ExitCode::kCouldNotStart:
    case ExitCode::kTargetNotPrepared:
    case ExitCode::kInstallationFailed: break;
  }
  Text message = exit_code() == ExitCode::kCouldNotStart       ? texts::kCouldNotStart
                 : exit_code() == ExitCode::kTargetNotPrepared ? texts::kTargetNotPrepared
                                                               : texts::kInstallationFailed;
  size_t shown = 0;
  for (const StepFailure& failure : failures_) {
    if (shown == kMessageFailures) break;
    message += "\r\n- ";
    if (!failure.subject.empty()) message += failure.subject + ": ";
    message += failure.error;
    ++shown;
  }
  if (failures_.size() > shown) {
    message += "\r\n" + Text(texts::kMoreFailures) + std::to_string(failures_.size() - shown) +
               texts::kMoreFailuresEnd;
  }
  if (!log_path.empty()) message += "\r\n\r\n" + Text(texts::kSeeLog) + log_path;
  return message;
}

}  // namespace qs
