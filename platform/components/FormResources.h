#pragma once
// Form definitions embedded in the executable, found by the class name of their root.
//
// The build embeds text form files with the CMake function fw_embed_forms (see
// cmake/FormResources.cmake): it generates a source file holding each file's bytes and a
// function that registers them here, which the program (or a test) calls at start-up:
//
//     fw_embed_forms(fw_app FUNCTION app::RegisterAppForms FILES Main.dfm About.dfm)
//     ...
//     app::RegisterAppForms();              // before the first form is created
//
// A form's constructor then reads its own definition with ReadForm(*this).

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/components/Component.h"
#include "platform/streaming/ObjectText.h"

namespace components {

struct TFormResource {
  const char* ClassName;  // the root object's class, from the file's first line
  const char* FileName;   // the file's name, for messages
  const unsigned char* Data;
  std::size_t Size;
};

// Registers embedded forms (the data must live as long as the program); a class name
// registered again takes the later definition.
void RegisterFormResources(std::span<const TFormResource> forms);
// The definition registered for a class name (letter case ignored), or nullptr.
const TFormResource* FindFormResource(std::string_view className);

// Reads a form file into root: a text form, a bare binary stream ("TPF0") or a binary form
// file with its resource header. A UTF-8 form (a .lfm: ReadForm tells it by the file's name)
// gives its strings to the components in the code page of their texts.
void ReadFormFile(std::string_view bytes, TComponent& root,
                  streaming::TextEncoding encoding = streaming::TextEncoding::Ansi);
// Reads the registered definition of the instance's class into it; rtl::EReadError
// "Resource %s not found" when there is none.
void ReadForm(TComponent& instance);

}  // namespace components
