/*
 * Keeps a table of form definitions keyed by root class name and reads form data into components.
 * ReadForm looks up the instance's class and passes the bytes to ReadFormFile, which converts text
 * to a binary stream before ReadComponentFromBytes sets the properties. A form must be registered
 * before ReadForm is called for its class.
 */
#include "platform/components/FormResources.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/components/FormReader.h"
#include "platform/rtl/Exceptions.h"
#include "platform/streaming/FormEncoding.h"
#include "platform/streaming/FormKind.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Streams.h"

namespace components {

namespace {

// Filled by explicit registration calls, never before main.
std::vector<TFormResource>& formTable() {
  static std::vector<TFormResource> table;
  return table;
}

}  // namespace

void RegisterFormResources(std::span<const TFormResource> forms) {
  auto& table = formTable();
  for (const auto& f : forms) {
    // The search also sees entries added earlier in this call, so registering TMain, TAbout, tmain
    // leaves two entries.
    auto same = std::find_if(table.begin(), table.end(),
                             [&](const TFormResource& r) { return SameText(r.ClassName, f.ClassName); });
    if (same != table.end())
      *same = f;
    else
      table.push_back(f);
  }
}

// The pointer refers into the vector, so a later registration that grows the table can invalidate
// it.
const TFormResource* FindFormResource(std::string_view className) {
  for (const auto& r : formTable())
    if (SameText(r.ClassName, className)) return &r;
  return nullptr;
}

void ReadFormFile(std::string_view bytes, TComponent& root, streaming::TextEncoding encoding) {
  // A UTF-8 form's strings reach the components in the code page of their texts.
  const bool utf8 = encoding == streaming::TextEncoding::Utf8;
  auto read = [&](std::string_view stream) {
    if (utf8)
      ReadComponentFromBytes(streaming::AnsiStreamOfUtf8Form(stream), root);
    else
      ReadComponentFromBytes(stream, root);
  };
  const streaming::TFormClass form = streaming::ClassifyForm(bytes);
  if (form.IsBinary() && form.status.empty()) {
    read(form.stream);
  } else if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == 0xFF) {
    // The cast matters: where char is signed, a 0xFF byte would compare as -1.
    throw rtl::EReadError("Invalid form file header");
  } else {
    read(streaming::ObjectTextToBinary(bytes, encoding));
  }
}

void ReadForm(TComponent& instance) {
  const TFormResource* r = FindFormResource(instance.ClassName());
  if (!r) throw rtl::EReadError("Resource " + instance.ClassName() + " not found");
  // A null FileName becomes "", since a string cannot be built from null.
  ReadFormFile(std::string_view(reinterpret_cast<const char*>(r->Data), r->Size), instance,
               streaming::FormEncodingOf(r->FileName ? r->FileName : ""));
}

}  // namespace components
