// The machine's registry as the installer and the uninstaller need it: one
// key's string and number values written, read back and the key removed.
//
// Keys are named below one of two roots by a path of "\"-separated names
// ("Software\Microsoft\Windows\CurrentVersion\Uninstall\Quentaro SISCOM").
// The win32 implementation writes the registry of the program's own view
// (a 32-bit program on 64-bit Windows lands where 32-bit programs keep their
// keys, as Windows' list of installed programs expects); MemoryRegistry
// (common/memory_registry.h) keeps keys in memory for tests. This layer only
// carries values the caller composed; it shows nothing.
#ifndef QS_COMMON_REGISTRY_H_
#define QS_COMMON_REGISTRY_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "common/text.h"

namespace qs {

enum class RegistryRoot {
  kLocalMachine,  // every user of the machine; writing it needs an administrator
  kCurrentUser,   // the user running the program
};

// "HKLM" or "HKCU", for messages and the log.
inline Text RootName(RegistryRoot root) { return root == RegistryRoot::kLocalMachine ? "HKLM" : "HKCU"; }

struct RegistryValue {
  Text name;
  std::variant<Text, uint32_t> data;  // REG_SZ (Windows-1252 here) or REG_DWORD
};

enum class RegistryErrorKind {
  kAccessDenied,  // the key may not be written or removed by this user
  kNotFound,      // the key or value is not there
  kFailed,        // anything else
};

struct RegistryError {
  RegistryErrorKind kind = RegistryErrorKind::kFailed;
  Text key;   // "HKLM\<path>"
  Text text;  // the system's text, Windows-1252
};

class RegistryWriter {
 public:
  virtual ~RegistryWriter() = default;
  // Creates the key (and the keys above it) unless it exists, then sets every
  // value, replacing values of the same name. Values are written in order;
  // after a failure some may have been written (the caller removes the key).
  virtual std::optional<RegistryError> WriteValues(RegistryRoot root, const Text& key,
                                                   const std::vector<RegistryValue>& values) = 0;
  // A string value; nothing when the key or value is missing or not a string.
  virtual std::optional<Text> ReadText(RegistryRoot root, const Text& key, const Text& name) = 0;
  virtual bool KeyExists(RegistryRoot root, const Text& key) = 0;
  // Removes the key with its values (it has no sub-keys). kNotFound when it
  // was not there.
  virtual std::optional<RegistryError> RemoveKey(RegistryRoot root, const Text& key) = 0;
};

// The registry of the machine the program runs on. On Linux a registry in
// memory that lives as long as the object.
std::unique_ptr<RegistryWriter> NewRegistryWriter();

}  // namespace qs

#endif  // QS_COMMON_REGISTRY_H_
