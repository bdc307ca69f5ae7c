#pragma once
// Reading a component stream (the binary form format, see FormWriter.h) into components.
//
// The root's own properties are read into the given root (its class name in the stream is
// not checked; a non-empty object name renames it). Each child object is created by its
// registered class name, owned by the root and placed inside the object it is read in
// (SetParentComponent: a control in its parent, a menu item in its menu); a published field
// of the root with the child's name then points at it. Properties are set by (possibly
// dotted) name through reflection: `Font.Height` goes to the font's Height, `Items.Strings`
// replaces the lines of a string list property, and names the published properties do not
// know go to the object's DefineProperties (`ListComponents.OneComponent`, `Picture.Data`,
// a non-visual component's `Left`/`Top`). Component references (`Menu = MainMenu1`) are
// resolved among the root's components once everything is read; events
// (`OnClick = bbnStartClick`) are bound to the root's published method of that name.
// While it runs every component read is in csLoading (csReading while its own properties
// are read); Loaded is called on each of them at the end, the root first.
//
// Errors are rtl::EReadError: "Class TFoo not found", "Error reading Button1.Foo: Property
// Foo does not exist", "Error reading Button1.OnClick: Method Foo not found in TForm1",
// "Error reading Form1.Menu: Component Foo not found", "Error reading Button1.Left: Invalid
// property value"; the value-level reader names the byte offset of a damaged stream.

#include <string_view>

#include "platform/components/Component.h"

namespace streaming {
class TStream;
class TReader;
}  // namespace streaming

namespace components {

void ReadComponent(streaming::TStream& stream, TComponent& root);
// The same on a value reader that the caller goes on reading with afterwards (a component
// stored inside another stream).
void ReadComponent(streaming::TReader& reader, TComponent& root);
void ReadComponentFromBytes(std::string_view bytes, TComponent& root);
// Creates the root from the stream's class name (a registered class), owned by owner, and
// reads it; nothing is left behind when reading fails.
TComponent* ReadNewComponent(streaming::TStream& stream, TComponent* owner);

}  // namespace components
