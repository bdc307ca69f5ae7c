/*
 * Gives the designer base its class description, built once on first use, and a LanguageChanged
 * that raises, so an editor must override it before it is notified.
 */
#include "localiser/DesignerBase.h"

#include "platform/components/ClassBuilder.h"
#include "platform/rtl/Exceptions.h"

components::TClass TCustomDesignerLR::StaticClass() {
  static const components::TClassInfo info =
      components::TClassBuilder<TCustomDesignerLR>("TCustomDesignerLR", components::TComponent::StaticClass())
          .Build();
  return &info;
}

TCustomDesignerLR::TCustomDesignerLR(components::TComponent* AOwner) : components::TComponent(AOwner) {}

void TCustomDesignerLR::LanguageChanged(int /*Index*/) {
  throw rtl::EAbstractError("Abstract Error");
}
