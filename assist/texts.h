// Every text the wizard and the installation show the user, in one table, as
// installers keep them: Windows-1252, exactly as the user reads them.
//
// Texts followed by "+" in a comment are the fixed part of a message that the
// caller completes (a path, a name, a drive letter). In whole sentences,
// "%1", "%2" ... stand for the values the caller puts in (FillPlaceholders
// of common/text.h), wherever the sentence's word order puts them.
//
// Each text is alignas(1): left to itself the compiler aligns every array of
// 32 bytes or more to 32 bytes, and the program carries the padding.
#ifndef QS_ASSIST_TEXTS_H_
#define QS_ASSIST_TEXTS_H_

namespace qs::texts {

// Titles shared by several windows.
alignas(1) inline constexpr char kProgramTitle[] = "Setup";  // plain message boxes and the general error report
alignas(1) inline constexpr char kInstallationCaption[] = "Instala\xE7\xE3o";  // questions, disk prompts
alignas(1) inline constexpr char kAttentionCaption[] =
    "Aten\xE7\xE3o !!!";  // the information dialog, the reinstall question

// The wizard window's captions.
alignas(1) inline constexpr char kSourceFolderGroup[] = "Pasta de Origem";
alignas(1) inline constexpr char kTargetDriveGroup[] = "Drive de Destino";
alignas(1) inline constexpr char kSerialNumberGroup[] = "N\xFAmero de S\xE9rie";
alignas(1) inline constexpr char kCompanyNameGroup[] = "Raz\xE3o Social";
alignas(1) inline constexpr char kStatusGroup[] = "Ocorr\xEAncia";
// "&" marks the access key (Alt + the letter).
alignas(1) inline constexpr char kCancelButton[] = "&Cancelar";
alignas(1) inline constexpr char kBackButton[] = "&Voltar";
alignas(1) inline constexpr char kNextButton[] = "&Avan\xE7" "ar";

// The dialogs' buttons.
alignas(1) inline constexpr char kConfirmButton[] = "&Confirma";
alignas(1) inline constexpr char kDialogCancelButton[] = "Cance&la";
alignas(1) inline constexpr char kOkButton[] = "O&k";

// The wizard's pages.
alignas(1) inline constexpr char kWizardTitle[] = "Instala\xE7\xE3o de Software";
// %1: the system's title.
alignas(1) inline constexpr char kInstallingTitle[] = "Instalando %1";
alignas(1) inline constexpr char kAskCancel[] = "Confirma o abandono da instala\xE7\xE3o?";
alignas(1) inline constexpr char kBadTargetDrive[] = "Drive de Destino inv\xE1lido";
alignas(1) inline constexpr char kNoConfigFile[] =
    "N\xE3o existe Arquivo de Configura\xE7\xE3o no Drive de Origem. Se estiver executando o "
    "instalador dentro de um arquivo compactado, descompacte-o em uma pasta criada somente com "
    "esta finalidade e execute o instalador desta pasta. Em caso de d\xFAvida, entre em contato "
    "com nosso suporte pelo telefax (11) 3061-0840 ou pelo e-mail suporte@quentaro.com.br.";
alignas(1) inline constexpr char kBadSystemName[] =
    "Arquivo de Configura\xE7\xE3o inv\xE1lido: nome do sistema ausente ou inv\xE1lido";
// Followed by the file's path.
alignas(1) inline constexpr char kRecordTooLong[] =
    "Arquivo de Configura\xE7\xE3o inv\xE1lido (linha com mais de 65.535 caracteres): ";
// Followed by the file's path: a record that ends before the serial number's
// columns would shift the company name out of its own when rebuilt.
alignas(1) inline constexpr char kRecordTooShort[] =
    "Arquivo de Configura\xE7\xE3o inv\xE1lido (registro incompleto): ";
// The configuration file cannot be scrambled or written (%1: its path).
alignas(1) inline constexpr char kRecordTextTooLong[] =
    "Arquivo de configura\xE7\xE3o inv\xE1lido: linha com mais de 65535 caracteres";
alignas(1) inline constexpr char kRecordWriteError[] = "Erro de grava\xE7\xE3o no arquivo %1";
alignas(1) inline constexpr char kRecordCloseError[] = "Erro ao fechar o arquivo %1";
alignas(1) inline constexpr char kCreatingFolder[] = "Criando pasta ";
// %1: the target folder.
alignas(1) inline constexpr char kReinstall[] =
    "Sistema j\xE1 foi instalado previamente em %1. Os arquivos da instala\xE7\xE3o ser\xE3o substitu\xED" "dos; "
    "os dados ficam onde est\xE3o e os arquivos alterados s\xE3o guardados na pasta \"Arquivos anteriores\". "
    "Continua com a instala\xE7\xE3o?";
alignas(1) inline constexpr char kDeletingFile[] = "Excluindo arquivo ";
alignas(1) inline constexpr char kBlankCompany[] = "Raz\xE3o Social em branco";
// Followed by the character, which the configuration file cannot hold.
alignas(1) inline constexpr char kUnrecordableCompany[] = "Raz\xE3o Social com caractere n\xE3o permitido: ";

// The installation sequence.
alignas(1) inline constexpr char kStarting[] = "Iniciando a instala\xE7\xE3o";
alignas(1) inline constexpr char kUpdatingConfig[] =
    "Atualizando arquivo de configura\xE7\xE3o";  // then 2, 4, 6, 8 dots
alignas(1) inline constexpr char kUpdatingProgram[] = "Atualizando m\xF3" "dulo execut\xE1vel";
alignas(1) inline constexpr char kInstallingFile[] = "Instalando arquivo ";  // + the archive's file name
alignas(1) inline constexpr char kChecking[] = "Verificando integridade dos arquivos. AGUARDE";  // then 10 or 12 dots
// The prompt for a further disk. %1: the disk (kDiskName), %2: the drive ("A:").
alignas(1) inline constexpr char kInsertVolume[] = "Coloque o disco %1 no drive %2 e clique em Confirma.";
// A disk named by its number, %1, and its volume's file, with the count of
// disks (%2) when the checksum list tells it: "2 de 3 (DEMO.002)".
alignas(1) inline constexpr char kDiskName[] = "%1 (%2)";
alignas(1) inline constexpr char kDiskNameOfCount[] = "%1 de %2 (%3)";
// A disk in the drive that is not the one asked for. %1: the drive; %2: the
// volume's file (another set or version, or damaged), or the disk in the
// drive (kDiskName) and %3 the number of the one asked for.
alignas(1) inline constexpr char kDiskNotOfThisSet[] =
    "O disco no drive %1 n\xE3o confere com este conjunto de instala\xE7\xE3o: %2 \xE9 de outro conjunto, de "
    "outra vers\xE3o ou est\xE1 danificado.";
alignas(1) inline constexpr char kOtherDiskOfThisSet[] =
    "O disco no drive %1 \xE9 o disco %2 deste conjunto, n\xE3o o disco %3.";
// %1: the drive's letter.
alignas(1) inline constexpr char kInsertDisk1[] = "Coloque novamente o disco 1 da Instala\xE7\xE3o no drive <%1>";
alignas(1) inline constexpr char kInstallationCancelled[] = "Instala\xE7\xE3o cancelada !";
alignas(1) inline constexpr char kSucceeded[] = "Instala\xE7\xE3o executada com sucesso";
alignas(1) inline constexpr char kCheckingSet[] = "Verificando o conjunto de instala\xE7\xE3o";
alignas(1) inline constexpr char kSettingAside[] = "Preservando arquivo ";        // + the file's name
alignas(1) inline constexpr char kPuttingBack[] = "Restaurando arquivo ";         // + the file's name
alignas(1) inline constexpr char kRemovingFile[] = "Removendo arquivo ";          // + the file's name
// The customer's files of a previous installation, kept inside the target:
// the folder is kKeptFolder + "yyyy-mm-dd hh.mm".
alignas(1) inline constexpr char kKeptFolder[] = "Arquivos anteriores ";
alignas(1) inline constexpr char kKeepingFile[] = "Guardando arquivo ";  // + the file's name
alignas(1) inline constexpr char kKeptPrevious[] = "Arquivos anteriores guardados em ";  // + the folder
alignas(1) inline constexpr char kRemovingPrevious[] = "Removendo a instala\xE7\xE3o anterior";
// An installation that was interrupted (a power cut, the process ended) and
// what the next run did about it: + the target folder.
alignas(1) inline constexpr char kRecoveredPrevious[] =
    "Uma instala\xE7\xE3o interrompida foi desfeita: a instala\xE7\xE3o anterior foi recolocada em ";
alignas(1) inline constexpr char kRecoveredCompleted[] = "Uma instala\xE7\xE3o interrompida foi conclu\xED" "da em ";
alignas(1) inline constexpr char kRecoveryIncomplete[] =
    "Uma instala\xE7\xE3o interrompida n\xE3o p\xF4" "de ser desfeita por completo; veja o log. Pasta: ";
alignas(1) inline constexpr char kRecoveryRefused[] =
    "O registro de uma instala\xE7\xE3o interrompida est\xE1 danificado e n\xE3o foi usado; veja o log. Arquivo: ";
// The uninstaller over a pending installation.
alignas(1) inline constexpr char kPendingInstallation[] =
    "Uma instala\xE7\xE3o interrompida est\xE1 pendente nesta pasta. Execute a instala\xE7\xE3o novamente "
    "para recolocar a instala\xE7\xE3o anterior antes de desinstalar.";

// What failed, as the closing message and the log name it (after the file).
alignas(1) inline constexpr char kFileMissing[] = "arquivo n\xE3o encontrado";
alignas(1) inline constexpr char kFileDamaged[] = "arquivo danificado";
// The same with what of it did not decode (%1: one of kDamage...).
alignas(1) inline constexpr char kFileDamagedBecause[] = "arquivo danificado (%1)";
alignas(1) inline constexpr char kDamageHeader[] = "cabe\xE7" "alho ileg\xEDvel";
alignas(1) inline constexpr char kDamageBlock[] = "bloco comprimido inv\xE1lido";
alignas(1) inline constexpr char kDamageLayout[] = "estrutura ileg\xEDvel ou incompleta";
alignas(1) inline constexpr char kDamageNotAsListed[] = "diferente da lista de verifica\xE7\xE3o";
alignas(1) inline constexpr char kDamageWrongTotal[] = "tamanho total diferente do cabe\xE7" "alho";
alignas(1) inline constexpr char kVolumeMissing[] = "volume n\xE3o encontrado";
alignas(1) inline constexpr char kVolumeForeign[] = "volume danificado ou de outro conjunto";
alignas(1) inline constexpr char kChecksumListBad[] = "lista de verifica\xE7\xE3o inv\xE1lida";
// A signed setup.exe and a set that its vendor did not sign: the fixed part,
// then why.
alignas(1) inline constexpr char kSetSignatureFails[] =
    "a assinatura do conjunto de instala\xE7\xE3o n\xE3o confere: ";
alignas(1) inline constexpr char kListMissing[] = "lista de verifica\xE7\xE3o n\xE3o encontrada";
alignas(1) inline constexpr char kListNotSigned[] = "a lista de verifica\xE7\xE3o n\xE3o est\xE1 assinada";
alignas(1) inline constexpr char kListSignatureBroken[] =
    "a lista de verifica\xE7\xE3o foi alterada depois de assinada, ou a assinatura est\xE1 danificada";
alignas(1) inline constexpr char kListSignedByOther[] =
    "a lista de verifica\xE7\xE3o foi assinada com outro certificado, n\xE3o o do setup.exe";
alignas(1) inline constexpr char kSignatureNotChecked[] = "n\xE3o foi poss\xEDvel verificar a assinatura";
alignas(1) inline constexpr char kProgramSignatureUnread[] = "n\xE3o foi poss\xEDvel ler a assinatura do setup.exe";
alignas(1) inline constexpr char kNotWritten[] = "n\xE3o foi poss\xEDvel gravar o arquivo";
// The same with the system's own reason (in the user's language) for %1.
alignas(1) inline constexpr char kNotWrittenBecause[] = "n\xE3o foi poss\xEDvel gravar o arquivo (%1)";
alignas(1) inline constexpr char kNameRefused[] = "nome de arquivo recusado";
alignas(1) inline constexpr char kNotInArchive[] = "arquivo ausente do conjunto de instala\xE7\xE3o";
alignas(1) inline constexpr char kFolderNotCreated[] = "n\xE3o foi poss\xEDvel criar a pasta";
alignas(1) inline constexpr char kLinkRefused[] =
    "\xE9 um link para outro lugar; a instala\xE7\xE3o n\xE3o grava nem remove nada atrav\xE9s dele";
// Why the record of an installation under way is refused (it is read as
// hostile input: every user may write the target folder).
alignas(1) inline constexpr char kJournalNotARecord[] = "n\xE3o \xE9 um registro de instala\xE7\xE3o desta vers\xE3o";
alignas(1) inline constexpr char kJournalUnknownFact[] = "fato desconhecido";
alignas(1) inline constexpr char kJournalBadValue[] = "valor inv\xE1lido";
alignas(1) inline constexpr char kJournalPathOutside[] = "caminho fora da pasta da instala\xE7\xE3o";
alignas(1) inline constexpr char kJournalFolderOutside[] = "pasta que n\xE3o \xE9 da instala\xE7\xE3o";
alignas(1) inline constexpr char kJournalMixed[] = "fatos incoerentes";
alignas(1) inline constexpr char kJournalTooLarge[] = "registro grande demais";
alignas(1) inline constexpr char kJournalNotWritten[] =
    "n\xE3o foi poss\xEDvel gravar o registro da instala\xE7\xE3o em andamento";
alignas(1) inline constexpr char kFileInUse[] = "arquivo em uso ou protegido; feche o sistema e tente novamente";
// %1: the KB free, %2: the KB needed.
alignas(1) inline constexpr char kNoSpace[] = "espa\xE7o livre insuficiente: %1 KB livres, %2 KB necess\xE1rios";
// The log's line for a set that does not take the record back: + the path,
// then why (kReadOnlyMedium, or the copy's message and the system's reason).
alignas(1) inline constexpr char kRecordNotWrittenBack[] =
    "Raz\xE3o Social n\xE3o gravada no conjunto de instala\xE7\xE3o: ";
alignas(1) inline constexpr char kReadOnlyMedium[] = "meio somente leitura";
alignas(1) inline constexpr char kSetRecordMissing[] = "o disco 1 n\xE3o est\xE1 no drive";
alignas(1) inline constexpr char kRecordNotWritten[] = "a Raz\xE3o Social n\xE3o p\xF4" "de ser gravada";
alignas(1) inline constexpr char kGroupFolderNotMade[] =
    "a pasta do grupo no menu Iniciar n\xE3o p\xF4" "de ser criada";
alignas(1) inline constexpr char kShortcutNotSaved[] = "o atalho n\xE3o p\xF4" "de ser gravado";

// The Program Manager group and the desktop shortcut.
alignas(1) inline constexpr char kGroupName[] = "Quentaro Ltda.";
alignas(1) inline constexpr char kCreatingGroup[] = "Criando o grupo Quentaro";
alignas(1) inline constexpr char kCannotCreateGroup[] = "N\xE3o posso criar o grupo Quentaro Ltda.";
alignas(1) inline constexpr char kCannotCreateItem[] = "N\xE3o posso criar o item ";  // + the item's title
alignas(1) inline constexpr char kCreatingShortcut[] = "Criando o atalho em seu desktop";
alignas(1) inline constexpr char kSystemItem[] = "Criando item do sistema";
alignas(1) inline constexpr char kHelpItem[] = "Criando item de ajuda do sistema";
alignas(1) inline constexpr char kMaintenanceItem[] = "Criando item de manuten\xE7\xE3o do sistema";
alignas(1) inline constexpr char kOrderingItem[] = "Criando item de ordena\xE7\xE3o de arquivos";
alignas(1) inline constexpr char kHelpPrefix[] = "Ajuda de ";
alignas(1) inline constexpr char kMaintenancePrefix[] = "Manuten\xE7\xE3o ";
alignas(1) inline constexpr char kOrderingPrefix[] = "Ordena\xE7\xE3o ";

// The file copy; + the path.
alignas(1) inline constexpr char kCannotCreateFile[] = "Imposs\xEDvel criar arquivo ";
alignas(1) inline constexpr char kCannotReadFile[] = "Imposs\xEDvel ler arquivo ";
alignas(1) inline constexpr char kCannotWriteFile[] = "Imposs\xEDvel gravar arquivo ";

// The closing message of a run (silent or not).
alignas(1) inline constexpr char kCouldNotStart[] = "A instala\xE7\xE3o n\xE3o p\xF4" "de ser iniciada:";
alignas(1) inline constexpr char kTargetNotPrepared[] = "A pasta de destino n\xE3o p\xF4" "de ser preparada:";
alignas(1) inline constexpr char kInstallationFailed[] = "A instala\xE7\xE3o terminou com erros:";
// The system's files are in place; only shell entries failed.
alignas(1) inline constexpr char kShortcutsFailed[] =
    "O sistema foi instalado, mas alguns atalhos n\xE3o puderam ser criados:";
// %1: how many failures the message does not list.
alignas(1) inline constexpr char kMoreFailures[] = "e mais %1 erro(s).";
alignas(1) inline constexpr char kAnotherInstallationRunning[] =
    "Outra instala\xE7\xE3o deste sistema est\xE1 em andamento neste computador. Nada foi alterado: aguarde o "
    "t\xE9rmino dela e execute a instala\xE7\xE3o novamente.";
// Programs of the system left open in the target folder (the information
// dialog shows the question, with the two buttons beside its own).
// %1: the target folder; %2: the programs, one a line.
alignas(1) inline constexpr char kOpenProgramsAsk[] =
    "Os programas abaixo est\xE3o abertos e usam arquivos da pasta %1, que a instala\xE7\xE3o vai substituir:"
    "\r\n\r\n%2\r\n\r\nFeche-os e clique em Tentar novamente, ou clique em Fechar programas para que a "
    "instala\xE7\xE3o os feche.";
alignas(1) inline constexpr char kRetryButton[] = "&Tentar novamente";
alignas(1) inline constexpr char kCloseProgramsButton[] = "&Fechar programas";
// %1: the programs, one a line.
alignas(1) inline constexpr char kProgramsClosed[] =
    "A instala\xE7\xE3o fechou os programas abaixo, que n\xE3o foram abertos novamente:\r\n%1";
// The same for the uninstaller, which removes the folder.
alignas(1) inline constexpr char kUninstallOpenProgramsAsk[] =
    "Os programas abaixo est\xE3o abertos e usam arquivos da pasta %1, que a desinstala\xE7\xE3o vai remover:"
    "\r\n\r\n%2\r\n\r\nFeche-os e clique em Tentar novamente, ou clique em Fechar programas para que a "
    "desinstala\xE7\xE3o os feche.";
alignas(1) inline constexpr char kUninstallProgramsClosed[] = "A desinstala\xE7\xE3o fechou os programas abaixo:\r\n%1";
alignas(1) inline constexpr char kUninstallProgramNotClosed[] =
    "programa aberto; a desinstala\xE7\xE3o n\xE3o fecha programas (/NOCLOSEAPPLICATIONS)";
// Why a program left open ends the run (after the program's name).
alignas(1) inline constexpr char kProgramNotClosed[] =
    "programa aberto; a instala\xE7\xE3o n\xE3o fecha programas (/NOCLOSEAPPLICATIONS)";
// After the time limit (assist/open_programs.h).
// %1: the seconds waited.
alignas(1) inline constexpr char kProgramDidNotClose[] = "programa aberto; n\xE3o fechou em %1 segundos";
alignas(1) inline constexpr char kSeeLog[] = "Veja os detalhes no log da instala\xE7\xE3o: ";  // + path

// What each exit code of a run means (the log's result line, the command
// line's help).
alignas(1) inline constexpr char kExitSuccess[] = "a instala\xE7\xE3o foi conclu\xED" "da";
alignas(1) inline constexpr char kExitCouldNotStart[] =
    "n\xE3o p\xF4" "de ser iniciada (linha de comando ou arquivo de configura\xE7\xE3o inv\xE1lido)";
alignas(1) inline constexpr char kExitCancelledBeforeChanges[] =
    "cancelada antes de qualquer altera\xE7\xE3o (inclusive quando a reinstala\xE7\xE3o \xE9 recusada)";
alignas(1) inline constexpr char kExitTargetNotPrepared[] =
    "a pasta de destino n\xE3o p\xF4" "de ser preparada (pasta, espa\xE7o livre, verifica\xE7\xE3o do "
    "conjunto, programas abertos)";
alignas(1) inline constexpr char kExitInstallationFailed[] =
    "a instala\xE7\xE3o falhou (arquivo danificado ou ausente, arquivo n\xE3o gravado...)";
alignas(1) inline constexpr char kExitShortcutsFailed[] =
    "o sistema foi instalado, mas alguns atalhos n\xE3o puderam ser criados";
alignas(1) inline constexpr char kExitCancelledDuringInstallation[] = "cancelada durante a instala\xE7\xE3o";
alignas(1) inline constexpr char kExitAnotherInstallationRunning[] =
    "outra instala\xE7\xE3o do mesmo sistema estava em andamento; nada foi alterado (tente mais tarde)";

// The steps of an installation, as the log names a failed one.
alignas(1) inline constexpr char kStepCommandLine[] = "Linha de comando";
alignas(1) inline constexpr char kStepLog[] = "Log da instala\xE7\xE3o";
alignas(1) inline constexpr char kStepReadRecord[] = "Arquivo de configura\xE7\xE3o";
alignas(1) inline constexpr char kStepInstallationLock[] = "Instala\xE7\xE3o simult\xE2nea";
alignas(1) inline constexpr char kStepFieldListLock[] = "Ordena\xE7\xE3o simult\xE2nea";
alignas(1) inline constexpr char kStepPrepareTarget[] = "Pasta de destino";
alignas(1) inline constexpr char kStepFreeSpace[] = "Espa\xE7o livre";
alignas(1) inline constexpr char kStepOpenPrograms[] = "Programas abertos";
alignas(1) inline constexpr char kStepCheckSet[] = "Verifica\xE7\xE3o do conjunto de instala\xE7\xE3o";
alignas(1) inline constexpr char kStepWriteRecord[] = "Grava\xE7\xE3o da configura\xE7\xE3o";
alignas(1) inline constexpr char kStepCopyFile[] = "C\xF3pia de arquivo";
alignas(1) inline constexpr char kStepRestoreArchive[] = "Restaura\xE7\xE3o de arquivos";
alignas(1) inline constexpr char kStepMoveLanguageFiles[] = "Arquivos de idioma";
alignas(1) inline constexpr char kStepOrderingTool[] = "Ordena\xE7\xE3o de arquivos";
alignas(1) inline constexpr char kStepProgramGroup[] = "Grupo de programas";
alignas(1) inline constexpr char kStepDesktopShortcut[] = "Atalho na \xE1rea de trabalho";
alignas(1) inline constexpr char kStepUninstallData[] = "Dados de desinstala\xE7\xE3o";
alignas(1) inline constexpr char kStepUninstallEntry[] = "Registro no Windows";

// The command line's refusals; each is followed by the argument.
alignas(1) inline constexpr char kNotASwitch[] = "Par\xE2metro inv\xE1lido (as op\xE7\xF5" "es come\xE7" "am com /): ";
alignas(1) inline constexpr char kUnknownSwitch[] = "Op\xE7\xE3o desconhecida: ";
alignas(1) inline constexpr char kMissingValue[] = "Falta o valor da op\xE7\xE3o: ";
alignas(1) inline constexpr char kUnexpectedValue[] = "Esta op\xE7\xE3o n\xE3o aceita valor: ";
alignas(1) inline constexpr char kNotWindows1252[] = "Valor com caracteres n\xE3o suportados: ";
alignas(1) inline constexpr char kControlCharacter[] = "Valor com caracteres de controle: ";
// A path with a character that Windows refuses in names: < > | * ? or a
// double quote (one is left in the value when a backslash before the closing
// quote escapes it: /LOG="C:\dir\").
alignas(1) inline constexpr char kBadPath[] = "Caminho com caracteres inv\xE1lidos: ";
alignas(1) inline constexpr char kFixedTarget[] =
    "A pasta de destino \xE9 fixa (C:\\Quentaro\\<sistema>) e n\xE3o pode ser escolhida: ";
alignas(1) inline constexpr char kBadCloseWait[] = "Tempo inv\xE1lido (de 1 a 3600 segundos): ";
alignas(1) inline constexpr char kCompanyTooLong[] = "Raz\xE3o Social com mais de 40 caracteres: ";
alignas(1) inline constexpr char kMissingCompany[] =
    "Raz\xE3o Social em branco: informe-a com /COMPANY=\"Raz\xE3o Social\"";

// The help (/?): "Uso: <program> [opções]", a line for each switch (its
// usage, then what it does), the switches taken without effect, then the
// exit codes with their meanings.
alignas(1) inline constexpr char kHelpUsage[] = "Uso: %1 [op\xE7\xF5" "es]";  // %1: the program's file
alignas(1) inline constexpr char kUsageCompany[] = "/COMPANY=\"Raz\xE3o Social\"";
alignas(1) inline constexpr char kUsageSource[] = "/SOURCE=\"pasta\"";
alignas(1) inline constexpr char kUsageLog[] = "/LOG[=\"arquivo\"]";
alignas(1) inline constexpr char kUsageHelp[] = "/? ou /HELP";
alignas(1) inline constexpr char kHelpSilent[] = "Mostra o andamento, sem perguntas";
alignas(1) inline constexpr char kHelpVerySilent[] = "N\xE3o mostra nenhuma janela";
alignas(1) inline constexpr char kHelpSuppressMessageBoxes[] =
    "N\xE3o mostra mensagens: cada pergunta recebe a resposta segura";
alignas(1) inline constexpr char kHelpCompany[] =
    "Raz\xE3o Social do cliente (obrigat\xF3ria nos modos silenciosos quando o arquivo de "
    "configura\xE7\xE3o n\xE3o tiver uma)";
alignas(1) inline constexpr char kHelpSource[] =
    "Pasta do conjunto de instala\xE7\xE3o (padr\xE3o: a pasta de onde o setup.exe foi iniciado)";
alignas(1) inline constexpr char kHelpReinstall[] = "Substitui uma instala\xE7\xE3o anterior sem perguntar";
alignas(1) inline constexpr char kHelpNoIcons[] =
    "N\xE3o cria o grupo de programas nem o atalho na \xE1rea de trabalho";
alignas(1) inline constexpr char kHelpAllUsers[] =
    "Cria o grupo e o atalho para todos os usu\xE1rios (padr\xE3o na conta LocalSystem)";
alignas(1) inline constexpr char kHelpCurrentUser[] =
    "Cria o grupo e o atalho para o usu\xE1rio atual (padr\xE3o nas demais contas)";
alignas(1) inline constexpr char kHelpLog[] =
    "Grava o log neste arquivo (padr\xE3o: na pasta tempor\xE1ria do usu\xE1rio)";
alignas(1) inline constexpr char kUsageCloseWait[] = "/CLOSEWAIT=segundos";
alignas(1) inline constexpr char kHelpCloseWait[] =
    "Quanto os programas abertos t\xEAm para fechar (padr\xE3o: 30 segundos)";
alignas(1) inline constexpr char kHelpNoCancel[] = "N\xE3o permite cancelar a instala\xE7\xE3o em andamento";
alignas(1) inline constexpr char kHelpHelp[] = "Mostra esta ajuda";
alignas(1) inline constexpr char kHelpCloseSwitches[] =
    "Programas abertos: /CLOSEAPPLICATIONS /NOCLOSEAPPLICATIONS /FORCECLOSEAPPLICATIONS\r\n";
alignas(1) inline constexpr char kHelpIgnoredSwitches[] =
    "Aceitas sem efeito: /NORESTART /SP- /RESTARTAPPLICATIONS /NORESTARTAPPLICATIONS /LANG=";
alignas(1) inline constexpr char kHelpIgnoredUninstallerSwitches[] = "Aceitas sem efeito: /NORESTART /LANG=";
alignas(1) inline constexpr char kHelpExitCodes[] = "C\xF3" "digos de sa\xED" "da:";

// Uninstalling.
alignas(1) inline constexpr char kUninstallCaption[] = "Desinstala\xE7\xE3o";
// %1: the system's title.
alignas(1) inline constexpr char kAskUninstall[] = "Confirma a remo\xE7\xE3o de %1 e de todos os seus componentes?";
alignas(1) inline constexpr char kUninstalled[] = "O sistema foi removido.";
// %1: the system's folder.
alignas(1) inline constexpr char kKeptIn[] = "Os arquivos abaixo foram mantidos em %1:";
alignas(1) inline constexpr char kCreatedSince[] = " (criado depois da instala\xE7\xE3o)";
alignas(1) inline constexpr char kChangedSince[] = " (alterado depois da instala\xE7\xE3o)";
alignas(1) inline constexpr char kNotRemoved[] = "N\xE3o foi poss\xEDvel remover:";
// %1: how many.
alignas(1) inline constexpr char kMoreFiles[] = "e mais %1 arquivo(s).";
alignas(1) inline constexpr char kCannotDeleteFile[] = "Imposs\xEDvel excluir arquivo ";  // + the path
alignas(1) inline constexpr char kCannotDelete[] = "Imposs\xEDvel excluir ";        // + the path (a shortcut, a key)
// The uninstaller's log: "Resultado: " + what its exit code means.
alignas(1) inline constexpr char kUninstallResultRemoved[] = "o sistema foi removido";
alignas(1) inline constexpr char kUninstallResultNotStarted[] =
    "a desinstala\xE7\xE3o n\xE3o p\xF4" "de ser iniciada (linha de comando ou lista de arquivos inv\xE1lida)";
alignas(1) inline constexpr char kUninstallResultCancelled[] = "cancelada antes de qualquer altera\xE7\xE3o";
alignas(1) inline constexpr char kUninstallResultFailed[] = "a desinstala\xE7\xE3o terminou com erros";
alignas(1) inline constexpr char kUninstallResultProgramsOpen[] =
    "programas do sistema abertos; nada foi removido";
// The message of a silent uninstall that found the system's programs open
// (/SILENT); each program follows on a line of its own.
alignas(1) inline constexpr char kUninstallProgramsOpen[] =
    "O sistema n\xE3o foi removido: os programas abaixo continuam abertos.";

// Why a path of the installed-files list is refused.
alignas(1) inline constexpr char kPathEmpty[] = "caminho vazio";
alignas(1) inline constexpr char kPathNotFull[] = "caminho de atalho sem drive";
alignas(1) inline constexpr char kPathNotShortcut[] = "caminho de atalho sem a extens\xE3o .lnk";
alignas(1) inline constexpr char kPathAbsolute[] = "caminho absoluto ou com parte vazia";
alignas(1) inline constexpr char kPathDots[] = "caminho com \".\" ou \"..\"";
alignas(1) inline constexpr char kPathNameEnd[] = "nome terminado em ponto ou espa\xE7o";
alignas(1) inline constexpr char kPathControlCharacter[] = "caractere de controle no caminho";
alignas(1) inline constexpr char kPathBadCharacter[] = "caractere inv\xE1lido no caminho";

// Why the installed-files list cannot be read.
alignas(1) inline constexpr char kNotAFileList[] = "n\xE3o \xE9 uma lista de arquivos instalados";
alignas(1) inline constexpr char kLineOutOfFormat[] = "linha fora do formato";
alignas(1) inline constexpr char kBadSize[] = "tamanho inv\xE1lido";
alignas(1) inline constexpr char kBadDate[] = "data inv\xE1lida";
alignas(1) inline constexpr char kEmptyFileList[] = "lista de arquivos instalados vazia";
alignas(1) inline constexpr char kCannotOpen[] = "n\xE3o foi poss\xEDvel abrir ";  // + the list's name
alignas(1) inline constexpr char kCannotRead[] = "n\xE3o foi poss\xEDvel ler ";    // + the list's name
alignas(1) inline constexpr char kFileListTooLarge[] = "lista de arquivos instalados grande demais";
// %1: why, %2: the line of the list.
alignas(1) inline constexpr char kFileListErrorAtLine[] = "%1 (linha %2)";

// The run's log: what a run did, a line each (not shown in a window).
// The run's first lines. %1: the program's file, %2: the version, %3: 32 or 64.
alignas(1) inline constexpr char kLogVersion[] = "%1 vers\xE3o %2 (%3 bits)";
alignas(1) inline constexpr char kLogCommandLine[] = "Linha de comando: %1";
// The uninstaller's command line refused; %1: why.
alignas(1) inline constexpr char kLogCommandLineError[] = "ERRO Linha de comando: %1";
// The switches that deployment tools add, as the log notes them (SwitchNotes).
alignas(1) inline constexpr char kNoteNoRestart[] =
    "Op\xE7\xE3o /NORESTART: nada nesta instala\xE7\xE3o reinicia o Windows";
alignas(1) inline constexpr char kNoteNoStartupPrompt[] = "Op\xE7\xE3o /SP-: n\xE3o h\xE1 pergunta inicial";
alignas(1) inline constexpr char kNoteNoCancel[] =
    "Op\xE7\xE3o /NOCANCEL: a instala\xE7\xE3o em andamento n\xE3o pode ser cancelada";
alignas(1) inline constexpr char kNoteCloseApplications[] =
    "Op\xE7\xE3o /CLOSEAPPLICATIONS: programas abertos s\xE3o fechados";
alignas(1) inline constexpr char kNoteNoCloseApplications[] =
    "Op\xE7\xE3o /NOCLOSEAPPLICATIONS: programas abertos encerram a instala\xE7\xE3o";
alignas(1) inline constexpr char kNoteForceCloseApplications[] =
    "Op\xE7\xE3o /FORCECLOSEAPPLICATIONS: programas abertos s\xE3o fechados ou encerrados";
alignas(1) inline constexpr char kNoteRestartApplications[] =
    "Op\xE7\xE3o /RESTARTAPPLICATIONS ou /NORESTARTAPPLICATIONS: programas fechados n\xE3o s\xE3o reabertos";
// %1: the language the command line named.
alignas(1) inline constexpr char kNoteLanguage[] = "Op\xE7\xE3o /LANG=%1: portugu\xEAs";
alignas(1) inline constexpr char kNoteOtherLanguage[] =
    "Op\xE7\xE3o /LANG=%1: idioma n\xE3o dispon\xEDvel, ignorado; a instala\xE7\xE3o segue em portugu\xEAs";
alignas(1) inline constexpr char kLogHelpShown[] = "Ajuda (/?) mostrada; nada foi instalado";
alignas(1) inline constexpr char kLogHelpNotShown[] =
    "Ajuda (/?) n\xE3o mostrada: /VERYSILENT e /SUPPRESSMSGBOXES n\xE3o mostram mensagens; nada foi instalado";
// The end of a run: %1 is what its exit code means, or the code itself.
alignas(1) inline constexpr char kLogResult[] = "Resultado: %1";
alignas(1) inline constexpr char kLogExitCode[] = "C\xF3" "digo de sa\xED" "da: %1";
alignas(1) inline constexpr char kLogNotCopied[] = "N\xE3o foi poss\xEDvel copiar o log para %1";
// The questions and messages of a run. %1: the window's caption, %2: the
// question, %3: the answer (kAnswerYes or kAnswerNo).
alignas(1) inline constexpr char kLogAsked[] = "Pergunta (%1): %2 Resposta: %3";
alignas(1) inline constexpr char kLogUnasked[] = "Pergunta (%1): %2 Resposta: %3 (ningu\xE9m foi perguntado)";
alignas(1) inline constexpr char kAnswerYes[] = "sim";
alignas(1) inline constexpr char kAnswerNo[] = "n\xE3o";
alignas(1) inline constexpr char kLogMessage[] = "Mensagem: %1";
alignas(1) inline constexpr char kLogCancelledInProgressWindow[] = "Cancelada pelo usu\xE1rio na janela de progresso";
// The wizard's pages. %1: a path, or the record's field.
alignas(1) inline constexpr char kLogRecord[] = "Arquivo de configura\xE7\xE3o: %1";
alignas(1) inline constexpr char kLogRecordSystem[] = "  Sistema: %1";
alignas(1) inline constexpr char kLogRecordCompany[] = "  Raz\xE3o Social: %1";
alignas(1) inline constexpr char kLogRecordTitle[] = "  T\xEDtulo: %1";
alignas(1) inline constexpr char kLogRecordSerial[] = "  N\xFAmero de s\xE9rie: %1";
alignas(1) inline constexpr char kLogSource[] = "Origem: %1";
alignas(1) inline constexpr char kLogTarget[] = "Destino: %1";
// %1: the system's reason.
// One ordering tool at a time on the machine: another installation's field
// list lies at the drive's root. %1: the field list's path.
alignas(1) inline constexpr char kLogWaitingForFieldList[] =
    "Aguardando a ordena\xE7\xE3o de arquivos de outra instala\xE7\xE3o (%1)";
alignas(1) inline constexpr char kWaitingForFieldList[] = "Aguardando outra instala\xE7\xE3o terminar...";
alignas(1) inline constexpr char kFieldListBusy[] =
    "outra instala\xE7\xE3o est\xE1 ordenando seus arquivos h\xE1 mais de 10 minutos";
alignas(1) inline constexpr char kAnotherOrderingRunning[] =
    "Outra instala\xE7\xE3o est\xE1 ordenando seus arquivos neste computador. Esta instala\xE7\xE3o foi desfeita: "
    "aguarde o t\xE9rmino da outra e execute a instala\xE7\xE3o novamente.";
alignas(1) inline constexpr char kLogLockUnavailable[] =
    "N\xE3o foi poss\xEDvel verificar se outra instala\xE7\xE3o est\xE1 em andamento: %1";
// The installation's files. %1: a path; kLogFileWritten's %2: its size.
alignas(1) inline constexpr char kLogFileWritten[] = "Arquivo gravado: %1 (%2 bytes)";
// %2: why (kFileDamaged ...).
alignas(1) inline constexpr char kLogFileNotWritten[] = "Arquivo n\xE3o gravado: %1: %2";
// %1: the source, %2: the copy.
alignas(1) inline constexpr char kLogFileCopied[] = "Arquivo copiado: %1 -> %2";
// %1: the record's path, %2: the company name written in it.
// %1: the set's record, which already holds the company name.
alignas(1) inline constexpr char kLogSetRecordUnchanged[] = "Conjunto de instala\xE7\xE3o j\xE1 atualizado: %1";
alignas(1) inline constexpr char kLogRecordWritten[] = "Configura\xE7\xE3o gravada: %1 (Raz\xE3o Social: %2)";
alignas(1) inline constexpr char kLogNotInArchive[] = "Arquivo ausente do conjunto de instala\xE7\xE3o: %1";
// The volumes and the disk prompt. %1: the volume's path. A volume opened is
// followed by its kind of drive, in parentheses, when the system tells it.
alignas(1) inline constexpr char kLogVolumeOpened[] = "Volume aberto: %1";
alignas(1) inline constexpr char kMediumRemovable[] = "disquete ou disco remov\xEDvel";
alignas(1) inline constexpr char kMediumFixed[] = "disco local";
alignas(1) inline constexpr char kMediumNetwork[] = "rede";
alignas(1) inline constexpr char kMediumOptical[] = "CD ou DVD";
alignas(1) inline constexpr char kMediumRamDisk[] = "disco na mem\xF3ria";
// The vendor's signature over the set (assist/set_check.h). %1: the
// certificate's subject.
alignas(1) inline constexpr char kLogSetSigned[] =
    "Assinatura: o setup.exe e o conjunto de instala\xE7\xE3o est\xE3o assinados por %1";
alignas(1) inline constexpr char kLogNothingSigned[] =
    "Assinatura: nem o setup.exe nem o conjunto de instala\xE7\xE3o est\xE3o assinados";
alignas(1) inline constexpr char kLogSetSignatureNotChecked[] =
    "Assinatura: a assinatura do conjunto de instala\xE7\xE3o n\xE3o foi verificada porque o setup.exe n\xE3o "
    "est\xE1 assinado";
// %2: why (kVolumeForeign).
alignas(1) inline constexpr char kLogVolumeRefused[] = "Volume recusado: %1 (%2)";
alignas(1) inline constexpr char kLogVolumeMissing[] = "Volume ausente: %1";
alignas(1) inline constexpr char kLogCancelledAtDiskPrompt[] = "Cancelada pelo usu\xE1rio no pedido do disco de %1";
alignas(1) inline constexpr char kLogDiskOfAnotherSet[] = "Disco de outro conjunto no drive: %1";
alignas(1) inline constexpr char kLogOtherDiskOfThisSet[] = "Outro disco deste conjunto no drive: %1";
// Programs left open in the target folder. %1: the program's path.
alignas(1) inline constexpr char kLogProgramOpen[] = "Programa aberto: %1";
alignas(1) inline constexpr char kLogProgramTerminated[] = "Programa encerrado \xE0 for\xE7" "a: %1";
alignas(1) inline constexpr char kLogProgramClosed[] =
    "Programa fechado pela instala\xE7\xE3o (n\xE3o ser\xE1 aberto novamente): %1";
alignas(1) inline constexpr char kLogUninstallProgramClosed[] = "Programa fechado pela desinstala\xE7\xE3o: %1";
// The previous installation set aside, kept, put back; an interrupted one
// found by the next run. %1: a path. Texts without "(%2)" are followed by the
// system's reason in parentheses when there is one.
alignas(1) inline constexpr char kLogLinkKept[] = "Link mantido onde est\xE1: %1";
alignas(1) inline constexpr char kLogFileKept[] = "Arquivo guardado: %1";
alignas(1) inline constexpr char kLogFileNotKept[] = "Arquivo n\xE3o guardado: %1";
alignas(1) inline constexpr char kLogKeptFolderNotMade[] =
    "N\xE3o foi poss\xEDvel criar a pasta dos arquivos anteriores; eles ficam em %1";
// The ordering tool's run. %1: the program, %2: its folder; %1 of the end:
// its exit code ("?" when the system does not tell), %2: how long it ran ("2,1").
alignas(1) inline constexpr char kLogOrderingToolStarted[] = "Programa de ordena\xE7\xE3o iniciado: %1 (pasta %2)";
alignas(1) inline constexpr char kLogOrderingToolNotStarted[] = "Programa de ordena\xE7\xE3o n\xE3o iniciado: %1 (pasta %2)";
alignas(1) inline constexpr char kLogOrderingToolEnded[] =
    "Programa de ordena\xE7\xE3o terminou: c\xF3" "digo de sa\xED" "da %1, %2 s";
alignas(1) inline constexpr char kLogOrderingToolFailed[] =
    "AVISO Programa de ordena\xE7\xE3o terminou com o c\xF3" "digo de sa\xED" "da %1 (%2 s); a instala\xE7\xE3o continua";
alignas(1) inline constexpr char kLogUndoing[] = "Desfazendo a instala\xE7\xE3o em %1";
alignas(1) inline constexpr char kLogWaitingForOrderingTool[] =
    "Aguardando o t\xE9rmino de Ordem.exe antes de desfazer a instala\xE7\xE3o";
alignas(1) inline constexpr char kLogFileRemoved[] = "Arquivo removido: %1";
alignas(1) inline constexpr char kLogFileNotRemoved[] = "Arquivo n\xE3o removido: %1";
// %2: the system's reason.
alignas(1) inline constexpr char kLogFileNotRemovedBecause[] = "Arquivo n\xE3o removido: %1 (%2)";
alignas(1) inline constexpr char kLogFilePutBack[] = "Arquivo recolocado: %1";
alignas(1) inline constexpr char kLogFileNotPutBackBecause[] = "Arquivo n\xE3o recolocado: %1 (%2)";
// %2: the system's reason in parentheses after a space, or nothing; %3: where the file stays.
alignas(1) inline constexpr char kLogFileNotPutBackStillIn[] = "Arquivo n\xE3o recolocado: %1%2; ele continua em %3";
alignas(1) inline constexpr char kLogTargetNotRemoved[] =
    "Pasta da instala\xE7\xE3o n\xE3o p\xF4" "de ser removida: %1";
alignas(1) inline constexpr char kLogNewInstallationUndone[] = "Instala\xE7\xE3o nova desfeita: %1 removida";
alignas(1) inline constexpr char kLogAsideNotRemoved[] =
    "Pasta de arquivos preservados n\xE3o p\xF4" "de ser removida: %1";
alignas(1) inline constexpr char kLogPreviousPutBack[] = "Instala\xE7\xE3o anterior recolocada em %1";
alignas(1) inline constexpr char kLogPreviousNotWhollyPutBack[] =
    "A instala\xE7\xE3o anterior n\xE3o p\xF4" "de ser recolocada por completo em %1";
// %1: the record's path, %2: why it is refused.
alignas(1) inline constexpr char kLogJournalRefused[] =
    "Registro de instala\xE7\xE3o interrompida recusado, nada foi desfeito: %1 (%2)";
alignas(1) inline constexpr char kLogInterruptedFound[] = "Instala\xE7\xE3o interrompida encontrada em %1";
alignas(1) inline constexpr char kLogAsideNotAFolder[] =
    "Pasta de arquivos preservados n\xE3o \xE9 uma pasta da instala\xE7\xE3o, mantida: %1";
alignas(1) inline constexpr char kLogInterruptedCompleted[] =
    "A nova instala\xE7\xE3o estava completa; arquivos preservados removidos: %1";
alignas(1) inline constexpr char kLogInterruptedFolderNotRemoved[] =
    "Pasta da instala\xE7\xE3o interrompida n\xE3o p\xF4" "de ser removida: %1";
// The program group and the shortcuts. %1: the Program Manager's command,
// a folder, an item's title or a shortcut's file; %2: what it starts.
alignas(1) inline constexpr char kLogNoIcons[] = "Sem grupo de programas e sem atalho (/NOICONS)";
alignas(1) inline constexpr char kLogShortcutsForAllUsers[] = "Atalhos: para todos os usu\xE1rios";
alignas(1) inline constexpr char kLogShortcutsForCurrentUser[] = "Atalhos: para o usu\xE1rio atual";
alignas(1) inline constexpr char kLogProgmanTooLong[] = "Program Manager: %1: comando longo demais, n\xE3o enviado";
alignas(1) inline constexpr char kLogProgmanNoAnswer[] = "Program Manager: %1: o Program Manager n\xE3o respondeu";
alignas(1) inline constexpr char kLogProgmanDone[] = "Program Manager: %1: executado";
alignas(1) inline constexpr char kLogProgmanRefused[] = "Program Manager: %1: recusado ou sem resposta";
alignas(1) inline constexpr char kLogGroupFolderNotMade[] =
    "Grupo de programas: a pasta do grupo no menu Iniciar n\xE3o p\xF4" "de ser criada";
alignas(1) inline constexpr char kLogGroupMade[] = "Grupo de programas criado diretamente: %1";
alignas(1) inline constexpr char kLogItemMadeByProgman[] = "Item criado pelo Program Manager: %1";
alignas(1) inline constexpr char kLogItemMade[] = "Item criado diretamente: %1 -> %2";
alignas(1) inline constexpr char kLogShortcutMade[] = "Atalho: %1 -> %2";
// %1: the uninstaller's path, %2: its size.
alignas(1) inline constexpr char kLogUninstallerWritten[] = "Desinstalador gravado: %1 (%2 bytes)";
// %1: the uninstall folder, %2: why it cannot be written, %3: the target.
alignas(1) inline constexpr char kLogUninstallerInTarget[] =
    "N\xE3o foi poss\xEDvel gravar em %1 (%2): sem direitos de administrador, o desinstalador fica em %3";
// %1: the uninstaller in the target, %2: where it is now.
alignas(1) inline constexpr char kLogUninstallerMoved[] = "Desinstalador movido: %1 -> %2";
// %1: the list's path, %2: how many files it names.
alignas(1) inline constexpr char kLogFileListWritten[] = "Lista de arquivos instalados gravada: %1 (%2 arquivos)";
// %1: the registry's root, %2: the key.
alignas(1) inline constexpr char kLogUninstallRegistered[] = "Programa registrado para desinstala\xE7\xE3o: %1\\%2";

// The uninstaller's log. %1: a path, unless told otherwise.
alignas(1) inline constexpr char kLogSystemFolder[] = "Pasta do sistema: %1";
// %1: the system's name, %2: its title.
alignas(1) inline constexpr char kLogSystem[] = "Sistema: %1 (%2)";
// %1: how many files the list names.
alignas(1) inline constexpr char kLogFileListRead[] = "Lista de arquivos instalados: %1 arquivos";
// %1: the question; the answer, or no answer when nobody could be asked.
alignas(1) inline constexpr char kLogUninstallYes[] = "Pergunta: %1 Sim";
alignas(1) inline constexpr char kLogUninstallNo[] = "Pergunta: %1 N\xE3o";
alignas(1) inline constexpr char kLogUninstallNotAsked[] = "Pergunta: %1 N\xE3o (/SUPPRESSMSGBOXES)";
alignas(1) inline constexpr char kLogKeptChanged[] = "Mantido (alterado depois da instala\xE7\xE3o): %1";
alignas(1) inline constexpr char kLogKeptCreated[] = "Mantido (criado depois da instala\xE7\xE3o): %1";
alignas(1) inline constexpr char kLogFolderRemoved[] = "Pasta removida: %1";
alignas(1) inline constexpr char kLogKeptForAnotherRun[] =
    "A lista de arquivos, o desinstalador e o registro foram mantidos para uma nova desinstala\xE7\xE3o";
alignas(1) inline constexpr char kLogGroupItemRemoved[] = "Item do grupo removido: %1";
alignas(1) inline constexpr char kLogGroupKept[] = "Grupo mantido (ainda tem itens): %1";
alignas(1) inline constexpr char kLogGroupRemoved[] = "Grupo removido: %1";
alignas(1) inline constexpr char kLogShortcutRemoved[] = "Atalho removido: %1";
alignas(1) inline constexpr char kLogShortcutKept[] = "Atalho mantido (n\xE3o aponta para a pasta do sistema): %1";
// %1: the folder the key names, %2: the registry's root, %3: the key.
alignas(1) inline constexpr char kLogEntryKept[] = "Registro mantido (de outra pasta: %1): %2\\%3";
// %1: the registry's root, %2: the key.
alignas(1) inline constexpr char kLogEntryRemoved[] = "Registro removido: %1\\%2";
// %1: the uninstaller's copy that removes them.
alignas(1) inline constexpr char kLogRemovalAfterExit[] =
    "Desinstalador e pasta ser\xE3o removidos ao t\xE9rmino do programa (%1)";
alignas(1) inline constexpr char kLogRemovalNotScheduled[] = "N\xE3o foi poss\xEDvel programar a remo\xE7\xE3o de %1";

}  // namespace qs::texts

#endif  // QS_ASSIST_TEXTS_H_
