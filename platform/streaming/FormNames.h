#pragma once
// A walk over a binary form's component stream that finds its names without converting it:
// every object's class and name, every property's name (those of collection items too),
// each value skipped by its tag and length. No text is made and nothing is allocated per
// value; names are views into the stream.
//
// The walk also checks what the conversion to text checks (tags, lengths, names that the text
// can hold, nesting, floats that a text can hold, 8-bit strings of a UTF-8 form, the bound on
// the text's size, nothing after the root object), so that a stream it walks whole is one that
// ObjectBinaryToText takes. At the first doubt it stops and says so: the caller then hands the
// form to the conversion, which raises its own error.

#include <cstdint>
#include <string_view>

#include "platform/streaming/ObjectText.h"

namespace streaming {

// Told what the walk meets, in stream order. Returning false stops the walk.
class TFormNameEvents {
 public:
  virtual ~TFormNameEvents() = default;
  // An object header: `flags` as stored (1 inherited, 2 child position, 4 inline), the class,
  // the name (empty for an object without one), `depth` 0 for the root.
  virtual bool Object(std::string_view className, std::string_view name, int flags, int depth) = 0;
  // A property of the object met last (`inItem` false), or of a collection item at any depth
  // below a property (`inItem` true). `plain`: its value is no list and no collection, so in
  // the text all that follows its first line (a long string's or a binary value's lines)
  // continues it and the next line is another property, an object header or an "end".
  virtual bool Property(std::string_view name, bool inItem, bool plain) = 0;
};

enum class TFormWalk {
  Whole,    // walked to the end: the stream converts to text
  Stopped,  // an event asked to stop
  Doubt,    // the conversion might refuse the stream, or the walk cannot tell
};

// `stream` starts with "TPF0" (a resource's stream after its header, or a bare stream) and
// must end with the root object. `style` is the text the conversion would write (its encoding
// decides whether 8-bit strings must be UTF-8), `limits` that conversion's bounds.
TFormWalk WalkFormNames(std::string_view stream, TFormNameEvents& events, const TextStyle& style = {},
                        const TextLimits& limits = {});

}  // namespace streaming
