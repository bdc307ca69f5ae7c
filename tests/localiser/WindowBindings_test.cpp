#include "localiser/WindowBindings.h"

#include <string>
#include <vector>

#include "localiser/Dictionary.h"
#include "platform/components/FormWriter.h"
#include "platform/controls/Backend.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Graphics.h"
#include "platform/rtl/Program.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Streams.h"
#include "tests/localiser/DictionaryCheck.h"
#include "tests/support/TestSupport.h"

namespace {

// One 16 x 16 entry of 4 bits: the smallest file image the icon graphic accepts.
std::string TinyIcon() {
  std::string ico("\0\0\1\0\1\0\x10\x10\0\0\1\0\4\0\0\0\0\0\x16\0\0\0", 22);
  return ico;
}

struct PictureCase {
  const char* what;
  int left, top, width, height;
  bool transparent;
  int graphic;  // 0 none, 1 empty bitmap, 2 bitmap, 3 icon
};

TLanguagePicture Make(const PictureCase& c) {
  TLanguagePicture p;
  p.Left = c.left;
  p.Top = c.top;
  p.Width = c.width;
  p.Height = c.height;
  p.Transparent = c.transparent;
  if (c.graphic == 0) p.ClearGraphic();
  if (c.graphic == 2) p.LoadBitmap(fwtest::TinyBitmap());
  if (c.graphic == 3) p.LoadIcon(TinyIcon());
  return p;
}

const PictureCase kCases[] = {
    {"a new column's picture", 0, 0, 32, 32, false, 1},
    {"a flag", 0, 0, 32, 32, false, 2},
    {"moved, large and transparent", 7, -3, 300, 40000, true, 2},
    {"an icon", 1, 2, 16, 16, false, 3},
    {"no graphic", 0, 0, 32, 32, true, 0},
};

// The picture record is what the image control itself writes as a root component, and an
// image made from a picture gives the same picture back.
TEST(LanguagePicture, RecordIsTheImageControlsOwnAndSurvivesTheWindow) {
  for (const PictureCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const TLanguagePicture picture = Make(c);
    controls::TImage image(nullptr);
    ShowLanguagePicture(picture, image);
    EXPECT_EQ(components::WriteComponentToBytes(image), picture.WriteToBytes());
    EXPECT_EQ(PictureOfImage(image), picture);

    TLanguagePicture read;
    read.Width = read.Height = 1;
    streaming::TMemoryStream s(picture.WriteToBytes());
    streaming::TReader r(s);
    read.Read(r);
    // A record without a graphic leaves the reader's own, as it does for an image.
    TLanguagePicture expected = picture;
    if (c.graphic == 0) expected.AssignGraphic(TLanguagePicture());
    EXPECT_EQ(read, expected);
  }
}

// Properties of an image the picture does not keep are read over; a graphic that cannot be
// read fails the record.
TEST(LanguagePicture, OtherPropertiesAreSkippedAndBadGraphicsFail) {
  controls::TImage image(nullptr);
  image.SetBounds(0, 0, 20, 10);
  image.SetHint("flag");
  image.SetStretch(true);
  image.Picture()->Bitmap()->LoadFromBytes(fwtest::TinyBitmap());
  TLanguagePicture read;
  streaming::TMemoryStream s(components::WriteComponentToBytes(image));
  streaming::TReader r(s);
  read.Read(r);
  EXPECT_EQ(read.Width, 20);
  EXPECT_EQ(read.Height, 10);
  EXPECT_EQ(read.GraphicBytes(), fwtest::TinyBitmap());

  TLanguagePicture bad;
  EXPECT_THROW_MSG(bad.LoadBitmap("BMnot a bitmap"), rtl::EReadError, "Bitmap image is not valid");
  EXPECT_THROW_MSG(bad.LoadIcon("ico"), rtl::EReadError, "Icon image is not valid");
  std::string record = Make(kCases[1]).WriteToBytes();
  record.replace(record.find("TBitmap"), 7, "TJpegXX");
  streaming::TMemoryStream js(record);
  streaming::TReader jr(js);
  EXPECT_THROW_MSG(bad.Read(jr), rtl::EReadError, "Graphic class TJpegXX not found");
}

// A small dictionary whose writer fails on a stream that refuses to grow.
class FullDisk : public streaming::TMemoryStream {
 public:
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    if (Size() + count > 20) return 0;
    return TMemoryStream::Write(buffer, count);
  }
};

TEST(WindowErrorReporter, ShowsStorageErrorsInTheApplicationsBoxes) {
  rtl::OverrideProgramArguments({});
  controls::InitControls();
  InstallWindowErrorReporter();
  auto* backend = dynamic_cast<controls::THeadlessBackend*>(&controls::CurrentBackend());
  ASSERT_NE(backend, nullptr);
  controls::Application->SetTitle("Formwright");
  TItemSession d;
  fwtest::AddColumn(d, "English");
  fwtest::AddColumn(d, "French");
  fwtest::Add(d, {"Open", "Ouvrir"});
  FullDisk full;
  d.SaveToStream(full);
  ASSERT_EQ(backend->ExceptionReports.size(), 1u);
  EXPECT_EQ(backend->ExceptionReports[0].Message, d.StorageError() + ".");
  EXPECT_EQ(backend->ExceptionReports[0].Title, "Formwright");
  fwtest::TempDir dir;
  const std::string missing = dir.file("missing.txt");
  d.ImportText(missing);
  ASSERT_EQ(backend->MessageBoxes.size(), 1u);
  EXPECT_EQ(backend->MessageBoxes[0].Text, "Cannot open file \"" + missing + "\". No such file or directory");
  EXPECT_EQ(backend->MessageBoxes[0].Caption, "Formwright");
  EXPECT_EQ(backend->MessageBoxes[0].Type, controls::mtError);
  EXPECT_EQ(backend->MessageBoxes[0].Buttons, controls::TMsgDlgButtons{controls::mbOK});
  RemoveWindowErrorReporter();
  // Without the reporter the dictionary no longer reaches the window layer.
  d.ImportText(missing);
  EXPECT_EQ(backend->MessageBoxes.size(), 1u);
  controls::DoneControls();
  rtl::ClearProgramOverrides();
}

}  // namespace
