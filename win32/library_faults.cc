// The standard library's own faults, raised for setup.exe without the
// library's exception classes that carry a string.
//
// std::logic_error and its kin (length_error, out_of_range,
// invalid_argument...) keep their text in the library's older, reference-
// counted string: their constructors bring that whole second string, and
// what it brings, into the program, about a sixth of setup.exe. Defining
// every one of the library's raising helpers here keeps them out (the linker
// then has no reason to take the library's own definitions; should it ever
// take them, the two definitions stop the link).
//
// Nothing in the system catches those types by name: it catches
// std::exception. A fault of that sort (an index past a string's end, a
// length past the largest) is raised here as a LibraryFault, a
// std::exception whose what() is the library's text; the library's faults
// that carry no text are raised as their own types.
#include <bits/functexcept.h>

#include <exception>
#include <new>
#include <typeinfo>

namespace {

class LibraryFault final : public std::exception {
 public:
  explicit LibraryFault(const char* text) : text_(text != nullptr ? text : "library fault") {}
  const char* what() const noexcept override { return text_; }

 private:
  const char* text_;  // the library's texts are literals
};

}  // namespace

namespace std {

void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_logic_error(const char* text) { throw LibraryFault(text); }
void __throw_domain_error(const char* text) { throw LibraryFault(text); }
void __throw_invalid_argument(const char* text) { throw LibraryFault(text); }
void __throw_length_error(const char* text) { throw LibraryFault(text); }
void __throw_out_of_range(const char* text) { throw LibraryFault(text); }
// The text is the library's format, its numbers left out.
void __throw_out_of_range_fmt(const char* format, ...) { throw LibraryFault(format); }
void __throw_runtime_error(const char* text) { throw LibraryFault(text); }
void __throw_range_error(const char* text) { throw LibraryFault(text); }
void __throw_overflow_error(const char* text) { throw LibraryFault(text); }
void __throw_underflow_error(const char* text) { throw LibraryFault(text); }

}  // namespace std
