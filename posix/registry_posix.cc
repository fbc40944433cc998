// Linux has no registry: native runs get one in memory.
#include "common/memory_registry.h"

namespace qs {

std::unique_ptr<RegistryWriter> NewRegistryWriter() { return std::make_unique<MemoryRegistry>(); }

}  // namespace qs
