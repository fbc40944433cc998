// Error: the base of the exceptions the system throws with a text for
// people (its own text, Windows-1252), such as an archive that cannot be
// read or a record outside the format. Callers tell them apart by type and
// by the kinds the derived types carry, never by the text.
//
// Copies share the text: copying an Error (as an exception_ptr does) never
// throws.
#ifndef QS_COMMON_ERROR_H_
#define QS_COMMON_ERROR_H_

#include <exception>
#include <memory>
#include <string>

namespace qs {

class Error : public std::exception {
 public:
  explicit Error(const std::string& text) : text_(std::make_shared<const std::string>(text)) {}
  explicit Error(const char* text) : Error(std::string(text)) {}
  const char* what() const noexcept override { return text_->c_str(); }

 private:
  std::shared_ptr<const std::string> text_;
};

}  // namespace qs

#endif  // QS_COMMON_ERROR_H_
