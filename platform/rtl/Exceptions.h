#pragma once
// The platform's exception classes. Every failure of the program travels as one of
// these; messages are fixed texts and are compared letter for letter by callers.

#include <stdexcept>
#include <string>

namespace rtl {

// Base of every exception the program raises itself.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// A row index outside 0..Count-1 of a list: "List index out of bounds (%d)".
class EListError : public Exception {
 public:
  using Exception::Exception;
  static EListError IndexOutOfBounds(int index);
  static EListError DuplicateString();
  static EListError SortedListError();
};

// A stream that ends early or holds something unexpected.
class EReadError : public Exception {
 public:
  using Exception::Exception;
};

// Writing a value a stream cannot hold.
class EWriteError : public Exception {
 public:
  using Exception::Exception;
};

// A file that cannot be opened: "Cannot open file \"%s\". %s"; `Of` builds that message.
class EFOpenError : public Exception {
 public:
  using Exception::Exception;
  static EFOpenError Of(const std::string& fileName, const std::string& reason) {
    return EFOpenError("Cannot open file \"" + fileName + "\". " + reason);
  }
};

// A file that cannot be created: "Cannot create file \"%s\". %s"; `Of` builds that message.
class EFCreateError : public Exception {
 public:
  using Exception::Exception;
  static EFCreateError Of(const std::string& fileName, const std::string& reason) {
    return EFCreateError("Cannot create file \"" + fileName + "\". " + reason);
  }
};

// A text that is not a number: "'%s' is not a valid integer value".
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A refused write of the settings store: "Unable to write to %s".
class EIniFileException : public Exception {
 public:
  using Exception::Exception;
};

// Invalid or duplicate component names.
class EComponentError : public Exception {
 public:
  using Exception::Exception;
};

// "Menu index out of range".
class EMenuError : public Exception {
 public:
  using Exception::Exception;
};

// A virtual operation that has no body in this class.
class EAbstractError : public Exception {
 public:
  using Exception::Exception;
};

// A failed late-bound automation call: an unknown member, a wrong argument, a value
// that does not convert, or an error the automation server reports.
class EOleError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace rtl
