#pragma once
// The tokens of the text form. Line breaks count as blanks; every token knows its line
// for error messages. A text that begins with the UTF-8 byte order mark is UTF-8 after it:
// a quoted run's bytes above 127 are read as the characters they encode (a malformed
// sequence is an error); without the mark every byte is one character. A lexer made for a
// UTF-8 form (TextEncoding::Utf8) keeps a quoted run's UTF-8 as bytes instead (see
// ObjectText.h), the mark or none.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/streaming/ObjectText.h"

namespace streaming {

// True when the text form reads the name back as one identifier: a letter, "_" or a byte
// above 127 first, then those or digits, with dots between such parts.
bool IsTextIdentifier(std::string_view name);

class TextLexer {
 public:
  enum class Kind { End, Ident, Integer, Float, String, Char };
  // The words the grammar gives a meaning, told apart without regard to letter case.
  enum class Keyword { None, Object, Inherited, Inline, End, Item };

  explicit TextLexer(std::string_view text, TextEncoding encoding = TextEncoding::Ansi);

  // Moves to the next token.
  void Next();

  Kind kind() const { return kind_; }
  int line() const { return line_; }
  // The token's text as written (for identifiers: the dotted name).
  std::string_view text() const { return text_.substr(start_, end_ - start_); }
  char ch() const { return kind_ == Kind::Char ? text_[start_] : '\0'; }
  bool Is(char c) const { return kind_ == Kind::Char && text_[start_] == c; }
  // Identifier compared without regard to letter case.
  bool IsKeyword(std::string_view word) const;
  Keyword keyword() const { return keyword_; }
  // True when the next token after this one is "=".
  bool NextIsEquals() const;
  // Where " = " follows this token, as it does after every property name the designers write:
  // moves to the token after it and returns true. Otherwise nothing moves and it returns false.
  bool NextAfterEquals() {
    if (text_.size() - pos_ > 2 && text_[pos_] == ' ' && text_[pos_ + 1] == '=' && text_[pos_ + 2] == ' ') {
      pos_ += 3;
      Next();
      return true;
    }
    return false;
  }

  std::int64_t integer() const { return integer_; }
  // For floats: the number without its suffix, and the suffix ('\0', 's', 'c' or 'd').
  std::string_view number() const { return text_.substr(start_, numberEnd_ - start_); }
  char suffix() const { return suffix_; }
  // For strings: whether any character lies above 255 (in a UTF-8 form: whether a "#n" from
  // 128 made it wide); the characters as bytes when not, else as UTF-16 units.
  bool wide() const { return wide_; }
  const std::string& bytes() const { return bytes_; }
  const std::u16string& chars() const { return chars_; }
  // Swaps the string's buffers with the caller's, so that it keeps them past Next.
  void TakeString(std::string& bytes, std::u16string& chars) {
    bytes.swap(bytes_);
    chars.swap(chars_);
  }

  // Reads the hexadecimal digits after a "{" up to the "}" (which it consumes) and returns
  // the bytes; then moves to the next token.
  std::string ReadBinary();
  // The same into `bytes` (replacing what it held; its capacity is kept); returns a view of them.
  std::string_view ReadBinary(std::string& bytes);

  // "Line N: " followed by `what`, as an rtl::EReadError.
  [[noreturn]] void Error(const std::string& what) const;
  [[noreturn]] void Expected(const std::string& what) const;
  // The current token as it appears in messages.
  std::string Describe() const;

 private:
  static Keyword Classify(std::string_view t);
  void SkipBlanks(std::size_t& pos, int& line) const;
  void LexNumber();
  void LexString();
  void Put(std::uint32_t c);
  void PutUtf8(std::size_t& p, std::size_t run);
  void PutUtf8Bytes(std::size_t p, std::size_t run);
  void Widen();

  std::string_view text_;
  std::size_t pos_ = 0;  // where the next token's search starts
  int nextLine_ = 1;
  Kind kind_ = Kind::End;
  Keyword keyword_ = Keyword::None;
  std::size_t start_ = 0, end_ = 0, numberEnd_ = 0;
  int line_ = 1;
  std::int64_t integer_ = 0;
  char suffix_ = '\0';
  std::string bytes_;
  std::u16string chars_;
  bool wide_ = false;
  bool utf8_ = false;       // characters decoded from UTF-8 (the byte order mark)
  bool utf8Bytes_ = false;  // a UTF-8 form: UTF-8 kept as bytes
};

}  // namespace streaming
