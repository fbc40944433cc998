// setup.exe's answer to an exception that nothing caught: end the program.
//
// The C++ runtime's default handler prints the exception's type name, made
// readable by its demangler, to standard error. A GUI program has no standard
// error, and the demangler alone is a tenth of the program's size. Errors that
// the user should see are caught and shown by the window's handlers.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
