/*
 * Connects the windowless dictionary to the controls layer. Storage errors pass through an
 * installed reporter that picks its output at each call, and the two picture functions copy
 * position, transparency and graphic bytes between a TLanguagePicture and an image control.
 */
#include "localiser/WindowBindings.h"

#include <iostream>

#include "localiser/DictionaryErrors.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"

void InstallWindowErrorReporter() {
  SetDictionaryErrorReporter([](const std::string& message, TDictionaryErrorStyle style) {
    // Tested at each report, not at installation, so the reporter may be installed before
    // Application exists.
    if (controls::Application == nullptr) {
      std::cerr << message << '\n';
    } else if (style == TDictionaryErrorStyle::ErrorBox) {
      controls::Application->ShowException(rtl::Exception(message));
    } else {
      controls::Application->MessageBox(message, controls::Application->Title(), controls::mtError,
                                        {controls::mbOK});
    }
  });
}

void RemoveWindowErrorReporter() {
  SetDictionaryErrorReporter(nullptr);
}

void ShowLanguagePicture(const TLanguagePicture& Picture, controls::TImage& Image) {
  Image.SetBounds(Picture.Left, Picture.Top, Picture.Width, Picture.Height);
  Image.SetTransparent(Picture.Transparent);
  controls::TPicture& shown = *Image.Picture();
  if (Picture.GraphicClass() == "TIcon") {
    shown.Icon()->LoadFromBytes(Picture.GraphicBytes());
  } else if (Picture.GraphicClass() == "TBitmap") {
    // A bitmap picture without bytes is cleared here, so the loader never gets empty input.
    if (Picture.GraphicBytes().empty())
      shown.Bitmap()->Clear();
    else
      shown.Bitmap()->LoadFromBytes(Picture.GraphicBytes());
  } else {
    shown.SetGraphic(nullptr);
  }
}

TLanguagePicture PictureOfImage(const controls::TImage& Image) {
  TLanguagePicture picture;
  picture.Left = Image.Left();
  picture.Top = Image.Top();
  picture.Width = Image.Width();
  picture.Height = Image.Height();
  picture.Transparent = Image.Transparent();
  // Both casts give null for a null graphic as well, so an image without a graphic ends in
  // ClearGraphic too.
  const controls::TGraphic* graphic = Image.Picture()->Graphic();
  if (const auto* bitmap = dynamic_cast<const controls::TBitmap*>(graphic))
    picture.LoadBitmap(bitmap->Bytes());
  else if (const auto* icon = dynamic_cast<const controls::TIcon*>(graphic))
    picture.LoadIcon(icon->Bytes());
  else
    picture.ClearGraphic();
  return picture;
}
