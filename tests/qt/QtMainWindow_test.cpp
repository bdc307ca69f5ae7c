// The main window on real widgets: its definition builds the widgets with the designed
// bounds and captions, and clicking Convert runs the batch and shows the summary box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Convert.h"
#include "app/Main.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtPeer.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWidgets.h"
#include "platform/rtl/Program.h"
#include "platform/streaming/ObjectText.h"
#include "tests/qt/QtTestApp.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Never returns null, so callers can cast or dereference the result in the same expression. A
// control without a peer, or a peer without a widget, raises runtime_error with the control's
// name, and gtest reports an exception that leaves a test body as a failure of that test.
QWidget* WidgetOrThrow(const controls::TControl* c) {
  qtbackend::QtPeer* peer = qtbackend::QtPeer::Of(c);
  QWidget* w = peer ? peer->Widget() : nullptr;
  if (!w) throw std::runtime_error("no widget for " + (c ? c->Name() : std::string("nothing")));
  return w;
}

// Gives "left,top,width,height" relative to the parent widget, so one string comparison covers all
// four numbers and a mismatch prints both rectangles, such as "5,21,260,21" against "5,21,460,21".
std::string Geometry(const QWidget* w) {
  const QRect r = w->geometry();
  return std::to_string(r.left()) + "," + std::to_string(r.top()) + "," + std::to_string(r.width()) + "," +
         std::to_string(r.height());
}

// Each test starts with fresh units, a new main window and its own temporary folder. The form is
// reached through w and the global frmConverter alike, and the fixture never deletes it.
class QtMainWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qttest::EnsureApplication(); }
  void SetUp() override {
    rtl::OverrideExecutableFolder(t.file("exe"));
    rtl::OverrideUserConfigFolder(t.file("user"));
    fs::create_directories(t.path() / "exe");
    qtbackend::InstallQtBackend();
    StartConverterUnits();
    frmConverter = controls::Application->CreateForm<TfrmConverter>();
    frmConverter->Show();
    w = frmConverter;
  }
  // The units stop while the folder overrides still hold, so whatever they read or write on the
  // way out stays in the temporary folder. That folder is a member and is destroyed only after
  // TearDown has returned.
  void TearDown() override {
    StopConverterUnits();
    rtl::ClearProgramOverrides();
  }
  fwtest::TempDir t;
  TfrmConverter* w = nullptr;
};

TEST_F(QtMainWindow, WidgetsHaveTheDesignedBoundsAndCaptions) {
  QWidget* window = WidgetOrThrow(w);
  // Sizes are read only once the window system has exposed the window. The wait gives up after its
  // timeout, and the test then ends here.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Formwright"));
  QMenuBar* bar = window->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  // The menu bar takes its height from the style and font, so it is added to the designed client
  // height of 243 instead of being part of a fixed number.
  EXPECT_EQ(window->size(), QSize(353, 243 + bar->height()));
  std::vector<std::string> menus;
  // actions() also lists hidden entries, so they are filtered out here before the captions are
  // compared.
  for (QAction* a : bar->actions())
    if (a->isVisible()) menus.push_back(a->text().toStdString());
  EXPECT_EQ(menus, (std::vector<std::string>{"&File", "&Help"}));  // Language stays hidden

  // A null member means "not checked here": the label has no fixed bounds because its width
  // follows the font, and the edit field, the list and the progress bar have no caption.
  struct Case {
    const controls::TControl* control;
    const char* bounds;
    const char* caption;
  };
  const Case cases[] = {{w->lblDir, nullptr, "Directory for convert files form:"},
                        {w->edtDir, "5,21,260,21", nullptr},
                        {w->bbnBrowse, "270,18,80,25", "&Browse..."},
                        {w->cbxBackup, "5,48,260,17", "Create backup files"},
                        {w->cbxFolder, "5,64,260,17", "Include subdirectories"},
                        {w->bbnStart, "270,53,80,25", "&Convert"},
                        {w->chklbxDelete, "5,90,260,128", nullptr},
                        {w->bbnAdd, "270,90,80,25", "&Add..."},
                        {w->bbnEdit, "270,120,80,25", "&Edit..."},
                        {w->bbnDelete, "270,150,80,25", "&Delete"},
                        {w->progressBar, "0,226,353,17", nullptr}};
  for (const Case& c : cases) {
    QWidget* widget = WidgetOrThrow(c.control);
    if (c.bounds) {
      EXPECT_EQ(Geometry(widget), c.bounds) << c.control->Name();
    }
    QString text;
    // At most one of the two casts succeeds. Push buttons and check boxes both derive from
    // QAbstractButton, and for other widgets the text stays empty and is not compared.
    if (auto* b = dynamic_cast<QAbstractButton*>(widget)) text = b->text();
    if (auto* l = dynamic_cast<QLabel*>(widget)) text = l->text();
    if (c.caption) {
      EXPECT_EQ(text.toStdString(), c.caption) << c.control->Name();
    }
  }
  // The label's caption fits the width it was designed with.
  EXPECT_LE(WidgetOrThrow(w->lblDir)->sizeHint().width(), 143 + 2);
  auto* field = dynamic_cast<QLineEdit*>(WidgetOrThrow(w->edtDir));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text().toStdString(), t.file("exe/*.dfm"));
  EXPECT_TRUE(dynamic_cast<QCheckBox*>(WidgetOrThrow(w->cbxBackup))->isChecked());
  auto* rules = dynamic_cast<qtbackend::CheckListWidget*>(WidgetOrThrow(w->chklbxDelete));
  ASSERT_NE(rules, nullptr);
  // Text and tick go into one string per row, so a single comparison covers the number of rules,
  // their order, their wording and their state.
  std::vector<std::string> rows;
  for (int i = 0; i < rules->count(); ++i)
    rows.push_back(rules->item(i)->text().toStdString() + (rules->IsChecked(i) ? " [x]" : " [ ]"));
  EXPECT_EQ(rows,
            (std::vector<std::string>{"Delete property Flat [x]", "Delete property CharSet [x]",
                                      "Delete property HotTrack [x]", "Delete property OldCreateOrder [x]"}));
}

// lblDir is sized to its caption, so its width is whatever the face standing in for the
// designed one gives (see platform/qt/QtFonts.h for the figures of common faces): the rule
// is tested, not a width.
TEST_F(QtMainWindow, TheDirectoryLabelIsSizedToItsCaptionInTheLargestFaceThatKeepsTheDesignedWidth) {
  constexpr int kDesignedWidth = 143;  // the designed face's width of the caption, at 11 pixels
  const QFont font = WidgetOrThrow(w->lblDir)->font();
  const QString caption = QStringLiteral("Directory for convert files form:");
  // The expected width is measured with the font the widget really uses, so the test holds for
  // whichever face the system supplies.
  const int width = QFontMetrics(font).horizontalAdvance(caption);
  EXPECT_EQ(w->lblDir->Width(), width);
  EXPECT_EQ(w->lblDir->Height(), QFontMetrics(font).height());
  EXPECT_LE(width, kDesignedWidth);
  // As large as the designed width allows: one pixel more would not fit, unless the face
  // already has the designed size or has come down to its floor (80 %).
  EXPECT_LE(font.pixelSize(), 11);
  // The floor is computed in integers: 11 * 8 / 10 is 88 / 10, or 8. The check therefore runs for
  // 9 and 10 pixels only; at 11 the designed size is reached, and at 8 the face may go no lower
  // even if 9 would fit.
  if (font.pixelSize() < 11 && font.pixelSize() > 11 * 8 / 10) {
    QFont bigger = font;
    bigger.setPixelSize(font.pixelSize() + 1);
    EXPECT_GT(QFontMetrics(bigger).horizontalAdvance(caption), kDesignedWidth) << font.pixelSize();
  }
  // The size follows the caption, as a translation changes it.
  const QString longer = caption + QStringLiteral(" (and more)");
  // The new width is compared using the font read before the change, so a longer caption must
  // widen the label and not shrink its face. The left edge stays at 4, so the growth is all to the
  // right.
  w->lblDir->SetCaption(qtbackend::FromQt(longer));
  EXPECT_EQ(w->lblDir->Width(), QFontMetrics(font).horizontalAdvance(longer));
  EXPECT_EQ(w->lblDir->Left(), 4);
}

TEST_F(QtMainWindow, ResizedWindowMovesAndGrowsItsControlsAndKeepsTheDesignedMinimum) {
  QWidget* window = WidgetOrThrow(w);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // What remains of the height above the 243 designed client pixels is the menu bar. It is taken
  // off again below, where the client height must be 343 and not 343 plus the bar.
  const int bar = window->height() - 243;
  EXPECT_EQ(window->minimumSize(), QSize(353, 243 + bar));
  // The window grows by 200 across and 100 down, and each control takes its share by its anchors:
  // the field widens from 260 to 460, Browse moves from 270 to 470 at the same size, the list
  // grows both ways from 260x128 to 460x228, and the progress bar drops from 226 to 326 and widens
  // to 553.
  window->resize(553, 343 + bar);  // as the window system does when the user drags the frame
  // One turn of the event loop delivers whatever the resize has posted before the bounds are read.
  QTest::qWait(0);
  EXPECT_EQ(w->ClientWidth(), 553);
  EXPECT_EQ(w->ClientHeight(), 343);
  EXPECT_EQ(Geometry(WidgetOrThrow(w->edtDir)), "5,21,460,21");
  EXPECT_EQ(Geometry(WidgetOrThrow(w->bbnBrowse)), "470,18,80,25");
  EXPECT_EQ(Geometry(WidgetOrThrow(w->chklbxDelete)), "5,90,460,228");
  EXPECT_EQ(Geometry(WidgetOrThrow(w->progressBar)), "0,326,553,17");
}

TEST_F(QtMainWindow, TabWalksTheControlsInTheirDesignedOrder) {
  QWidget* window = WidgetOrThrow(w);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // QApplication::focusWidget() reports the focus of the active window only, so the window is
  // activated explicitly instead of waiting for a window manager to do it.
  QApplication::setActiveWindow(window);
  std::vector<std::string> order;
  const controls::TControl* all[] = {w->edtDir,       w->bbnBrowse, w->cbxBackup, w->cbxFolder, w->bbnStart,
                                     w->chklbxDelete, w->bbnAdd,    w->bbnEdit,   w->bbnDelete};
  // Turns the focused widget into its control's name. The focus may sit on a child inside a
  // control's widget, hence the ancestor test. A widget outside the list gives "other" and no
  // focus gives "none", so a stray stop shows up in the compared list.
  auto name = [&](QWidget* focus) {
    for (const controls::TControl* c : all)
      if (WidgetOrThrow(c) == focus || (focus && WidgetOrThrow(c)->isAncestorOf(focus))) return c->Name();
    return std::string(focus ? "other" : "none");
  };
  // The window opens with the first control of the tab order focused.
  order.push_back(name(QApplication::focusWidget()));
  // Nine Tabs from the first of nine controls give ten entries, the last of which must be edtDir
  // again: the order wraps round.
  for (int i = 0; i < 9; ++i) {
    QWidget* focus = QApplication::focusWidget();
    // Without a focus there is nothing to send the key to. The list then stays short and the
    // comparison below fails, instead of a null widget being used.
    if (!focus) break;
    QTest::keyClick(focus, Qt::Key_Tab);
    order.push_back(name(QApplication::focusWidget()));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"edtDir", "bbnBrowse", "cbxBackup", "cbxFolder", "bbnStart",
                                             "chklbxDelete", "bbnAdd", "bbnEdit", "bbnDelete", "edtDir"}));
}

TEST_F(QtMainWindow, BrowseUsesTheFolderDialogAndCancelKeepsTheField) {
  // The folder has to exist on disk before the dialog can accept it as a choice.
  fs::create_directories(t.path() / "forms");
  const QString chosen = QString::fromStdString(t.file("forms"));
  struct Case {
    bool accept;
    std::string field;
  };
  const std::string before = w->edtDir->Text();
  for (const Case& c : {Case{false, before}, Case{true, t.file("forms") + "/*.DFM"}}) {
    std::string title;
    std::string opened;
    // The timer is queued before the click because the click does not return while the dialog is
    // open. The dialog's own event loop fires it, and the locals captured by reference are still
    // alive then, since mouseClick is waiting further up the stack. The later tests drive their
    // modal windows the same way.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) {
        ADD_FAILURE() << "no folder dialog";
        // Some other modal window would keep the click from returning, so it is closed and the
        // test can end as a failure.
        if (QWidget* other = QApplication::activeModalWidget()) other->close();
        return;
      }
      title = dialog->windowTitle().toStdString();
      opened = dialog->directory().absolutePath().toStdString();
      if (c.accept) {
        dialog->setDirectory(chosen);
        dialog->selectFile(chosen);
        // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the call
        // through the base still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();  // as its Choose button does
      } else {
        dialog->reject();
      }
    });
    QTest::mouseClick(WidgetOrThrow(w->bbnBrowse), Qt::LeftButton);
    EXPECT_EQ(title, "Select directory for change property");
    EXPECT_EQ(opened, t.file("exe"));  // where the field points
    // The control's text and the widget's text are checked separately, because the peer has to
    // keep the two in step.
    EXPECT_EQ(w->edtDir->Text(), c.field);
    EXPECT_EQ(dynamic_cast<QLineEdit*>(WidgetOrThrow(w->edtDir))->text().toStdString(), c.field);
  }
}

TEST_F(QtMainWindow, ConvertRunsTheBatchAndShowsTheSummary) {
  const std::string form = streaming::TextToResource(
      "object Main: TMain\r\n  Flat = True\r\n  Font.Charset = DEFAULT_CHARSET\r\n  Tag = 1\r\nend\r\n");
  t.write("forms/Main.dfm", form);
  t.write("forms/Other.dfm", form);
  auto* field = dynamic_cast<QLineEdit*>(WidgetOrThrow(w->edtDir));
  ASSERT_NE(field, nullptr);
  field->selectAll();
  QTest::keyClicks(field, QString::fromStdString(t.file("forms/*.dfm")));
  EXPECT_EQ(w->FMask, "*.dfm");  // the user's typing reached edtDirChange

  std::string summary;
  bool busy = false;
  int barAtSummary = -1;
  qttest::WhenModalOpens([&] {
    // The summary box (a plain message box, or the program's own message window): its texts,
    // then Return on its default button.
    QWidget* box = QApplication::activeModalWidget();
    if (!box || box == WidgetOrThrow(w)) {
      ADD_FAILURE() << "no summary box";
      return;
    }
    for (const QLabel* label : box->findChildren<QLabel*>()) summary += label->text().toStdString() + "|";
    // The run is over but its hourglass is still up, and the bar stands where the last file put it.
    busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    barAtSummary = dynamic_cast<QProgressBar*>(WidgetOrThrow(w->progressBar))->value();
    QTest::keyClick(box, Qt::Key_Return);
    // Should Return have missed, the box is closed after a turn of the loop, so that the
    // test fails instead of waiting for ever.
    QTimer::singleShot(0, [guard = QPointer<QWidget>(box)] {
      QWidget* still = guard.data();
      if (still && still->isVisible()) {
        ADD_FAILURE() << "Return did not close the summary box";
        still->close();
      }
    });
  });
  QTest::mouseClick(WidgetOrThrow(w->bbnStart), Qt::LeftButton);
  EXPECT_NE(summary.find("Find files: 2"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Convert files: 2"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Error files: 0"), std::string::npos) << summary;
  EXPECT_EQ(streaming::ResourceToText(fwtest::readFile(t.file("forms/Main.dfm"))),
            "object Main: TMain\r\n  Tag = 1\r\nend\r\n");
  EXPECT_TRUE(fs::exists(t.file("forms/Main.~df")));
  EXPECT_TRUE(busy);
  EXPECT_EQ(barAtSummary, 100);
  EXPECT_EQ(dynamic_cast<QProgressBar*>(WidgetOrThrow(w->progressBar))->value(), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the hourglass is gone
}

// The visible actions of a menu bar's menu, by the menu's caption.
QString ToQtCaption(const std::string& caption) {
  return qtbackend::ToQt(caption);
}

// Returns null when there is no menu bar or no visible entry with exactly this caption, the '&'
// included. The bar is looked up anew on every call, which matters after a language change has
// replaced it.
QMenu* MenuOf(QWidget* window, const QString& caption) {
  QMenuBar* bar = window->findChild<QMenuBar*>();
  if (!bar) return nullptr;
  for (QAction* a : bar->actions())
    if (a->isVisible() && a->text() == caption) return a->menu();
  return nullptr;
}

TEST_F(QtMainWindow, ChoosingALanguageChangesTheVisibleCaptions) {
  // A second start, now with the program's own dictionary beside it.
  StopConverterUnits();
  fs::copy_file(FORMWRIGHT_INTERFACE_DICTIONARY, t.path() / "exe" / "Convert.lgf");
  qtbackend::InstallQtBackend();
  StartConverterUnits();
  frmConverter = controls::Application->CreateForm<TfrmConverter>();
  frmConverter->Show();
  w = frmConverter;
  QWidget* window = WidgetOrThrow(w);
  // The German item of the Language menu, as the window made it.
  std::string germanCaption;
  for (int i = 0; i < w->mmiLanguage->Count(); ++i)
    if (w->mmiLanguage->Items(i)->Caption().find("German") != std::string::npos ||
        w->mmiLanguage->Items(i)->Caption().find("Deutsch") != std::string::npos)
      germanCaption = w->mmiLanguage->Items(i)->Caption();
  ASSERT_FALSE(germanCaption.empty());
  QMenu* languages = MenuOf(window, QStringLiteral("&Language"));
  ASSERT_NE(languages, nullptr);
  QAction* german = nullptr;
  for (QAction* a : languages->actions())
    if (a->text() == ToQtCaption(germanCaption)) german = a;
  ASSERT_NE(german, nullptr);
  german->trigger();
  QTest::qWait(0);  // the old menu bar goes
  EXPECT_EQ(dynamic_cast<QAbstractButton*>(WidgetOrThrow(w->bbnBrowse))->text(),
            QStringLiteral("Du&rchsuchen..."));
  EXPECT_EQ(dynamic_cast<QLabel*>(WidgetOrThrow(w->lblDir))->text(),
            QStringLiteral("Verzeichnis der umzuwandelnden Formulardateien:"));
  EXPECT_EQ(dynamic_cast<QAbstractButton*>(WidgetOrThrow(w->cbxBackup))->text(),
            QStringLiteral("Sicherungsdateien anlegen"));
  // The translated captions still fit their designed buttons and boxes.
  const controls::TControl* captioned[] = {w->bbnBrowse, w->bbnStart,  w->bbnAdd,   w->bbnEdit,
                                           w->bbnDelete, w->cbxBackup, w->cbxFolder};
  for (const controls::TControl* c : captioned) {
    auto* b = dynamic_cast<QAbstractButton*>(WidgetOrThrow(c));
    ASSERT_NE(b, nullptr);
    QString shown = b->text();
    shown.remove(QLatin1Char('&'));
    const int room = c->Width() - (dynamic_cast<QCheckBox*>(b) ? 20 : 6);
    EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(shown), room)
        << c->Name() << " " << shown.toStdString();
  }
  // Qt's own buttons speak German too, where the system has Qt's German translation.
  if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm"))) {
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
  }
  // The chosen language carries the radio mark in the rebuilt menu.
  languages = MenuOf(window, ToQtCaption(w->mmiLanguage->Caption()));
  ASSERT_NE(languages, nullptr);
  std::vector<std::string> checked;
  for (QAction* a : languages->actions())
    if (a->isChecked()) checked.push_back(qtbackend::FromQt(a->text()));
  EXPECT_EQ(checked, std::vector<std::string>{germanCaption});
  // English again: Qt's texts are its own English ones.
  for (QAction* a : languages->actions())
    if (a->text() == QStringLiteral("English")) a->trigger();
  QTest::qWait(0);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// A designed or stored place past the screen's edge (a large scale factor on a small
// screen) is moved in: the window lies whole on the screen, at its top left corner when it
// is larger than the screen.
TEST_F(QtMainWindow, AWindowIsKeptOnTheScreen) {
  QWidget* window = WidgetOrThrow(w);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const QRect area = window->screen()->availableGeometry();
  const struct {
    int left, top;
  } places[] = {{area.right() - 40, area.bottom() - 40}, {-500, -300}, {area.right() + 1000, 20}};
  for (const auto& place : places) {
    SCOPED_TRACE(std::to_string(place.left) + "," + std::to_string(place.top));
    w->SetBounds(place.left, place.top, w->Width(), w->Height());
    QTest::qWait(0);
    EXPECT_TRUE(area.contains(QRect(window->pos(), window->size()))) << window->x() << "," << window->y();
  }
  // Within the screen the place is kept as it is.
  w->SetBounds(area.x() + 30, area.y() + 20, w->Width(), w->Height());
  QTest::qWait(0);
  EXPECT_EQ(window->pos(), QPoint(area.x() + 30, area.y() + 20));
}

TEST_F(QtMainWindow, AddOpensTheRuleEditorAndOkAddsTheRule) {
  std::string caption;
  bool fixedFrame = false;
  bool centred = false;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || dialog == WidgetOrThrow(w)) {
      ADD_FAILURE() << "no rule editor";
      return;
    }
    caption = dialog->windowTitle().toStdString();
    // A fixed dialog frame, centred on the screen.
    fixedFrame = dialog->minimumSize() == dialog->maximumSize() && dialog->size() == QSize(300, 311);
    const QPoint centre = dialog->geometry().center();
    const QPoint screen = dialog->screen()->geometry().center();
    centred = std::abs(centre.x() - screen.x()) <= 12 && std::abs(centre.y() - screen.y()) <= 12;
    std::vector<QLineEdit*> fields;
    for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
      if (e->isVisible()) fields.push_back(e);
    std::sort(fields.begin(), fields.end(), [](QLineEdit* a, QLineEdit* b) { return a->y() < b->y(); });
    QPushButton* ok = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("OK")) ok = b;
    if (fields.size() != 2 || !ok) {
      ADD_FAILURE() << "the editor has no title and property fields or no OK";
      dialog->close();
      return;
    }
    EXPECT_FALSE(ok->isEnabled());  // both fields are still empty
    QApplication::setActiveWindow(dialog);
    QTest::keyClicks(fields[0], QStringLiteral("Delete property Ctl3D"));
    QTest::keyClicks(fields[1], QStringLiteral("Ctl3D ="));
    EXPECT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    QTimer::singleShot(0, [guard = QPointer<QWidget>(dialog)] {
      QWidget* still = guard.data();
      if (still && still->isVisible()) {
        ADD_FAILURE() << "OK did not close the rule editor";
        still->close();
      }
    });
  });
  QTest::mouseClick(WidgetOrThrow(w->bbnAdd), Qt::LeftButton);
  EXPECT_EQ(caption, "Add new item");
  EXPECT_TRUE(fixedFrame);
  EXPECT_TRUE(centred);
  auto* rules = dynamic_cast<qtbackend::CheckListWidget*>(WidgetOrThrow(w->chklbxDelete));
  ASSERT_NE(rules, nullptr);
  ASSERT_EQ(rules->count(), 5);
  EXPECT_EQ(rules->item(4)->text(), QStringLiteral("Delete property Ctl3D"));
  EXPECT_TRUE(rules->IsChecked(4));
  EXPECT_EQ(rules->currentRow(), 0);  // afterwards the first row is selected
}

TEST_F(QtMainWindow, AboutBoxShowsItsIconAndTextsInsideTheirBoundsAndReturnCloses) {
  std::vector<std::string> texts;
  QSize icon;
  bool staticTextFits = false;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || box == WidgetOrThrow(w)) {
      ADD_FAILURE() << "no About box";
      return;
    }
    texts.push_back(box->windowTitle().toStdString());
    for (QLabel* label : box->findChildren<QLabel*>()) {
      if (!label->pixmap().isNull()) icon = label->pixmap().size();
      if (label->text().isEmpty()) continue;
      texts.push_back(label->text().toStdString());
      // The long text breaks its lines inside the box it was designed with.
      if (label->wordWrap()) staticTextFits = label->heightForWidth(label->width()) <= label->height();
    }
    QTest::keyClick(box, Qt::Key_Return);
    QTimer::singleShot(0, [guard = QPointer<QWidget>(box)] {
      QWidget* still = guard.data();
      if (still && still->isVisible()) {
        ADD_FAILURE() << "Return did not close the About box";
        still->close();
      }
    });
  });
  QMenu* help = MenuOf(WidgetOrThrow(w), QStringLiteral("&Help"));
  ASSERT_NE(help, nullptr);
  ASSERT_FALSE(help->actions().isEmpty());
  help->actions().front()->trigger();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "About Formwright");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Version " FORMWRIGHT_VERSION), texts.end());
  EXPECT_EQ(icon, QSize(32, 32));
  EXPECT_TRUE(staticTextFits);
}

}  // namespace
