/*
 * Stores each key as one map entry under its root and case-folded path, holding its values by
 * folded name. Writes and removals consult `read_only` and report refusals as errors, while
 * ReadText reads through Value and adds a type check.
 */
#include "common/memory_registry.h"

#include "common/text.h"

namespace qs {

namespace {

// Key and value names compare without case, as file names do.
Text Fold(const Text& text) { return WindowsUpperCase(text); }

// The message keeps the key as the caller spelled it, not folded.
RegistryError Error(RegistryErrorKind kind, RegistryRoot root, const Text& key, const char* text) {
  return RegistryError{kind, RootName(root) + "\\" + key, text};
}

}  // namespace

std::optional<RegistryError> MemoryRegistry::WriteValues(RegistryRoot root, const Text& key,
                                                         const std::vector<RegistryValue>& values) {
  // Checked before `keys_[...]`, which creates the key, so a refused write leaves none behind. An
  // empty list of values still creates it.
  if (read_only.count(root)) return Error(RegistryErrorKind::kAccessDenied, root, key, "Access denied");
  Values& stored = keys_[{root, Fold(key)}];
  // The whole value is replaced, its spelling and type included; of two equal names in one call,
  // the later wins.
  for (const RegistryValue& value : values) stored[Fold(value.name)] = value;
  return std::nullopt;
}

std::optional<Text> MemoryRegistry::ReadText(RegistryRoot root, const Text& key, const Text& name) {
  auto value = Value(root, key, name);
  if (!value || !std::holds_alternative<Text>(*value)) return std::nullopt;
  return std::get<Text>(*value);
}

bool MemoryRegistry::KeyExists(RegistryRoot root, const Text& key) { return keys_.count({root, Fold(key)}) != 0; }

std::optional<RegistryError> MemoryRegistry::RemoveKey(RegistryRoot root, const Text& key) {
  auto at = keys_.find({root, Fold(key)});
  if (at == keys_.end()) return Error(RegistryErrorKind::kNotFound, root, key, "The key does not exist");
  // A missing key is reported as not found even under a read-only root, because that test comes
  // first.
  if (read_only.count(root)) return Error(RegistryErrorKind::kAccessDenied, root, key, "Access denied");
  keys_.erase(at);
  return std::nullopt;
}

// Looks up with find, so reading never creates a key.
std::optional<std::variant<Text, uint32_t>> MemoryRegistry::Value(RegistryRoot root, const Text& key,
                                                                  const Text& name) const {
  auto at = keys_.find({root, Fold(key)});
  if (at == keys_.end()) return std::nullopt;
  auto value = at->second.find(Fold(name));
  if (value == at->second.end()) return std::nullopt;
  return value->second.data;
}

}  // namespace qs
