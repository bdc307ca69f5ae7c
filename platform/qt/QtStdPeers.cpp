// Peers of the standard controls: label, edit field, memo, buttons, check box, radio button,
// group box, list box, combo box and static text. Each peer writes the control's state to
// its widget only where they differ and hands the user's actions to the control's setters
// and events through FromUser (QtPeer.h), so neither direction echoes into the other.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtColors.h"
#include "platform/qt/QtFormPeer.h"
#include "platform/qt/QtPeers.h"
#include "platform/qt/QtStdPeers.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWidgets.h"

namespace qtbackend {

using namespace controls;

// Scans left to right so that a pair is consumed as a whole: in "Save && &Exit" the pair gives one
// "&" and the next one is dropped, leaving "Save & Exit". A lone "&" at the end is dropped too.
QString CaptionWithoutAccel(const std::string& caption) {
  QString out;
  const QString s = LinesForQt(caption);
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('&')) {
      if (i + 1 < s.size() && s[i + 1] == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

Qt::Alignment AlignmentFor(TAlignment a) {
  switch (a) {
    case taRightJustify:
      return Qt::AlignRight;
    case taCenter:
      return Qt::AlignHCenter;
    default:
      return Qt::AlignLeft;
  }
}

// Breaks go between lines only, so there is none after the last one, unlike in TStrings::Text.
QString LinesToQt(const rtl::TStrings& lines) {
  QStringList out;
  for (int i = 0; i < lines.Count(); ++i) out << ToQt(lines.Strings(i));
  return out.join(QLatin1Char('\n'));
}

// Surplus rows go from the end, so the rows before them keep their indexes. takeItem hands
// ownership to the caller, hence the delete. With rows a, b, c and items a, x, row c is removed, a
// is left alone and b is rewritten.
void SyncListRows(QListWidget& list, const rtl::TStrings& items) {
  const int n = items.Count();
  while (list.count() > n) delete list.takeItem(list.count() - 1);
  for (int i = 0; i < n; ++i) {
    const QString text = ToQt(items.Strings(i));
    if (i < list.count()) {
      if (list.item(i)->text() != text) list.item(i)->setText(text);
    } else {
      list.addItem(text);
    }
  }
}

void SyncedPeer::Apply(std::string_view property) {
  if (!Widget()) return;
  // These names must match the branches of QtPeer::Apply, which sets its own guard. Any other
  // name, known or not, leads to a full Sync, so a new property of a control needs code in Sync
  // but none here.
  if (property == "Bounds" || property == "Visible" || property == "Enabled" || property == "Hint" ||
      property == "ShowHint" || property == "Font" || property == "Color" || property == "Cursor") {
    QtPeer::Apply(property);
    return;
  }
  ApplyGuard guard(*this);
  Sync();
}

void SyncedPeer::ConnectListBox(QListWidget& widget, controls::TCustomListBox& list) {
  // Qt emits this signal for row changes made by code as well, which is why it goes through
  // FromUser. ItemIndex is set before Click, so a click handler reads the new row. The widget is
  // also the context object, so the connection ends with it.
  QObject::connect(&widget, &QListWidget::currentRowChanged, &widget, [this, &list](int row) {
    FromUser([&] {
      list.SetItemIndex(row);
      list.Click();
    });
  });
  QObject::connect(&widget, &QListWidget::itemDoubleClicked, &widget,
                   [&list](QListWidgetItem*) { controls::GuardedAction(&list, [&] { list.DblClick(); }); });
}

namespace {

class LabelPeer : public SyncedPeer {
 public:
  explicit LabelPeer(TCustomLabel& c) : SyncedPeer(c), label_(c) {
    auto* w = new QLabel;
    // By default QLabel guesses the format and would render a caption that looks like HTML as
    // markup.
    w->setTextFormat(Qt::PlainText);
    SetWidget(w);
  }
  void Sync() override {
    auto* w = static_cast<QLabel*>(Widget());
    // With ShowAccelChar off, the "&" characters are ordinary text and stay in the caption.
    const QString text =
        label_.ShowAccelChar() ? CaptionWithoutAccel(label_.Caption()) : ToQt(label_.Caption());
    if (w->text() != text) w->setText(text);
    w->setAlignment(AlignmentFor(label_.Alignment()) | Qt::AlignTop);
    w->setWordWrap(label_.WordWrap());
  }

 private:
  TCustomLabel& label_;
};

class StaticTextPeer : public SyncedPeer {
 public:
  explicit StaticTextPeer(TStaticText& c) : SyncedPeer(c), text_(c) {
    auto* w = new QLabel;
    w->setTextFormat(Qt::PlainText);
    SetWidget(w);
    // SetWidget turns focus off only for controls that are not a TWinControl, so it is set here
    // explicitly.
    w->setFocusPolicy(Qt::NoFocus);
  }
  void Sync() override {
    auto* w = static_cast<QLabel*>(Widget());
    const QString text = CaptionWithoutAccel(text_.Caption());
    if (w->text() != text) w->setText(text);
    w->setAlignment(AlignmentFor(text_.Alignment()) | Qt::AlignTop);
    // A static text of fixed size breaks its lines between words.
    w->setWordWrap(!text_.AutoSize());
    switch (text_.BorderStyle()) {
      case sbsSingle:
        w->setFrameStyle(QFrame::Box | QFrame::Plain);
        break;
      case sbsSunken:
        w->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
      default:
        w->setFrameStyle(QFrame::NoFrame);
        break;
    }
  }

 private:
  TStaticText& text_;
};

// Keeps text, caret and selection of a one-line field in step with the control. The user's typing
// arrives through textEdited, caret moves through the two selection signals, and both end in
// ReportSelection. Sync goes the other way and compares before each write.
class EditPeer : public SyncedPeer {
 public:
  explicit EditPeer(TCustomEdit& c) : SyncedPeer(c), edit_(c) {
    auto* w = new QLineEdit;
    SetWidget(w);
    // textEdited is emitted for the user's edits but not for setText, so a text written by Sync
    // does not come back here.
    QObject::connect(w, &QLineEdit::textEdited, w, [this](const QString& text) {
      // The caret is reported with the text it belongs to.
      FromUser([&] {
        edit_.SetText(FromQt(text));
        ReportSelection();
      });
    });
    QObject::connect(w, &QLineEdit::selectionChanged, w, [this] { ReportSelection(); });
    QObject::connect(w, &QLineEdit::cursorPositionChanged, w, [this](int, int) { ReportSelection(); });
  }
  void Sync() override {
    auto* w = static_cast<QLineEdit*>(Widget());
    const QString text = ToQt(edit_.Text());
    if (w->text() != text) w->setText(text);
    if (w->isReadOnly() != edit_.ReadOnly()) w->setReadOnly(edit_.ReadOnly());
    // A field out of the tab order still takes a click.
    const Qt::FocusPolicy focus = edit_.TabStop() ? Qt::StrongFocus : Qt::ClickFocus;
    if (w->focusPolicy() != focus) w->setFocusPolicy(focus);
    // A MaxLength of 0 or less means no limit of the control's own; 32767 is the default limit of
    // QLineEdit.
    const int maxLength = edit_.MaxLength() > 0 ? edit_.MaxLength() : 32767;
    if (w->maxLength() != maxLength) w->setMaxLength(maxLength);
    const QLineEdit::EchoMode echo = edit_.PasswordChar() ? QLineEdit::Password : QLineEdit::Normal;
    if (w->echoMode() != echo) w->setEchoMode(echo);
    // A selection set in code shows; the user's own selection is already there.
    const int start = w->hasSelectedText() ? w->selectionStart() : w->cursorPosition();
    // selectionStart is -1 when nothing is selected, so in that case the caret stands for a
    // selection of length 0.
    const int length = w->hasSelectedText() ? static_cast<int>(w->selectedText().size()) : 0;
    // Setting an equal selection again would do harm: setSelection puts the caret at the end, even
    // if the user had dragged backwards and left it at the start. For the text "hello", SelStart 1
    // and SelLength 3 select "ell".
    if (start != edit_.SelStart() || length != edit_.SelLength()) {
      if (edit_.SelLength() > 0)
        w->setSelection(edit_.SelStart(), edit_.SelLength());
      else
        w->setCursorPosition(edit_.SelStart());
    }
  }

 protected:
  void ApplyColor() override {
    QPalette p = Widget()->palette();
    // Base is the background behind the text. The palette is a copy of the widget's own, so its
    // other colours stay as they are.
    p.setColor(QPalette::Base, ColorFromTColor(edit_.Color()));
    Widget()->setPalette(p);
  }

 private:
  void ReportSelection() {
    auto* w = static_cast<QLineEdit*>(Widget());
    // A caret that moved ahead of its text change waits for the text, which reports it.
    if (w->text() != ToQt(edit_.Text())) return;
    const int start = w->hasSelectedText() ? w->selectionStart() : w->cursorPosition();
    const int length = w->hasSelectedText() ? static_cast<int>(w->selectedText().size()) : 0;
    FromUser([&] {
      edit_.SetSelStart(start);
      edit_.SetSelLength(length);
    });
  }
  TCustomEdit& edit_;
};

// Like EditPeer, but for several lines, where the two sides count differently: a line break is one
// position in the Qt document and two in a plain memo's text. ReportSelection therefore converts
// each end of the selection to line and column and lets ModelPosition count anew.
class MemoPeer : public SyncedPeer {
 public:
  explicit MemoPeer(TCustomMemo& c) : SyncedPeer(c), memo_(c) {
    auto* w = new CaretLineEdit;
    SetWidget(w);
    QObject::connect(w, &QPlainTextEdit::textChanged, w, [this] {
      // textChanged also fires when Sync calls setPlainText, unlike textEdited of a QLineEdit, so
      // the peer's own writes are sorted out here before the text is fetched.
      if (Applying()) return;
      QString text = static_cast<CaretLineEdit*>(Widget())->toPlainText();
      // toPlainText separates lines with a single LF, while the control is given CR LF, the break
      // that ModelPosition counts as two characters.
      text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
      // Qt reports the caret's move before the text change: the caret follows its text.
      FromUser([&] {
        memo_.SetText(FromQt(text));
        ReportSelection();
      });
    });
    w->OnSelectionMoved = [this](int) { ReportSelection(); };
  }
  void Sync() override {
    auto* w = static_cast<CaretLineEdit*>(Widget());
    const QString text = ModelText();
    // setPlainText resets the caret and clears the undo history, so it must not run when the text
    // is already the same.
    if (w->toPlainText() != text) w->setPlainText(text);
    w->setReadOnly(memo_.ReadOnly());
    // Tab leaves the field unless the memo wants tabs; Shift+Tab always leaves.
    w->setTabChangesFocus(!memo_.WantTabs());
    w->setLineWrapMode(memo_.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    const TScrollStyle bars = memo_.ScrollBars();
    w->setHorizontalScrollBarPolicy(bars == ssHorizontal || bars == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                           : Qt::ScrollBarAlwaysOff);
    w->setVerticalScrollBarPolicy(bars == ssVertical || bars == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                       : Qt::ScrollBarAlwaysOff);
  }

 protected:
  void ApplyColor() override {
    QPalette p = Widget()->palette();
    p.setColor(QPalette::Base, ColorFromTColor(memo_.Color()));
    Widget()->setPalette(p);
  }

 private:
  // The control's text position of a line and column: its lines before it, each with the
  // control's own line break (CR LF, or one character in a rich text).
  int ModelPosition(int line, int column) const {
    const rtl::TStrings& lines = *memo_.Lines();
    const int breakLength = memo_.InheritsFrom(TCustomRichEdit::StaticClass()) ? 1 : 2;
    int pos = column;
    for (int i = 0; i < line && i < lines.Count(); ++i)
      pos += static_cast<int>(lines.Strings(i).size()) + breakLength;
    return pos;
  }
  // The control's text as the widget holds it (a last empty line included).
  QString ModelText() const { return LinesForQt(memo_.Text()); }
  void ReportSelection() {
    auto* w = static_cast<CaretLineEdit*>(Widget());
    // A caret that moved ahead of its text change waits for the text, which reports it.
    if (w->toPlainText() != ModelText()) return;
    const QTextCursor c = w->textCursor();
    // Qt's positions run through the whole document, so subtracting the start of the block gives
    // the column. In "ab" and "cde", a widget selection from 1 to 4 becomes start 1 and end 5; its
    // length is 4, because the break inside it counts twice.
    const QTextBlock first = w->document()->findBlock(c.selectionStart());
    const QTextBlock last = w->document()->findBlock(c.selectionEnd());
    const int start = ModelPosition(first.blockNumber(), c.selectionStart() - first.position());
    const int end = ModelPosition(last.blockNumber(), c.selectionEnd() - last.position());
    FromUser([&] {
      memo_.SetSelStart(start);
      memo_.SetSelLength(end - start);
    });
  }
  TCustomMemo& memo_;
};

// A click changes no value that the widget shows, so it goes to UserClick through GuardedAction
// alone, without FromUser.
class ButtonPeer : public SyncedPeer {
 public:
  explicit ButtonPeer(TButton& c) : SyncedPeer(c), button_(c) {
    auto* w = new QPushButton;
    // Qt makes push buttons in a dialog auto-default, so that Enter would press the focused one.
    // With this off, Sync sets the default button from the control's Default.
    w->setAutoDefault(false);
    SetWidget(w);
    QObject::connect(w, &QPushButton::clicked, w,
                     [this](bool) { controls::GuardedAction(&button_, [&] { button_.UserClick(); }); });
  }
  void Sync() override {
    auto* w = static_cast<QPushButton*>(Widget());
    const QString text = ToQt(button_.Caption());
    if (w->text() != text) w->setText(text);
    w->setDefault(button_.Default());
  }

 private:
  TButton& button_;
};

class CheckBoxPeer : public SyncedPeer {
 public:
  explicit CheckBoxPeer(TCustomCheckBox& c) : SyncedPeer(c), box_(c) {
    auto* w = new QCheckBox;
    SetWidget(w);
    // Qt has toggled its own box already; the control decides and the box follows it.
    QObject::connect(w, &QCheckBox::clicked, w, [this](bool) {
      FromUser([&] { box_.UserClick(); });
      // Sync must run even if the control's state has not changed. If UserClick leaves an
      // unchecked box unchecked, Qt's box is still ticked from the click, and this takes the tick
      // away.
      ApplyGuard guard(*this);
      Sync();
    });
  }
  void Sync() override {
    auto* w = static_cast<QCheckBox*>(Widget());
    const QString text = ToQt(box_.Caption());
    if (w->text() != text) w->setText(text);
    // Code may set cbGrayed without AllowGrayed, and Qt holds the partial state only in a tristate
    // box.
    w->setTristate(box_.AllowGrayed() || box_.State() == cbGrayed);
    const Qt::CheckState s = box_.State() == cbChecked  ? Qt::Checked
                             : box_.State() == cbGrayed ? Qt::PartiallyChecked
                                                        : Qt::Unchecked;
    if (w->checkState() != s) w->setCheckState(s);
    // taLeftJustify means that the text stands to the left of the box, which Qt does in a
    // right-to-left layout.
    w->setLayoutDirection(box_.Alignment() == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
  }

 private:
  TCustomCheckBox& box_;
};

// A radio button whose arrow keys choose the next or previous button of its group, as
// they do in every radio group: the buttons are not Qt's auto-exclusive ones (the control
// unchecks its siblings), so Qt's arrows would only move the focus.
class GroupRadioButton : public QRadioButton {
 public:
  explicit GroupRadioButton(TRadioButton& radio) : radio_(radio) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    const bool back = key == Qt::Key_Up || key == Qt::Key_Left;
    const bool ahead = key == Qt::Key_Down || key == Qt::Key_Right;
    // A plain arrow key is used up even when there is no neighbour to go to, so Qt's own focus
    // movement never sees it. Arrows with a modifier go to the base class.
    if ((back || ahead) && event->modifiers() == Qt::NoModifier) {
      if (QRadioButton* next = Neighbour(ahead)) {
        next->setFocus(Qt::TabFocusReason);
        // click() emits clicked on the neighbour, so its own RadioPeer runs UserClick just as for
        // a mouse click.
        next->click();
      }
      return;
    }
    QRadioButton::keyPressEvent(event);
  }

 private:
  // The next button of the same parent in tab order, around the ends, that can take the focus.
  QRadioButton* Neighbour(bool ahead) const {
    TWinControl* parent = radio_.Parent();
    if (!parent) return nullptr;
    std::vector<TRadioButton*> group;
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* r = dynamic_cast<TRadioButton*>(parent->Controls(i))) group.push_back(r);
    // The sort is stable, so buttons with the same TabOrder stay in the order of the parent's
    // Controls.
    std::stable_sort(group.begin(), group.end(), [](const TRadioButton* a, const TRadioButton* b) {
      return a->TabOrder() < b->TabOrder();
    });
    const auto at = std::find(group.begin(), group.end(), &radio_);
    if (at == group.end()) return nullptr;
    const std::size_t n = group.size();
    std::size_t i = static_cast<std::size_t>(at - group.begin());
    // At most n - 1 steps are made, so the button never finds itself, and a group of one gives
    // null. Going back adds n before subtracting because the index is unsigned: with n = 3, index
    // 0 leads to (0 + 3 - 1) % 3 = 2. Buttons without a Qt widget, hidden or disabled are passed
    // over.
    for (std::size_t step = 1; step < n; ++step) {
      i = ahead ? (i + 1) % n : (i + n - 1) % n;
      QtPeer* peer = QtPeer::Of(group[i]);
      auto* w = peer ? dynamic_cast<QRadioButton*>(peer->Widget()) : nullptr;
      if (w && w->isVisible() && w->isEnabled()) return w;
    }
    return nullptr;
  }
  TRadioButton& radio_;
};

class RadioPeer : public SyncedPeer {
 public:
  explicit RadioPeer(TRadioButton& c) : SyncedPeer(c), radio_(c) {
    auto* w = new GroupRadioButton(c);
    // The control unchecks its siblings; Qt must not do it on its own.
    w->setAutoExclusive(false);
    SetWidget(w);
    QObject::connect(w, &QRadioButton::clicked, w, [this](bool) {
      FromUser([&] { radio_.UserClick(); });
      // Without auto-exclusion Qt unchecks a checked radio button when it is clicked again. Sync
      // restores the mark as long as the control is still checked.
      ApplyGuard guard(*this);
      Sync();
    });
  }
  void Sync() override {
    auto* w = static_cast<QRadioButton*>(Widget());
    const QString text = ToQt(radio_.Caption());
    if (w->text() != text) w->setText(text);
    if (w->isChecked() != radio_.Checked()) w->setChecked(radio_.Checked());
  }

 private:
  TRadioButton& radio_;
};

// Container and ClientOrigin are not overridden, so child widgets are placed directly in the group
// box, counted from its top left corner.
class GroupBoxPeer : public SyncedPeer {
 public:
  explicit GroupBoxPeer(TCustomGroupBox& c) : SyncedPeer(c), group_(c) { SetWidget(new QGroupBox); }
  void Sync() override {
    auto* w = static_cast<QGroupBox*>(Widget());
    const QString text = ToQt(group_.Caption());
    if (w->title() != text) w->setTitle(text);
  }

 private:
  TCustomGroupBox& group_;
};

class ListBoxPeer : public SyncedPeer {
 public:
  explicit ListBoxPeer(TCustomListBox& c) : SyncedPeer(c), list_(c) {
    auto* w = new QListWidget;
    SetWidget(w);
    ConnectListBox(*w, list_);
  }
  void Sync() override {
    auto* w = static_cast<QListWidget*>(Widget());
    // Rows come before the current row, because the index must refer to rows that exist and
    // removing rows can move Qt's current row. An ItemIndex of -1 leaves no row current.
    SyncListRows(*w, *list_.Items());
    if (w->currentRow() != list_.ItemIndex()) w->setCurrentRow(list_.ItemIndex());
  }

 private:
  TCustomListBox& list_;
};

class ComboBoxPeer : public SyncedPeer {
 public:
  explicit ComboBoxPeer(TCustomComboBox& c) : SyncedPeer(c), combo_(c) {
    auto* w = new QComboBox;
    SetWidget(w);
    // activated is emitted for the user's choice, not for setCurrentIndex, and also when the same
    // entry is chosen again. The index is set first, so an OnChange handler reads the new one.
    QObject::connect(w, &QComboBox::activated, w, [this](int index) {
      FromUser([&] {
        combo_.SetItemIndex(index);
        combo_.OnChange(&combo_);
      });
    });
  }
  void Sync() override {
    auto* w = static_cast<QComboBox*>(Widget());
    const bool editable = combo_.Style() == csDropDown || combo_.Style() == csSimple;
    if (w->isEditable() != editable) {
      // Qt creates a new line edit each time the box becomes editable and deletes it when it stops
      // being so. The connection therefore has to be made here and not in the constructor.
      w->setEditable(editable);
      if (editable) {
        QObject::connect(w->lineEdit(), &QLineEdit::textEdited, w,
                         [this](const QString& text) { FromUser([&] { combo_.SetText(FromQt(text)); }); });
      }
    }
    const rtl::TStrings& items = *combo_.Items();
    bool same = w->count() == items.Count();
    for (int i = 0; same && i < items.Count(); ++i) same = w->itemText(i) == ToQt(items.Strings(i));
    // Rebuilding disturbs the current index and the edited text: clear() drops both, and the first
    // item added to an empty box becomes current. The two lines after this block put them back, so
    // they must stay behind it.
    if (!same) {
      w->clear();
      for (int i = 0; i < items.Count(); ++i) w->addItem(ToQt(items.Strings(i)));
    }
    if (w->currentIndex() != combo_.ItemIndex()) w->setCurrentIndex(combo_.ItemIndex());
    // Comes last because setCurrentIndex puts the entry's own text into the edit field, which may
    // differ from the control's Text.
    if (editable && w->currentText() != ToQt(combo_.Text())) w->setEditText(ToQt(combo_.Text()));
  }

 private:
  TCustomComboBox& combo_;
};

}  // namespace

// In each line the first type is the peer to make and the second the control class that its
// constructor takes; the two must fit together and agree with the name given.
void RegisterStdControlPeers(QtBackend& backend) {
  backend.RegisterPeer<LabelPeer, TCustomLabel>("TCustomLabel");
  backend.RegisterPeer<StaticTextPeer, TStaticText>("TStaticText");
  backend.RegisterPeer<EditPeer, TCustomEdit>("TCustomEdit");
  backend.RegisterPeer<MemoPeer, TCustomMemo>("TCustomMemo");
  backend.RegisterPeer<ButtonPeer, TButton>("TButton");
  backend.RegisterPeer<CheckBoxPeer, TCustomCheckBox>("TCustomCheckBox");
  backend.RegisterPeer<RadioPeer, TRadioButton>("TRadioButton");
  backend.RegisterPeer<GroupBoxPeer, TCustomGroupBox>("TCustomGroupBox");
  backend.RegisterPeer<ListBoxPeer, TCustomListBox>("TCustomListBox");
  backend.RegisterPeer<ComboBoxPeer, TCustomComboBox>("TCustomComboBox");
}

void RegisterStandardPeers(QtBackend& backend) {
  // The cast is unchecked, so this factory may be called only for a TCustomForm or a class derived
  // from it.
  backend.RegisterPeer("TCustomForm", [](TControl& c) -> std::unique_ptr<QtPeer> {
    return std::make_unique<QtFormPeer>(static_cast<TCustomForm&>(c));
  });
  RegisterStdControlPeers(backend);
  RegisterExtControlPeers(backend);
}

}  // namespace qtbackend
