#pragma once
// Writing one component as the root of a component stream (the binary form format):
//
//   "TPF0", class name, object name (length byte and bytes, no tag), the stored
//   properties (name without tag, then one tagged value), 00, the children written the
//   same way (without "TPF0"), 00.
//
// Which published properties are stored: an ordinal (integer, Boolean, enumeration, set)
// unless the class declares a default equal to its value; a string unless it is empty; a
// string list as "<name>.Strings", a list of strings, unless it is empty; a component
// reference unless it is nil (by name, "Owner.Name" for a component of another root); an
// event unless it is unassigned (the published method's name; a handler set in code has no
// name and is not written); a persistent object through its own properties and defined
// properties, prefixed "<name>.". The object's own defined properties follow its published
// ones. Integers with a named constant are written as that identifier (clBtnFace).

#include <string>

#include "platform/components/Component.h"

namespace streaming {
class TStream;
class TWriter;
}  // namespace streaming

namespace components {

void WriteComponent(streaming::TStream& stream, TComponent& root);
// The same through a value writer the caller goes on writing with (a component stored
// inside another stream).
void WriteComponent(streaming::TWriter& writer, TComponent& root);
// The same, into a byte string.
std::string WriteComponentToBytes(TComponent& root);

}  // namespace components
