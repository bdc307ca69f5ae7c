#pragma once
// The one classifier of form files' bytes, for every part of the program: which kind of form
// they hold, where its stream or its text starts, and, for bytes that are no form, why.
// Told by the first bytes only; what follows is checked by the reader of that kind.

#include <cstddef>
#include <string>
#include <string_view>

namespace streaming {

enum class TFormFileKind {
  Resource,   // a binary form file: the resource header FF 0A 00, then the stream
  RawStream,  // a bare binary stream: "TPF0" first
  Text,       // an optional UTF-8 byte order mark and blanks, then object, inherited or inline
  Neither,
};

struct TFormClass {
  TFormFileKind kind = TFormFileKind::Neither;
  // Where the form's stream or text starts in the bytes: after the resource header, or the
  // byte order mark; 0 for a bare stream.
  std::size_t offset = 0;
  // The text form's body (the bytes after its byte order mark); empty for the other kinds.
  std::string_view body;
  // The component stream of a binary form: after the resource header (FF, 0A 00, the class
  // name and 00, 30 10, the uint32 size), or the whole of a bare stream; empty otherwise.
  std::string_view stream;
  bool IsForm() const { return kind != TFormFileKind::Neither; }
  bool IsBinary() const { return kind == TFormFileKind::Resource || kind == TFormFileKind::RawStream; }
  // Why the bytes are no form (empty for a form); for a binary form whose resource header is
  // cut short, the kind stays Resource with this said here and no stream.
  std::string status;
};

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

TFormClass ClassifyForm(std::string_view bytes);

}  // namespace streaming
