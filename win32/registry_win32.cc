// The registry through the wide Win32 API, each key held by win::RegKey.
#include <windows.h>

#include "common/cp1252.h"
#include "common/registry.h"
#include "win32/scoped_win.h"

namespace qs {

namespace {

HKEY RootKey(RegistryRoot root) { return root == RegistryRoot::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// Turns the status a registry call returned into the caller's error. The registry functions return
// their code directly, so it is passed in rather than read from GetLastError. Codes other than
// access denied and not found become kFailed, with the system's text telling them apart.
RegistryError Error(LSTATUS status, RegistryRoot root, const Text& key) {
  RegistryError error;
  error.kind = status == ERROR_ACCESS_DENIED   ? RegistryErrorKind::kAccessDenied
               : status == ERROR_FILE_NOT_FOUND ? RegistryErrorKind::kNotFound
                                                : RegistryErrorKind::kFailed;
  error.key = RootName(root) + "\\" + key;
  error.text = FromWide(win::SystemMessage(static_cast<DWORD>(status)));
  return error;
}

class Win32Registry final : public RegistryWriter {
 public:
  // Creates the key, with any missing parents, or opens it if it exists, then writes the values in
  // order. The first failure stops the loop: if the third of five values fails, the first two stay
  // written. The error names the key, not the value.
  std::optional<RegistryError> WriteValues(RegistryRoot root, const Text& key,
                                           const std::vector<RegistryValue>& values) override {
    win::RegKey handle;
    LSTATUS status = RegCreateKeyExW(RootKey(root), ToWide(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE, nullptr, handle.Out(), nullptr);
    if (status != ERROR_SUCCESS) return Error(status, root, key);
    for (const RegistryValue& value : values) {
      const std::wstring name = ToWide(value.name);
      if (const Text* text = std::get_if<Text>(&value.data)) {
        const std::wstring data = ToWide(*text);
        // The size is in bytes and includes the terminating zero: "abc" is stored as (3 + 1) * 2 =
        // 8 bytes.
        status = RegSetValueExW(handle.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
      } else {
        const DWORD number = std::get<uint32_t>(value.data);
        status = RegSetValueExW(handle.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                sizeof number);
      }
      if (status != ERROR_SUCCESS) return Error(status, root, key);
    }
    return std::nullopt;
  }

  // Asks for the type and size first, then reads into a buffer of that size. An absent key or
  // value, another type, or more than 1048576 bytes all give nullopt, while an empty stored text
  // gives an empty Text. REG_EXPAND_SZ text comes back with its %variables% unexpanded.
  std::optional<Text> ReadText(RegistryRoot root, const Text& key, const Text& name) override {
    win::RegKey handle;
    if (RegOpenKeyExW(RootKey(root), ToWide(key).c_str(), 0, KEY_QUERY_VALUE, handle.Out()) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    const std::wstring value_name = ToWide(name);
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(handle.get(), value_name.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || bytes > (1u << 20)) {
      return std::nullopt;
    }
    // The extra character leaves room for an odd byte count: 7 bytes give 7 / 2 + 1 = 4
    // characters, which is 8 bytes.
    std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(handle.get(), value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &bytes) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    // The second call sets `bytes` to what it really stored. "ab" with its zero is 6 bytes, so 3
    // characters remain here and the loop below cuts them to 2.
    data.resize(bytes / sizeof(wchar_t));
    // A stored value may or may not end with its terminating zero.
    while (!data.empty() && data.back() == L'\0') data.pop_back();
    return FromWide(data);
  }

  // False means the key could not be opened for reading values, which covers a key that is there
  // but denied to this user.
  bool KeyExists(RegistryRoot root, const Text& key) override {
    win::RegKey handle;
    return RegOpenKeyExW(RootKey(root), ToWide(key).c_str(), 0, KEY_QUERY_VALUE, handle.Out()) == ERROR_SUCCESS;
  }

  std::optional<RegistryError> RemoveKey(RegistryRoot root, const Text& key) override {
    // RegDeleteKeyW removes a key together with its values but refuses one that still has subkeys,
    // so those must be removed first. A key already gone is reported as kNotFound, which the
    // caller can tell from a real failure.
    LSTATUS status = RegDeleteKeyW(RootKey(root), ToWide(key).c_str());
    if (status != ERROR_SUCCESS) return Error(status, root, key);
    return std::nullopt;
  }
};

}  // namespace

std::unique_ptr<RegistryWriter> NewRegistryWriter() { return std::make_unique<Win32Registry>(); }

}  // namespace qs
