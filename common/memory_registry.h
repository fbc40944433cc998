// A registry held in memory, for tests and for native runs. Key paths are
// compared without regard to ASCII case, as Windows compares them. A root can
// be made read-only to stand for a user who may not write HKLM.
#ifndef QS_COMMON_MEMORY_REGISTRY_H_
#define QS_COMMON_MEMORY_REGISTRY_H_

#include <map>
#include <set>

#include "common/registry.h"

namespace qs {

class MemoryRegistry final : public RegistryWriter {
 public:
  std::optional<RegistryError> WriteValues(RegistryRoot root, const Text& key,
                                           const std::vector<RegistryValue>& values) override;
  std::optional<Text> ReadText(RegistryRoot root, const Text& key, const Text& name) override;
  bool KeyExists(RegistryRoot root, const Text& key) override;
  std::optional<RegistryError> RemoveKey(RegistryRoot root, const Text& key) override;

  // The value as written, nothing when missing.
  std::optional<std::variant<Text, uint32_t>> Value(RegistryRoot root, const Text& key, const Text& name) const;

  // Roots whose keys cannot be written or removed (access denied).
  std::set<RegistryRoot> read_only;

 private:
  // Per root and folded key path: the values by folded name, each with its name as written.
  using Values = std::map<Text, RegistryValue>;
  std::map<std::pair<RegistryRoot, Text>, Values> keys_;
};

}  // namespace qs

#endif  // QS_COMMON_MEMORY_REGISTRY_H_
