#pragma once
// Widgets the standard Qt set lacks in the shape the windows need. They report to plain
// callbacks (no signals of their own), so the peers can bind them without meta-object code.

#include <QListWidget>
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>

namespace qtbackend {

// A list whose rows carry a tick. A press into a row's tick area selects the row first and
// then toggles its tick; the space key toggles the tick of the selected row. Either way
// OnTickToggled runs afterwards with the row. OnKey sees every key press before the list
// acts on it. With OnTickClicked set, the list leaves the ticks to its owner: a press into a
// tick area selects the row and calls OnTickClicked, and the space key does nothing here.
class CheckListWidget : public QListWidget {
 public:
  explicit CheckListWidget(QWidget* parent = nullptr);

  void SetChecked(int row, bool checked);
  bool IsChecked(int row) const;
  // The tick area of a row, in viewport coordinates.
  QRect TickRect(int row) const;

  std::function<void(int row)> OnTickToggled;
  std::function<void(int row)> OnTickClicked;
  std::function<void(QKeyEvent*)> OnKey;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Toggle(int row);
  void Tick(int row);
};

// Plain lines without wrapping; reports the line that holds the start of the selection
// whenever the caret or the selection moves.
class CaretLineEdit : public QPlainTextEdit {
 public:
  explicit CaretLineEdit(QWidget* parent = nullptr);
  // Zero-based line of the selection's start.
  int SelectionStartLine() const;

  std::function<void(int line)> OnSelectionMoved;
};

// Lines and boxes drawn in the shadow and highlight colours of the palette.
class BevelWidget : public QWidget {
 public:
  enum Shape { Box, Frame, TopLine, BottomLine, LeftLine, RightLine, Spacer };
  explicit BevelWidget(QWidget* parent = nullptr);
  void SetShape(Shape shape, bool raised);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Shape shape_ = Box;
  bool raised_ = false;
};

}  // namespace qtbackend
