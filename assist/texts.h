// Every text the wizard and the installation show the user, in one table, as
// installers keep them: Windows-1252, exactly as the user reads them.
//
// Texts followed by "+" in a comment are the fixed part of a message that the
// caller completes (a path, a name, a drive letter). In whole sentences,
// "%1", "%2" ... stand for the values the caller puts in (FillPlaceholders
// of common/text.h), wherever the sentence's word order puts them.
#ifndef QS_ASSIST_TEXTS_H_
#define QS_ASSIST_TEXTS_H_

namespace qs::texts {

// Titles shared by several windows.
inline constexpr char kProgramTitle[] = "Setup";  // plain message boxes and the general error report
inline constexpr char kInstallationCaption[] = "Instala\xE7\xE3o";  // questions, disk prompts
inline constexpr char kAttentionCaption[] = "Aten\xE7\xE3o !!!";    // the information dialog, the reinstall question

// The wizard window's captions.
inline constexpr char kSourceFolderGroup[] = "Pasta de Origem";
inline constexpr char kTargetDriveGroup[] = "Drive de Destino";
inline constexpr char kSerialNumberGroup[] = "N\xFAmero de S\xE9rie";
inline constexpr char kCompanyNameGroup[] = "Raz\xE3o Social";
inline constexpr char kStatusGroup[] = "Ocorr\xEAncia";
// "&" marks the access key (Alt + the letter).
inline constexpr char kCancelButton[] = "&Cancelar";
inline constexpr char kBackButton[] = "&Voltar";
inline constexpr char kNextButton[] = "&Avan\xE7" "ar";

// The dialogs' buttons.
inline constexpr char kConfirmButton[] = "&Confirma";
inline constexpr char kDialogCancelButton[] = "Cance&la";
inline constexpr char kOkButton[] = "O&k";

// The wizard's pages.
inline constexpr char kWizardTitle[] = "Instala\xE7\xE3o de Software";
inline constexpr char kInstallingTitlePrefix[] = "Instalando ";
inline constexpr char kAskCancel[] = "Confirma o abandono da instala\xE7\xE3o?";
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
// Followed by the file's path: a record that ends before the serial number's
// columns would shift the company name out of its own when rebuilt.
inline constexpr char kRecordTooShort[] =
    "Arquivo de Configura\xE7\xE3o inv\xE1lido (registro incompleto): ";
inline constexpr char kCreatingFolder[] = "Criando pasta ";
// %1: the target folder.
inline constexpr char kReinstall[] =
    "Sistema j\xE1 foi instalado previamente. Para continuar com a instala\xE7\xE3o, todos os "
    "arquivos da pasta %1 ser\xE3o substitu\xED" "dos. Os arquivos que nenhuma instala\xE7\xE3o gravou (dados, "
    "arquivos alterados) ser\xE3o guardados dentro dela, na pasta \"Arquivos anteriores\" com a data e a hora da "
    "instala\xE7\xE3o. Continua com a instala\xE7\xE3o?";
inline constexpr char kDeletingFile[] = "Excluindo arquivo ";
inline constexpr char kBlankCompany[] = "Raz\xE3o Social em branco";
// Followed by the character, which the configuration file cannot hold.
inline constexpr char kUnrecordableCompany[] = "Raz\xE3o Social com caractere n\xE3o permitido: ";

// The installation sequence.
inline constexpr char kStarting[] = "Iniciando a instala\xE7\xE3o";
inline constexpr char kUpdatingConfig[] = "Atualizando arquivo de configura\xE7\xE3o";  // then 2, 4, 6, 8 dots
inline constexpr char kUpdatingProgram[] = "Atualizando m\xF3" "dulo execut\xE1vel";
inline constexpr char kInstallingFile[] = "Instalando arquivo ";  // + the archive's file name
inline constexpr char kChecking[] = "Verificando integridade dos arquivos. AGUARDE";  // then 10 or 12 dots
// The prompt for a further disk: kInsertVolume + "2 de 3 (DEMO.002)" + kInDrive + "A:" + kInsertVolumeEnd.
inline constexpr char kInsertVolume[] = "Coloque o disco ";
inline constexpr char kDiskOf[] = " de ";  // between the disk's number and the count of disks
inline constexpr char kInDrive[] = " no drive ";
inline constexpr char kInsertVolumeEnd[] = " e clique em Confirma.";
// A disk in the drive that is not the one asked for: kDiskInDrive + "A:" +
// kDiskNotOfThisSet + "DEMO.002" + kDiskOfAnotherSet (another set or version, or
// damaged), or kDiskInDrive + "A:" +
// kDiskIs + "3 de 3 (DEMO.003)" + kDiskNotWanted + "2" + ".".
inline constexpr char kDiskInDrive[] = "O disco no drive ";
inline constexpr char kDiskNotOfThisSet[] = " n\xE3o confere com este conjunto de instala\xE7\xE3o: ";
inline constexpr char kDiskOfAnotherSet[] = " \xE9 de outro conjunto, de outra vers\xE3o ou est\xE1 danificado.";
inline constexpr char kDiskIs[] = " \xE9 o disco ";
inline constexpr char kDiskNotWanted[] = " deste conjunto, n\xE3o o disco ";
inline constexpr char kInsertDisk1[] = "Coloque novamente o disco 1 da Instala\xE7\xE3o no drive <";  // + letter + ">"
inline constexpr char kInstallationCancelled[] = "Instala\xE7\xE3o cancelada !";
inline constexpr char kSucceeded[] = "Instala\xE7\xE3o executada com sucesso";
inline constexpr char kCheckingSet[] = "Verificando o conjunto de instala\xE7\xE3o";
inline constexpr char kSettingAside[] = "Preservando arquivo ";        // + the file's name
inline constexpr char kPuttingBack[] = "Restaurando arquivo ";         // + the file's name
inline constexpr char kRemovingFile[] = "Removendo arquivo ";          // + the file's name
// The customer's files of a previous installation, kept inside the target:
// the folder is kKeptFolder + "yyyy-mm-dd hh.mm".
inline constexpr char kKeptFolder[] = "Arquivos anteriores ";
inline constexpr char kKeepingFile[] = "Guardando arquivo ";  // + the file's name
inline constexpr char kKeptPrevious[] = "Arquivos anteriores guardados em ";  // + the folder
inline constexpr char kRemovingPrevious[] = "Removendo a instala\xE7\xE3o anterior";
// An installation that was interrupted (a power cut, the process ended) and
// what the next run did about it: + the target folder.
inline constexpr char kRecoveredPrevious[] =
    "Uma instala\xE7\xE3o interrompida foi desfeita: a instala\xE7\xE3o anterior foi recolocada em ";
inline constexpr char kRecoveredCompleted[] = "Uma instala\xE7\xE3o interrompida foi conclu\xED" "da em ";
inline constexpr char kRecoveryIncomplete[] =
    "Uma instala\xE7\xE3o interrompida n\xE3o p\xF4" "de ser desfeita por completo; veja o log. Pasta: ";
// The uninstaller over a pending installation.
inline constexpr char kPendingInstallation[] =
    "Uma instala\xE7\xE3o interrompida est\xE1 pendente nesta pasta. Execute a instala\xE7\xE3o novamente "
    "para recolocar a instala\xE7\xE3o anterior antes de desinstalar.";

// What failed, as the closing message and the log name it (after the file).
inline constexpr char kFileMissing[] = "arquivo n\xE3o encontrado";
inline constexpr char kFileDamaged[] = "arquivo danificado";
inline constexpr char kVolumeMissing[] = "volume n\xE3o encontrado";
inline constexpr char kVolumeForeign[] = "volume danificado ou de outro conjunto";
inline constexpr char kChecksumListBad[] = "lista de verifica\xE7\xE3o inv\xE1lida";
inline constexpr char kNotWritten[] = "n\xE3o foi poss\xEDvel gravar o arquivo";
// The same with the system's own reason (in the user's language) for %1.
inline constexpr char kNotWrittenBecause[] = "n\xE3o foi poss\xEDvel gravar o arquivo (%1)";
inline constexpr char kNameRefused[] = "nome de arquivo recusado";
inline constexpr char kNotInArchive[] = "arquivo ausente do conjunto de instala\xE7\xE3o";
inline constexpr char kFolderNotCreated[] = "n\xE3o foi poss\xEDvel criar a pasta";
inline constexpr char kLinkRefused[] =
    "\xE9 um link para outro lugar; a instala\xE7\xE3o n\xE3o grava nem remove nada atrav\xE9s dele";
inline constexpr char kJournalNotWritten[] = "n\xE3o foi poss\xEDvel gravar o registro da instala\xE7\xE3o em andamento";
inline constexpr char kFileInUse[] = "arquivo em uso ou protegido; feche o sistema e tente novamente";
// %1: the KB free, %2: the KB needed.
inline constexpr char kNoSpace[] = "espa\xE7o livre insuficiente: %1 KB livres, %2 KB necess\xE1rios";
// The log's line for a set that does not take the record back: + the path,
// then why (kReadOnlyMedium, or the copy's message and the system's reason).
inline constexpr char kRecordNotWrittenBack[] =
    "Raz\xE3o Social n\xE3o gravada no conjunto de instala\xE7\xE3o: ";
inline constexpr char kReadOnlyMedium[] = "meio somente leitura";
inline constexpr char kRecordNotWritten[] = "a Raz\xE3o Social n\xE3o p\xF4" "de ser gravada";
inline constexpr char kGroupFolderNotMade[] = "a pasta do grupo no menu Iniciar n\xE3o p\xF4" "de ser criada";
inline constexpr char kShortcutNotSaved[] = "o atalho n\xE3o p\xF4" "de ser gravado";

// The Program Manager group and the desktop shortcut.
inline constexpr char kGroupName[] = "Quentaro Ltda.";
inline constexpr char kCreatingGroup[] = "Criando o grupo Quentaro";
inline constexpr char kCannotCreateGroup[] = "N\xE3o posso criar o grupo Quentaro Ltda.";
inline constexpr char kCannotCreateItem[] = "N\xE3o posso criar o item ";  // + the item's title
inline constexpr char kCreatingShortcut[] = "Criando o atalho em seu desktop";
inline constexpr char kSystemItem[] = "Criando item do sistema";
inline constexpr char kHelpItem[] = "Criando item de ajuda do sistema";
inline constexpr char kMaintenanceItem[] = "Criando item de manuten\xE7\xE3o do sistema";
inline constexpr char kOrderingItem[] = "Criando item de ordena\xE7\xE3o de arquivos";
inline constexpr char kHelpPrefix[] = "Ajuda de ";
inline constexpr char kMaintenancePrefix[] = "Manuten\xE7\xE3o ";
inline constexpr char kOrderingPrefix[] = "Ordena\xE7\xE3o ";

// The file copy; + the path.
inline constexpr char kCannotCreateFile[] = "Imposs\xEDvel criar arquivo ";
inline constexpr char kCannotReadFile[] = "Imposs\xEDvel ler arquivo ";
inline constexpr char kCannotWriteFile[] = "Imposs\xEDvel gravar arquivo ";

// The closing message of a run (silent or not).
inline constexpr char kCouldNotStart[] = "A instala\xE7\xE3o n\xE3o p\xF4" "de ser iniciada:";
inline constexpr char kTargetNotPrepared[] = "A pasta de destino n\xE3o p\xF4" "de ser preparada:";
inline constexpr char kInstallationFailed[] = "A instala\xE7\xE3o terminou com erros:";
// The system's files are in place; only shell entries failed.
inline constexpr char kShortcutsFailed[] =
    "O sistema foi instalado, mas alguns atalhos n\xE3o puderam ser criados:";
inline constexpr char kMoreFailures[] = "e mais ";  // + count + kMoreFailuresEnd
inline constexpr char kMoreFailuresEnd[] = " erro(s).";
inline constexpr char kAnotherInstallationRunning[] =
    "Outra instala\xE7\xE3o deste sistema est\xE1 em andamento neste computador. Nada foi alterado: aguarde o "
    "t\xE9rmino dela e execute a instala\xE7\xE3o novamente.";
inline constexpr char kSeeLog[] = "Veja os detalhes no log da instala\xE7\xE3o: ";  // + path

// What each exit code of a run means (the log's result line, the command
// line's help).
inline constexpr char kExitSuccess[] = "a instala\xE7\xE3o foi conclu\xED" "da";
inline constexpr char kExitCouldNotStart[] =
    "n\xE3o p\xF4" "de ser iniciada (linha de comando ou arquivo de configura\xE7\xE3o inv\xE1lido)";
inline constexpr char kExitCancelledBeforeChanges[] =
    "cancelada antes de qualquer altera\xE7\xE3o (inclusive quando a reinstala\xE7\xE3o \xE9 recusada)";
inline constexpr char kExitTargetNotPrepared[] =
    "a pasta de destino n\xE3o p\xF4" "de ser preparada (pasta, espa\xE7o livre, verifica\xE7\xE3o do "
    "conjunto)";
inline constexpr char kExitInstallationFailed[] =
    "a instala\xE7\xE3o falhou (arquivo danificado ou ausente, arquivo n\xE3o gravado...)";
inline constexpr char kExitShortcutsFailed[] =
    "o sistema foi instalado, mas alguns atalhos n\xE3o puderam ser criados";
inline constexpr char kExitCancelledDuringInstallation[] = "cancelada durante a instala\xE7\xE3o";
inline constexpr char kExitAnotherInstallationRunning[] =
    "outra instala\xE7\xE3o do mesmo sistema estava em andamento; nada foi alterado (tente mais tarde)";

// The steps of an installation, as the log names a failed one.
inline constexpr char kStepCommandLine[] = "Linha de comando";
inline constexpr char kStepLog[] = "Log da instala\xE7\xE3o";
inline constexpr char kStepReadRecord[] = "Arquivo de configura\xE7\xE3o";
inline constexpr char kStepInstallationLock[] = "Instala\xE7\xE3o simult\xE2nea";
inline constexpr char kStepPrepareTarget[] = "Pasta de destino";
inline constexpr char kStepFreeSpace[] = "Espa\xE7o livre";
inline constexpr char kStepCheckSet[] = "Verifica\xE7\xE3o do conjunto de instala\xE7\xE3o";
inline constexpr char kStepWriteRecord[] = "Grava\xE7\xE3o da configura\xE7\xE3o";
inline constexpr char kStepCopyFile[] = "C\xF3pia de arquivo";
inline constexpr char kStepRestoreArchive[] = "Restaura\xE7\xE3o de arquivos";
inline constexpr char kStepMoveLanguageFiles[] = "Arquivos de idioma";
inline constexpr char kStepOrderingTool[] = "Ordena\xE7\xE3o de arquivos";
inline constexpr char kStepProgramGroup[] = "Grupo de programas";
inline constexpr char kStepDesktopShortcut[] = "Atalho na \xE1rea de trabalho";
inline constexpr char kStepUninstallData[] = "Dados de desinstala\xE7\xE3o";
inline constexpr char kStepUninstallEntry[] = "Registro no Windows";

// The command line's refusals; each is followed by the argument.
inline constexpr char kNotASwitch[] = "Par\xE2metro inv\xE1lido (as op\xE7\xF5" "es come\xE7" "am com /): ";
inline constexpr char kUnknownSwitch[] = "Op\xE7\xE3o desconhecida: ";
inline constexpr char kMissingValue[] = "Falta o valor da op\xE7\xE3o: ";
inline constexpr char kUnexpectedValue[] = "Esta op\xE7\xE3o n\xE3o aceita valor: ";
inline constexpr char kNotWindows1252[] = "Valor com caracteres n\xE3o suportados: ";
inline constexpr char kControlCharacter[] = "Valor com caracteres de controle: ";
// A path with a character that Windows refuses in names: < > | * ? or a
// double quote (one is left in the value when a backslash before the closing
// quote escapes it: /LOG="C:\dir\").
inline constexpr char kBadPath[] = "Caminho com caracteres inv\xE1lidos: ";
inline constexpr char kFixedTarget[] =
    "A pasta de destino \xE9 fixa (C:\\Quentaro\\<sistema>) e n\xE3o pode ser escolhida: ";
inline constexpr char kCompanyTooLong[] = "Raz\xE3o Social com mais de 40 caracteres: ";
inline constexpr char kMissingCompany[] =
    "Raz\xE3o Social em branco: informe-a com /COMPANY=\"Raz\xE3o Social\"";

// The help (/?): "Uso: <program> [opções]", a line for each switch (its
// usage, then what it does), the switches taken without effect, then the
// exit codes with their meanings.
inline constexpr char kHelpUsage[] = "Uso: %1 [op\xE7\xF5" "es]";  // %1: the program's file
inline constexpr char kUsageCompany[] = "/COMPANY=\"Raz\xE3o Social\"";
inline constexpr char kUsageSource[] = "/SOURCE=\"pasta\"";
inline constexpr char kUsageLog[] = "/LOG[=\"arquivo\"]";
inline constexpr char kUsageHelp[] = "/? ou /HELP";
inline constexpr char kHelpSilent[] = "Mostra o andamento, sem perguntas";
inline constexpr char kHelpVerySilent[] = "N\xE3o mostra nenhuma janela";
inline constexpr char kHelpSuppressMessageBoxes[] = "N\xE3o mostra mensagens: cada pergunta recebe a resposta segura";
inline constexpr char kHelpCompany[] =
    "Raz\xE3o Social do cliente (obrigat\xF3ria nos modos silenciosos quando o arquivo de "
    "configura\xE7\xE3o n\xE3o tiver uma)";
inline constexpr char kHelpSource[] =
    "Pasta do conjunto de instala\xE7\xE3o (padr\xE3o: a pasta de onde o setup.exe foi iniciado)";
inline constexpr char kHelpReinstall[] = "Substitui uma instala\xE7\xE3o anterior sem perguntar";
inline constexpr char kHelpNoIcons[] = "N\xE3o cria o grupo de programas nem o atalho na \xE1rea de trabalho";
inline constexpr char kHelpAllUsers[] =
    "Cria o grupo e o atalho para todos os usu\xE1rios (padr\xE3o na conta LocalSystem)";
inline constexpr char kHelpCurrentUser[] =
    "Cria o grupo e o atalho para o usu\xE1rio atual (padr\xE3o nas demais contas)";
inline constexpr char kHelpLog[] = "Grava o log neste arquivo (padr\xE3o: na pasta tempor\xE1ria do usu\xE1rio)";
inline constexpr char kHelpNoCancel[] = "N\xE3o permite cancelar a instala\xE7\xE3o em andamento";
inline constexpr char kHelpHelp[] = "Mostra esta ajuda";
inline constexpr char kHelpIgnoredSwitches[] =
    "Aceitas sem efeito: /NORESTART /SP- /CLOSEAPPLICATIONS /NOCLOSEAPPLICATIONS\r\n"
    "/FORCECLOSEAPPLICATIONS /RESTARTAPPLICATIONS /NORESTARTAPPLICATIONS /LANG=";
inline constexpr char kHelpIgnoredUninstallerSwitches[] = "Aceitas sem efeito: /NORESTART /LANG=";
inline constexpr char kHelpExitCodes[] = "C\xF3" "digos de sa\xED" "da:";

// Uninstalling.
inline constexpr char kUninstallCaption[] = "Desinstala\xE7\xE3o";
// %1: the system's title.
inline constexpr char kAskUninstall[] = "Confirma a remo\xE7\xE3o de %1 e de todos os seus componentes?";
inline constexpr char kUninstalled[] = "O sistema foi removido.";
// %1: the system's folder.
inline constexpr char kKeptIn[] = "Os arquivos abaixo foram mantidos em %1:";
inline constexpr char kCreatedSince[] = " (criado depois da instala\xE7\xE3o)";
inline constexpr char kChangedSince[] = " (alterado depois da instala\xE7\xE3o)";
inline constexpr char kNotRemoved[] = "N\xE3o foi poss\xEDvel remover:";
// %1: how many.
inline constexpr char kMoreFiles[] = "e mais %1 arquivo(s).";
inline constexpr char kCannotDeleteFile[] = "Imposs\xEDvel excluir arquivo ";  // + the path
inline constexpr char kCannotDelete[] = "Imposs\xEDvel excluir ";        // + the path (a shortcut, a key)
// The uninstaller's log: "Resultado: " + what its exit code means.
inline constexpr char kUninstallResultRemoved[] = "o sistema foi removido";
inline constexpr char kUninstallResultNotStarted[] =
    "a desinstala\xE7\xE3o n\xE3o p\xF4" "de ser iniciada (linha de comando ou lista de arquivos inv\xE1lida)";
inline constexpr char kUninstallResultCancelled[] = "cancelada antes de qualquer altera\xE7\xE3o";
inline constexpr char kUninstallResultFailed[] = "a desinstala\xE7\xE3o terminou com erros";

// Why a path of the installed-files list is refused.
inline constexpr char kPathEmpty[] = "caminho vazio";
inline constexpr char kPathNotFull[] = "caminho de atalho sem drive";
inline constexpr char kPathNotShortcut[] = "caminho de atalho sem a extens\xE3o .lnk";
inline constexpr char kPathAbsolute[] = "caminho absoluto ou com parte vazia";
inline constexpr char kPathDots[] = "caminho com \".\" ou \"..\"";
inline constexpr char kPathNameEnd[] = "nome terminado em ponto ou espa\xE7o";
inline constexpr char kPathControlCharacter[] = "caractere de controle no caminho";
inline constexpr char kPathBadCharacter[] = "caractere inv\xE1lido no caminho";

// Why the installed-files list cannot be read.
inline constexpr char kNotAFileList[] = "n\xE3o \xE9 uma lista de arquivos instalados";
inline constexpr char kLineOutOfFormat[] = "linha fora do formato";
inline constexpr char kBadSize[] = "tamanho inv\xE1lido";
inline constexpr char kBadDate[] = "data inv\xE1lida";
inline constexpr char kEmptyFileList[] = "lista de arquivos instalados vazia";
inline constexpr char kCannotOpen[] = "n\xE3o foi poss\xEDvel abrir ";  // + the list's name
inline constexpr char kCannotRead[] = "n\xE3o foi poss\xEDvel ler ";    // + the list's name
inline constexpr char kFileListTooLarge[] = "lista de arquivos instalados grande demais";

}  // namespace qs::texts

#endif  // QS_ASSIST_TEXTS_H_
