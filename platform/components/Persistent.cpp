/*
 * Assign is a double dispatch: the destination passes itself to the source's AssignTo, so either
 * class can supply the copy, and the base versions raise EConvertError when neither does or the
 * source is nil.
 */
#include "platform/components/Persistent.h"

#include "platform/components/ClassBuilder.h"
#include "platform/rtl/Exceptions.h"

namespace components {

TClass TPersistent::StaticClass() {
  static const TClassInfo info = TClassBuilder<TPersistent>("TPersistent", TObject::StaticClass()).Build();
  return &info;
}

void TPersistent::Assign(const TPersistent* source) {
  if (source) {
    source->AssignTo(this);
    return;
  }
  throw rtl::EConvertError("Cannot assign a nil to a " + ClassName());
}

void TPersistent::AssignTo(TPersistent* dest) const {
  throw rtl::EConvertError("Cannot assign a " + ClassName() + " to a " + dest->ClassName());
}

void TPersistent::DefineProperties(TFiler&) {}

}  // namespace components
