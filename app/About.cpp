/*
 * Ties the name of each component field to the member that holds it, in one class record, and has
 * the constructor call InitForm once the base form is built.
 */
#include "app/About.h"

#include "platform/components/ClassBuilder.h"

using components::TClassBuilder;

components::TClass TfrmAboutConverter::StaticClass() {
  using T = TfrmAboutConverter;
  // Built at the first call and kept until the program ends, so the address returned stays valid
  // and is the same for each call.
  static const components::TClassInfo info = TClassBuilder<T>("TfrmAboutConverter", TForm::StaticClass())
                                                 .Field("Panel1", &T::Panel1)
                                                 .Field("Image1", &T::Image1)
                                                 .Field("Label1", &T::Label1)
                                                 .Field("StaticText1", &T::StaticText1)
                                                 .Field("Label2", &T::Label2)
                                                 .Field("Label3", &T::Label3)
                                                 .Field("Bevel1", &T::Bevel1)
                                                 .Field("Label5", &T::Label5)
                                                 .Field("bbnOk", &T::bbnOk)
                                                 .Field("LR", &T::LR)
                                                 .Build();
  return &info;
}

TfrmAboutConverter::TfrmAboutConverter(components::TComponent* AOwner) : TForm(AOwner) {
  // Has to run in this body: the members' null initialisers take effect after TForm's constructor,
  // so pointers set during that would be lost.
  InitForm();
}
