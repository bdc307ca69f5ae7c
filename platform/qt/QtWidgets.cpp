/*
 * Implements a list with tick boxes, a line editor that reports where its selection starts, and a
 * painted bevel. In the list, a mouse hit inside a row's tick area ends in one of two ways: the
 * owner's OnTickClicked if it is set, otherwise a toggle here followed by OnTickToggled. Callbacks
 * are tested before they are called, so an unset one is simply skipped.
 */
#include "platform/qt/QtWidgets.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextBlock>

namespace qtbackend {

CheckListWidget::CheckListWidget(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
}

void CheckListWidget::SetChecked(int row, bool checked) {
  if (QListWidgetItem* it = item(row)) {
    // Not user-checkable: the toggling is ours, so that it happens exactly once per action.
    it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
    it->setData(Qt::CheckStateRole, checked ? Qt::Checked : Qt::Unchecked);
  }
}

// A missing row, or one never given a state, reads as unchecked: an empty variant converts to 0,
// which is Qt::Unchecked.
bool CheckListWidget::IsChecked(int row) const {
  const QListWidgetItem* it = item(row);
  return it && it->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// The style says where it would draw the box; the result runs from the row's left edge to 2 pixels
// past the box, over the full row height. With the row at 0 and the box's right edge at 16, the
// width is 19, so columns 0 to 18 count. A missing row gives an empty rectangle, which contains no
// point.
QRect CheckListWidget::TickRect(int row) const {
  QListWidgetItem* it = item(row);
  if (!it) return {};
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualItemRect(it);
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  option.checkState = IsChecked(row) ? Qt::Checked : Qt::Unchecked;
  const QRect r = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
  // The margin beside the box counts as the tick area too.
  return QRect(option.rect.left(), option.rect.top(), r.right() - option.rect.left() + 3,
               option.rect.height());
}

void CheckListWidget::Toggle(int row) {
  SetChecked(row, !IsChecked(row));
  if (OnTickToggled) OnTickToggled(row);
}

void CheckListWidget::Tick(int row) {
  if (OnTickClicked)
    OnTickClicked(row);
  else
    Toggle(row);
}

void CheckListWidget::mousePressEvent(QMouseEvent* event) {
  QListWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && TickRect(index.row()).contains(event->position().toPoint())) Tick(index.row());
}

void CheckListWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click into the tick area is two clicks on the tick, elsewhere a double click.
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && TickRect(index.row()).contains(event->position().toPoint())) {
    // Qt delivers the second press of a double click here and not to mousePressEvent, so without
    // this call it would be lost. Skipping the base class also keeps its doubleClicked signal from
    // firing.
    Tick(index.row());
    return;
  }
  QListWidget::mouseDoubleClickEvent(event);
}

void CheckListWidget::keyPressEvent(QKeyEvent* event) {
  if (OnKey) OnKey(event);
  // Plain Space ends here even when no row is current; with a modifier it goes on to the base
  // class.
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    if (currentRow() >= 0 && !OnTickClicked) Toggle(currentRow());
    return;
  }
  QListWidget::keyPressEvent(event);
}

CaretLineEdit::CaretLineEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Both signals are needed: dropping a selection can move its start while the caret stays put,
  // and a caret moving without a selection changes only the cursor. One action may fire both, so
  // the callback can get the same line twice.
  auto report = [this] {
    if (OnSelectionMoved) OnSelectionMoved(SelectionStartLine());
  };
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, report);
  connect(this, &QPlainTextEdit::selectionChanged, this, report);
}

int CaretLineEdit::SelectionStartLine() const {
  // With no selection, selectionStart is the caret itself. Each text block is one line.
  return document()->findBlock(textCursor().selectionStart()).blockNumber();
}

BevelWidget::BevelWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BevelWidget::SetShape(Shape shape, bool raised) {
  shape_ = shape;
  raised_ = raised;
  update();
}

void BevelWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor dark = palette().color(QPalette::Dark);
  const QColor light = palette().color(QPalette::Light);
  const QColor first = raised_ ? light : dark;
  const QColor second = raised_ ? dark : light;
  const int w = width();
  const int h = height();
  auto hline = [&](int y, const QColor& a, const QColor& b) {
    p.setPen(a);
    p.drawLine(0, y, w - 1, y);
    p.setPen(b);
    p.drawLine(0, y + 1, w - 1, y + 1);
  };
  auto vline = [&](int x, const QColor& a, const QColor& b) {
    p.setPen(a);
    p.drawLine(x, 0, x, h - 1);
    p.setPen(b);
    p.drawLine(x + 1, 0, x + 1, h - 1);
  };
  switch (shape_) {
    case TopLine:
      hline(0, first, second);
      break;
    case BottomLine:
      // The groove is two pixels thick, so it starts at h - 2: with a height of 10 it fills rows 8
      // and 9.
      hline(h - 2, first, second);
      break;
    case LeftLine:
      vline(0, first, second);
      break;
    case RightLine:
      vline(w - 2, first, second);
      break;
    case Box:
    case Frame:
      p.setPen(first);
      p.drawLine(0, 0, w - 1, 0);
      p.drawLine(0, 0, 0, h - 1);
      // Drawn last, the second colour takes the two corners it shares with the first, top right
      // and bottom left.
      p.setPen(second);
      p.drawLine(0, h - 1, w - 1, h - 1);
      p.drawLine(w - 1, 0, w - 1, h - 1);
      break;
    case Spacer:
      break;
  }
}

}  // namespace qtbackend
