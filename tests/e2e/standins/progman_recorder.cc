// A Program Manager stand-in for the scenarios: a DDE server with the service
// and topic "Progman" that accepts every execute and appends its text, as
// received, to a file (UTF-8, one command after the other).
//
//   progman_recorder.exe LOGFILE SECONDS
//
// It creates LOGFILE empty once it is ready to serve, and ends when the file
// LOGFILE.stop appears or after SECONDS, whichever comes first.
#include <windows.h>
#include <ddeml.h>

#include <string>

namespace {

DWORD g_inst = 0;
HSZ g_service = nullptr;
HSZ g_topic = nullptr;
std::wstring g_log;

void Append(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  HANDLE f = CreateFileW(g_log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

HDDEDATA CALLBACK Callback(UINT type, UINT, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR, ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT:
      return reinterpret_cast<HDDEDATA>(
          static_cast<ULONG_PTR>(DdeCmpStringHandles(hsz1, g_topic) == 0 && DdeCmpStringHandles(hsz2, g_service) == 0));
    case XTYP_EXECUTE: {
      DWORD size = 0;
      const BYTE* p = DdeAccessData(data, &size);
      if (p != nullptr) {
        std::wstring text(reinterpret_cast<const wchar_t*>(p), size / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        Append(text);
        DdeUnaccessData(data);
      }
      return reinterpret_cast<HDDEDATA>(DDE_FACK);
    }
    default:
      return nullptr;
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  g_log = argv[1];
  const DWORD seconds = static_cast<DWORD>(_wtoi(argv[2]));
  if (DdeInitializeW(&g_inst, Callback, APPCLASS_STANDARD | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS, 0) !=
      DMLERR_NO_ERROR) {
    return 1;
  }
  g_service = DdeCreateStringHandleW(g_inst, L"Progman", CP_WINUNICODE);
  g_topic = DdeCreateStringHandleW(g_inst, L"Progman", CP_WINUNICODE);
  if (DdeNameService(g_inst, g_service, nullptr, DNS_REGISTER) == nullptr) return 1;
  CloseHandle(CreateFileW(g_log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr));

  const std::wstring stop = g_log + L".stop";
  const DWORD end = GetTickCount() + seconds * 1000;
  MSG msg;
  while (GetTickCount() < end && GetFileAttributesW(stop.c_str()) == INVALID_FILE_ATTRIBUTES) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  DdeNameService(g_inst, g_service, nullptr, DNS_UNREGISTER);
  DdeUninitialize(g_inst);
  return 0;
}
