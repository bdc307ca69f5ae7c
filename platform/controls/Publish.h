/*
 * Appends common property groups to a class description, so that control classes publish them with
 * the same names and defaults. The member pointers are taken through T, the class being described,
 * and the builder is returned for chaining. A default passed in has to match what the class's
 * constructor sets.
 */
#pragma once
// Groups of published properties shared by many control classes (internal to this layer).

#include "platform/components/ClassBuilder.h"
#include "platform/controls/Controls.h"

namespace controls::publish {

using components::TClassBuilder;

template <class T>
TClassBuilder<T>& Caption(TClassBuilder<T>& b) {
  return b.Property("Caption", &T::Caption, &T::SetCaption);
}

template <class T>
TClassBuilder<T>& Color(TClassBuilder<T>& b, TColor defaultColor) {
  return b.Property("Color", &T::Color, &T::SetColor).Constants(ColorIdents()).Default(defaultColor);
}

template <class T>
TClassBuilder<T>& Font(TClassBuilder<T>& b) {
  // ParentColor comes with this group, not with Color, so a class that calls only Color does not
  // publish it.
  return b.Property("Font", &T::Font, &T::SetFont)
      .Property("ParentColor", &T::ParentColor, &T::SetParentColor)
      .Default(0)
      .Property("ParentFont", &T::ParentFont, &T::SetParentFont)
      .Default(1);
}

template <class T>
TClassBuilder<T>& Tab(TClassBuilder<T>& b, bool tabStop) {
  return b.Property("TabOrder", &T::TabOrder, &T::SetTabOrder)
      .Default(-1)
      .Property("TabStop", &T::TabStop, &T::SetTabStop)
      .Default(tabStop ? 1 : 0);
}

template <class T>
TClassBuilder<T>& Mouse(TClassBuilder<T>& b) {
  return b.Property("OnClick", &T::OnClick).Property("OnDblClick", &T::OnDblClick);
}

template <class T>
TClassBuilder<T>& Keys(TClassBuilder<T>& b) {
  return b.Property("OnEnter", &T::OnEnter)
      .Property("OnExit", &T::OnExit)
      .Property("OnKeyDown", &T::OnKeyDown)
      .Property("OnKeyPress", &T::OnKeyPress)
      .Property("OnKeyUp", &T::OnKeyUp);
}

}  // namespace controls::publish
