// The installation sequence: everything the wizard does after the user has
// confirmed the company name on page 2, and the archive component's two events.
//
// Instalar writes the record, copies the maintenance program, restores the
// system's and the database engine's archives, moves the engine's language
// files, runs the file-ordering tool and waits for it, asks for disk 1 again,
// registers the system with the shell and ends the program. It reports each
// step on the status line and never returns to the wizard: it ends through
// InstallHost::EndProgram, or an error it does not handle (a record that cannot
// be written, an unreadable archive header, no shell-link object) leaves it
// for the wizard's general error report.
//
// The Installer holds references to its platform pieces; they must outlive it.
#ifndef QS_ASSIST_INSTALL_H_
#define QS_ASSIST_INSTALL_H_

#include <cstdint>
#include <memory>

#include "assist/install_host.h"
#include "assist/process_watch.h"
#include "assist/shell.h"
#include "assist/values.h"
#include "assist/wizard.h"
#include "backup/restorer.h"
#include "common/fs.h"
#include "common/text.h"

namespace qs {

// The sequence's texts (Windows-1252).
namespace install_text {
inline constexpr char kStarting[] = "Iniciando a instala\xE7\xE3o";
inline constexpr char kUpdatingConfig[] = "Atualizando arquivo de configura\xE7\xE3o";  // then 2, 4, 6, 8 dots
inline constexpr char kUpdatingProgram[] = "Atualizando m\xF3" "dulo execut\xE1vel";
inline constexpr char kInstallingFile[] = "Instalando arquivo ";  // + the archive's file name
inline constexpr char kChecking[] = "Verificando integridade dos arquivos. AGUARDE";  // then 10 or 12 dots
inline constexpr char kCaption[] = "Instala\xE7\xE3o";
inline constexpr char kInsertDisk[] = "Coloque o disco 4/4 ou 1/3 da Instala\xE7\xE3o no drive <";  // + letter + ">"
inline constexpr char kInsertDisk1[] = "Coloque novamente o disco 1 da Instala\xE7\xE3o no drive <";  // + letter + ">"
inline constexpr char kCancelled[] = "Instala\xE7\xE3o cancelada !";
inline constexpr char kSucceeded[] = "Instala\xE7\xE3o executada com sucesso";
}  // namespace install_text

class Installer : public InstallSequence {
 public:
  // `boxes` shows the archive component's error box (may be null: the
  // component's report is then dropped).
  Installer(FileSystem& fs, ShellPlatform& shell, ProcessList& processes, bck::BackupBoxes* boxes);

  void Instalar(InstallValues& values, InstallHost& host) override;

  // The archive restorer's events while Instalar restores; both answer
  // whether the restore goes on.
  bool BFProgress(const Text& Filename, bck::Percentage Percent);
  bool BFNeedDisk(uint16_t DiskID);

  // The longest the wait for the ordering tool sleeps between two counts of
  // its processes; it wakes earlier when the tool ends or the window has
  // messages.
  uint32_t wait_slice_ms = 200;

 private:
  void WriteRecord();
  void RestoreArchives();
  void MoveLanguageFiles();
  void RunOrderingTool();
  void AskForDisk1();
  // Tells the user the installation was cancelled and ends the program.
  void Cancel();
  // The source drive's letter and ">", closing the prompts' "<".
  Text DriveLetterClosed() const;

  FileSystem& fs_;
  ShellPlatform& shell_;
  ProcessList& processes_;
  bck::ArchiveRestorer BF;
  // Set while Instalar runs.
  InstallValues* values_ = nullptr;
  InstallHost* host_ = nullptr;
  // The first volume of the archive being restored.
  Text archive_;
};

// The archive component's boxes on the machine the program runs on: a modal
// message box on Windows, standard error natively.
std::unique_ptr<bck::BackupBoxes> NewBackupBoxes();

}  // namespace qs

#endif  // QS_ASSIST_INSTALL_H_
