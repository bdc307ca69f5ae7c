#pragma once
// Base of a design-time dictionary editor. The localiser tells it the Index of its new
// current column after every language change. The program itself has no such editor.

#include "platform/components/Component.h"

class TCustomDesignerLR : public components::TComponent {
  FW_CLASS(TCustomDesignerLR)
 public:
  explicit TCustomDesignerLR(components::TComponent* AOwner);
  // Abstract: this class raises rtl::EAbstractError "Abstract Error". Virtual because an
  // editor overrides it (the tests' recording designer does).
  virtual void LanguageChanged(int Index);
};
