/*
 * Connects the controls layer to Qt: it creates a peer for a control, forwards property changes to
 * it, runs the event loops and answers requests for dialogs, text sizes, fonts and icons. The
 * constructor registers the standard peer factories, which CreatePeer later looks up by class
 * name. Modal forms and the main form run on local event loops that watch the form's own state, so
 * control code ends a loop by setting ModalResult, hiding the main form or terminating the
 * application.
 */
#include "platform/qt/QtBackend.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QTranslator>

#include "platform/controls/Forms.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtFormPeer.h"
#include "platform/qt/QtPeers.h"
#include "platform/qt/QtText.h"

namespace qtbackend {

namespace {

QWidget* WindowOf(controls::TCustomForm* form) {
  QtPeer* peer = QtPeer::Of(form);
  return peer ? peer->Widget() : nullptr;
}

// The modal window is asked for first, so that a new dialog is owned by the window that currently
// blocks the others. The main form is the last resort, and the result can be null.
QWidget* ActiveOwner() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  return controls::Application ? WindowOf(controls::Application->MainForm()) : nullptr;
}

QFont FontOf(const controls::TFont& font) {
  FontSpec desc;
  desc.name = font.Name();
  desc.height = font.Height();
  desc.bold = font.Style().Contains(controls::fsBold);
  desc.italic = font.Style().Contains(controls::fsItalic);
  desc.underline = font.Style().Contains(controls::fsUnderline);
  desc.strikeOut = font.Style().Contains(controls::fsStrikeOut);
  return MapFont(desc);
}

// What a modal form's closing does once its ModalResult is set: OnCloseQuery may refuse (the
// result goes back to none), OnClose may keep it open.
void CloseModalForm(controls::TCustomForm& form) {
  if (!form.CloseQuery()) {
    form.SetModalResult(controls::mrNone);
    return;
  }
  // Starts as caHide, so a handler that leaves the action alone lets the form close; only caNone
  // resets the result and keeps the modal loop running.
  controls::TCloseAction action = controls::caHide;
  form.OnClose(&form, action);
  if (action == controls::caNone) form.SetModalResult(controls::mrNone);
}

}  // namespace

QtBackend::QtBackend() {
  RegisterStandardPeers(*this);
}
QtBackend::~QtBackend() {
  // The application object may already be gone when the backend is destroyed, so the translator is
  // removed only while one exists.
  if (translator_ && QCoreApplication::instance()) QCoreApplication::removeTranslator(translator_.get());
}

// Switches Qt's own texts, such as its dialog buttons. The old translator goes first, so an empty
// code, "en" or a failed load leaves Qt's built-in English; "de" loads qtbase_de from Qt's
// translations folder.
void QtBackend::SetLanguage(const std::string& code) {
  if (translator_) {
    QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
  }
  if (code.empty() || code == "en" || !QCoreApplication::instance()) return;
  auto translator = std::make_unique<QTranslator>();
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(QStringLiteral("qtbase_") + QString::fromStdString(code), folder)) return;
  QCoreApplication::installTranslator(translator.get());
  translator_ = std::move(translator);
}

// Registering a class name again replaces its earlier factory.
void QtBackend::RegisterPeer(const std::string& className, PeerFactory factory) {
  factories_[className] = std::move(factory);
}

// Walks from the control's class up through its ancestors and uses the first registered factory,
// so a TEdit is served by a TCustomEdit factory if it has none of its own. That match ends the
// search even when the factory returns null.
std::unique_ptr<controls::TPeer> QtBackend::CreatePeer(controls::TControl& control) {
  for (components::TClass c = control.ClassType(); c; c = c->ClassParent()) {
    auto it = factories_.find(c->ClassName());
    if (it == factories_.end()) continue;
    std::unique_ptr<QtPeer> peer = it->second(control);
    // Brings the new peer up to date with properties set before it existed, since PropertyChanged
    // skips controls that have no peer.
    if (peer) peer->ApplyAll();
    return peer;
  }
  return nullptr;
}

void QtBackend::PropertyChanged(controls::TControl& control, std::string_view property) {
  if (QtPeer* peer = QtPeer::Of(&control)) peer->Changed(property);
}

void QtBackend::RunModal(controls::TCustomForm& form) {
  QWidget* window = WindowOf(&form);
  if (window && window->windowModality() != Qt::ApplicationModal) {
    // Modality takes effect only when the window is shown again.
    window->hide();
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
  }
  QEventLoop loop;
  // Each pass waits for a result and then lets the form refuse it. If mrOk is set but CloseQuery
  // says no, the result returns to mrNone and the wait starts again. A result already set on entry
  // goes straight to the closing step.
  for (;;) {
    while (form.ModalResult() == controls::mrNone) loop.processEvents(QEventLoop::WaitForMoreEvents);
    CloseModalForm(form);
    if (form.ModalResult() != controls::mrNone) break;
  }
  // The window stays modal until the form hides it: Qt must see a modal window hidden
  // before its modality changes, or it keeps it in its list of modal windows.
}

void QtBackend::RunMainLoop(controls::TCustomForm& mainForm) {
  QEventLoop loop;
  // Waiting sleeps until events arrive, so both conditions are tested again only after some have
  // been processed.
  while (!controls::Application->Terminated() && mainForm.Visible())
    loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void QtBackend::ProcessEvents() {
  QCoreApplication::processEvents();
}

std::string QtBackend::ChooseFolder(controls::TCustomForm* owner, const std::string& title,
                                    const std::string& initialDir) {
  return qtbackend::ChooseFolder(owner ? WindowOf(owner) : ActiveOwner(), title, initialDir);
}

bool QtBackend::ChooseFile(controls::TOpenDialog& dialog, bool save) {
  return ChooseFileForDialog(dialog, save, ActiveOwner());
}

int QtBackend::MessageBox(const controls::TMessageBoxRequest& request) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (request.Type) {
    case controls::mtWarning:
      icon = QMessageBox::Warning;
      break;
    case controls::mtError:
      icon = QMessageBox::Critical;
      break;
    case controls::mtInformation:
      icon = QMessageBox::Information;
      break;
    case controls::mtConfirmation:
      icon = QMessageBox::Question;
      break;
    case controls::mtCustom:
      break;
  }
  std::string caption = request.Caption;
  if (caption.empty() && controls::Application) caption = controls::Application->Title();
  QMessageBox box(icon, ToQt(caption), LinesForQt(request.Text), QMessageBox::NoButton, ActiveOwner());
  // Indexed by the TMsgDlgBtn value, so the order must match that enum from mbYes to mbHelp.
  static constexpr const char* kCaptions[] = {"&Yes",       "&No",         "OK",      "Cancel",
                                              "&Abort",     "&Retry",      "&Ignore", "&All",
                                              "N&o to All", "Yes to &All", "&Help"};
  std::map<QAbstractButton*, int> results;
  QPushButton* first = nullptr;
  for (int b = controls::mbYes; b <= controls::mbHelp; ++b) {
    const auto button = static_cast<controls::TMsgDlgBtn>(b);
    if (!request.Buttons.Contains(button)) continue;
    const QMessageBox::ButtonRole role =
        button == controls::mbCancel || button == controls::mbNo
            ? QMessageBox::RejectRole
            : (button == controls::mbHelp ? QMessageBox::HelpRole : QMessageBox::AcceptRole);
    QPushButton* pb = box.addButton(QString::fromLatin1(kCaptions[b]), role);
    results[pb] = controls::ModalResultOf(button);
    if (!first) first = pb;
  }
  // An empty button set still gets an OK button that answers mrOk. Otherwise the first button in
  // enum order becomes the default: Yes, when Yes, No and Cancel are requested.
  if (!first)
    results[box.addButton(QMessageBox::Ok)] = controls::mrOk;
  else
    box.setDefaultButton(first);
  box.exec();
  auto it = results.find(box.clickedButton());
  // A box closed without one of the mapped buttons counts as cancelled.
  return it == results.end() ? controls::mrCancel : it->second;
}

void QtBackend::ShowException(const std::string& message, const std::string& title) {
  QMessageBox box(QMessageBox::Critical, ToQt(title), LinesForQt(message), QMessageBox::Ok, ActiveOwner());
  box.exec();
}

controls::TSize QtBackend::MeasureText(const controls::TFont& font, std::string_view text, int width,
                                       controls::TTextFlags flags) {
  const QFont qfont = FontOf(font);
  const QFontMetrics metrics(qfont);
  const QString s = LinesForQt(text);
  const bool tabs = flags.Contains(controls::TTextFlag::ExpandTabs);
  // Wrapping needs a positive width; with zero or less the text is measured as unbroken lines. The
  // wrapped height is at least one line, so empty text still takes up room.
  if (flags.Contains(controls::TTextFlag::WordBreak) && width > 0) {
    int qflags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    if (tabs) qflags |= Qt::TextExpandTabs;
    const QRect r = metrics.boundingRect(QRect(0, 0, width, 0), qflags, s);
    return {r.width(), std::max(r.height(), metrics.height())};
  }
  // Unbroken lines: the widest line, and one line height per line.
  const QStringList lines = s.split(QLatin1Char('\n'));
  int widest = 0;
  for (const QString& line : lines)
    widest = std::max(
        widest, tabs ? metrics.size(Qt::TextExpandTabs, line).width() : metrics.horizontalAdvance(line));
  // Splitting keeps empty parts: with a line height of 15, "a\nb\n" is three lines and 45 high,
  // and empty text is one line, 0 wide and 15 high.
  return {widest, static_cast<int>(lines.size()) * metrics.height()};
}

controls::TSize QtBackend::ScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen a fixed size is reported, so callers never get zero dimensions.
  if (!screen) return {1024, 768};
  const QRect g = screen->geometry();
  return {g.width(), g.height()};
}

void QtBackend::SetCursor(controls::TCursor cursor) {
  // Only these two cursors turn the busy state on; setting any other one turns it off.
  SetBusyCursor(cursor == controls::crHourGlass || cursor == controls::crAppStart);
}

bool QtBackend::MessageBoxFont(controls::TFont& font) {
  const QFont f = QApplication::font("QMessageBox");
  // QFontInfo describes the font actually in use. A QFont set in points reports -1 as its pixel
  // size, while this gives real pixels, for example 12, stored as height -12.
  const QFontInfo info(f);
  font.SetName(FromQt(info.family()));
  // The form files' heights are pixels: a negative height is the character height.
  font.SetHeight(-info.pixelSize());
  controls::TFontStyles style;
  if (info.bold()) style.Include(controls::fsBold);
  if (info.italic()) style.Include(controls::fsItalic);
  font.SetStyle(style);
  return true;
}

// Returns the icon as the bytes of an ICO file, or an empty string for an unlisted id, a missing
// image or a failed write.
std::string QtBackend::StandardIcon(int id) {
  QStyle::StandardPixmap which;
  switch (id) {
    case 32513:
      which = QStyle::SP_MessageBoxCritical;
      break;
    case 32514:
      which = QStyle::SP_MessageBoxQuestion;
      break;
    case 32515:
      which = QStyle::SP_MessageBoxWarning;
      break;
    case 32516:
      which = QStyle::SP_MessageBoxInformation;
      break;
    default:
      return {};
  }
  const QImage image = QApplication::style()->standardIcon(which).pixmap(32, 32).toImage();
  if (image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // On a high-density screen the pixmap can hold more than 32 by 32 pixels, so it is scaled to
  // exactly that size before writing.
  if (!image.scaled(32, 32).save(&buffer, "ICO")) return {};
  return bytes.toStdString();
}

// Ownership of the backend passes to the controls layer.
void InstallQtBackend() {
  controls::SetBackend(std::make_unique<QtBackend>());
}

}  // namespace qtbackend
