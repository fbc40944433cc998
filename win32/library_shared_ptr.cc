// The shared pointer's one helper from the standard library that the
// programs call, defined here as the library defines it.
//
// A shared object made by std::make_shared answers "is this your deleter?"
// through this helper when the program has no run-time type information.
// The library keeps it in a member of its own that brings the shared
// pointers' lock table and a hash function with it, none of which the
// programs use. This file alone is compiled with type information, for the
// typeid below; should the linker ever take the library's member, the two
// definitions stop the link.
#include <memory>
#include <typeinfo>

namespace std {

bool _Sp_make_shared_tag::_S_eq(const type_info& ti) noexcept { return ti == typeid(_Sp_make_shared_tag); }

}  // namespace std
