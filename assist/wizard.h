// The wizard's page logic: the handlers of the two-page window `Form1`.
//
// TForm1 decides everything the wizard does between the start of the program
// and the installation sequence: which page shows, which buttons are live, the
// check of the installation set, the reading of its SYSARQ.DB and the
// preparation of the target folder. It talks to the window only through
// WizardView and to the disk only through FileSystem, so it runs natively under
// tests. The installation itself is handed to an InstallSequence, which never
// returns to the wizard (it ends the program through InstallHost::EndProgram).
#ifndef QS_ASSIST_WIZARD_H_
#define QS_ASSIST_WIZARD_H_

#include "assist/install_host.h"
#include "assist/values.h"
#include "assist/wizard_view.h"
#include "common/fs.h"
#include "common/text.h"

namespace qs {

// The installation sequence that the forward button on page 2 starts. It reads
// and updates the installation values and reports through `host`.
class InstallSequence {
 public:
  virtual ~InstallSequence() = default;
  virtual void Instalar(InstallValues& values, InstallHost& host) = 0;
};

// The wizard's own texts (Windows-1252).
namespace wizard_text {
inline constexpr char kFormCaption[] = "Instala\xE7\xE3o de Software";
inline constexpr char kCaptionPrefix[] = "Instalando ";
inline constexpr char kAskCancel[] = "Confirma o abandono da instala\xE7\xE3o?";
inline constexpr char kAskCancelCaption[] = "Instala\xE7\xE3o";
inline constexpr char kBadTargetDrive[] = "Drive de Destino inv\xE1lido";
inline constexpr char kNoConfigFile[] =
    "N\xE3o existe Arquivo de Configura\xE7\xE3o no Drive de Origem. Se estiver executando o "
    "instalador dentro de um arquivo compactado, descompacte-o em uma pasta criada somente com "
    "esta finalidade e execute o instalador desta pasta. Em caso de d\xFAvida, entre em contato "
    "com nosso suporte pelo telefax (11) 3061-0840 ou pelo e-mail suporte@quentaro.com.br.";
inline constexpr char kBadSystemName[] =
    "Arquivo de Configura\xE7\xE3o inv\xE1lido: nome do sistema ausente ou inv\xE1lido";
// Followed by the file's path.
inline constexpr char kRecordTooLong[] =
    "Arquivo de Configura\xE7\xE3o inv\xE1lido (linha com mais de 65.535 caracteres): ";
inline constexpr char kCreatingFolder[] = "Criando pasta ";
inline constexpr char kReinstallCaption[] = "Aten\xE7\xE3o !!!";
inline constexpr char kReinstall1[] =
    "Sistema j\xE1 foi instalado previamente. Para continuar com a instala\xE7\xE3o, todos os "
    "arquivos da pasta ";
inline constexpr char kReinstall2[] = " ser\xE3o exclu\xED" "dos. ";
inline constexpr char kReinstall3[] = "Continua com a instala\xE7\xE3o?";
inline constexpr char kDeletingFile[] = "Excluindo arquivo ";
inline constexpr char kBlankCompany[] = "Raz\xE3o Social em branco";
}  // namespace wizard_text

// Whether `name` can stand as the last folder of C:\Quentaro\<name>: not empty,
// not made of dots only (".", ".." would name Quentaro or the drive root), no
// "..", no control character and none of <>:"/\|?*, and not a device name
// (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, also followed by an extension).
bool IsUsableSystemName(const Text& name);

class TForm1 {
 public:
  // `view`, `fs` and `sequence` must outlive the form.
  TForm1(WizardView& view, FileSystem& fs, InstallSequence& sequence);

  // Shows page 1, the target drive C and `source_folder` (the folder that holds
  // setup.exe: the installation set) in the directory list; the process's
  // current folder when `source_folder` is empty.
  void FormCreate(const Text& source_folder);
  // After the notebook has switched: page 2 sets the caption from the record's
  // title, fills RSocial with CompanyName and focuses it.
  void BookPageChanged();
  // "Voltar": back to page 1 from page 2; leaves the button disabled.
  void butAnteriorClick();
  // "Cancelar": asks, then closes the window when confirmed.
  void butCancelarClick();
  // "Avançar": page 1 checks the source and prepares the target, page 2
  // checks the company name and runs the installation sequence.
  void butOkClick();

  WizardPage Page() const { return page_; }
  InstallValues values;

 private:
  void SetPage(WizardPage page);
  void OkOnPagina1();
  void OkOnPagina2();
  // Reads a record; on a record outside the format tells the user and returns false.
  bool ReadRecord(const Text& path, Text& record);
  void EmptyTargetFolder();

  WizardView& view_;
  FileSystem& fs_;
  InstallSequence& sequence_;
  WizardPage page_ = WizardPage::kPagina1;
};

}  // namespace qs

#endif  // QS_ASSIST_WIZARD_H_
