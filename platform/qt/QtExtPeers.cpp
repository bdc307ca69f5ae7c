// Peers of the check list box, progress bar, rich edit, panel, image, bevel, scroll box and
// radio group.

#include <QButtonGroup>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextBlock>
#include <vector>

#include "platform/controls/CheckLst.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtPeers.h"
#include "platform/qt/QtStdPeers.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWidgets.h"

namespace qtbackend {

using namespace controls;

namespace {

class CheckListPeer : public SyncedPeer {
 public:
  explicit CheckListPeer(TCheckListBox& c) : SyncedPeer(c), list_(c) {
    auto* w = new CheckListWidget;
    SetWidget(w);
    // The control toggles (ClickCheck; the space key in its KeyDown) and fires OnClickCheck.
    w->OnTickClicked = [this](int row) { FromUser([&] { list_.ClickCheck(row); }); };
    ConnectListBox(*w, list_);
  }
  void Sync() override {
    auto* w = static_cast<CheckListWidget*>(Widget());
    // Rows first: the ticks and the current row below address rows by index, which must exist by
    // then.
    SyncListRows(*w, *list_.Items());
    for (int i = 0; i < list_.Count(); ++i) w->SetChecked(i, list_.Checked(i));
    if (w->currentRow() != list_.ItemIndex()) w->setCurrentRow(list_.ItemIndex());
  }

 private:
  TCheckListBox& list_;
};

class ProgressPeer : public SyncedPeer {
 public:
  explicit ProgressPeer(TProgressBar& c) : SyncedPeer(c), bar_(c) {
    auto* w = new QProgressBar;
    w->setTextVisible(false);
    SetWidget(w);
  }
  void Sync() override {
    auto* w = static_cast<QProgressBar*>(Widget());
    w->setOrientation(bar_.Orientation() == pbVertical ? Qt::Vertical : Qt::Horizontal);
    // The range goes before the value, because QProgressBar refuses a value outside its current
    // range: raising Max from 100 to 200 and Position to 150 needs the new range first.
    w->setRange(bar_.Min(), bar_.Max());
    if (w->value() != bar_.Position()) {
      w->setValue(bar_.Position());
      // A run moves the bar without returning to the event loop: paint it now.
      RepaintNow(w);
    }
  }

 private:
  TProgressBar& bar_;
};

// A panel: a frame with its bevels and its caption, holding child controls.
class PanelWidget : public QFrame {
 public:
  QString caption;
  Qt::Alignment alignment = Qt::AlignCenter;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    if (caption.isEmpty()) return;
    QPainter p(this);
    // The frame is drawn first and contentsRect() lies inside it, so the text is placed within the
    // bevel. Vertical centring is added whatever the alignment.
    p.drawText(contentsRect(), static_cast<int>(alignment | Qt::AlignVCenter), caption);
  }
};

class PanelPeer : public SyncedPeer {
 public:
  explicit PanelPeer(TCustomPanel& c) : SyncedPeer(c), panel_(c) { SetWidget(new PanelWidget); }
  void Sync() override {
    auto* w = static_cast<PanelWidget*>(Widget());
    const TPanelBevel outer = panel_.BevelOuter();
    const TPanelBevel inner = panel_.BevelInner();
    // One frame stands for the control's two bevels: the outer wins, and the inner counts only
    // when the outer is bvNone. Outer bvNone with inner bvLowered gives a sunken frame; outer
    // bvSpace gives no frame, whatever the inner is.
    const TPanelBevel shown = outer != bvNone ? outer : inner;
    if (shown == bvNone || shown == bvSpace)
      w->setFrameStyle(QFrame::NoFrame);
    else
      w->setFrameStyle(QFrame::Panel | (shown == bvLowered ? QFrame::Sunken : QFrame::Raised));
    w->setLineWidth(std::max(1, panel_.BevelWidth()));
    w->caption = CaptionWithoutAccel(panel_.Caption());
    w->alignment = AlignmentFor(panel_.Alignment());
    w->update();
  }

 private:
  TCustomPanel& panel_;
};

class ImagePeer : public SyncedPeer {
 public:
  explicit ImagePeer(TImage& c) : SyncedPeer(c), image_(c) {
    auto* w = new QLabel;
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetWidget(w);
  }
  void Sync() override {
    auto* w = static_cast<QLabel*>(Widget());
    // Stays null without a graphic, for an empty one, for other graphic classes and for bytes Qt
    // cannot decode; the label then shows nothing, which also clears an earlier picture.
    QImage picture;
    if (TGraphic* g = image_.Picture()->Graphic()) {
      if (auto* bmp = dynamic_cast<TBitmap*>(g); bmp && !bmp->Empty())
        picture = QImage::fromData(QByteArray::fromStdString(bmp->Bytes()), "BMP");
      else if (auto* ico = dynamic_cast<TIcon*>(g); ico && !ico->Empty())
        picture = QImage::fromData(QByteArray::fromStdString(ico->Bytes()), "ICO");
    }
    w->setPixmap(QPixmap::fromImage(picture));
    w->setScaledContents(image_.Stretch());
    w->setAlignment(image_.Center() ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
  }

 private:
  TImage& image_;
};

class BevelPeer : public SyncedPeer {
 public:
  explicit BevelPeer(TBevel& c) : SyncedPeer(c), bevel_(c) { SetWidget(new BevelWidget); }
  void Sync() override {
    // Indexed by the numeric value of Shape(), so the order must follow the control's shape
    // enumeration. The seven entries cover the values 0 to 6; a new shape needs an entry here.
    static constexpr BevelWidget::Shape kShapes[] = {
        BevelWidget::Box,      BevelWidget::Frame,     BevelWidget::TopLine, BevelWidget::BottomLine,
        BevelWidget::LeftLine, BevelWidget::RightLine, BevelWidget::Spacer};
    static_cast<BevelWidget*>(Widget())->SetShape(kShapes[bevel_.Shape()], bevel_.Style() == bsRaised);
  }

 private:
  TBevel& bevel_;
};

// A scroll box: child controls sit on a canvas as large as their extent, in a scroll area.
class ScrollBoxPeer : public SyncedPeer {
 public:
  explicit ScrollBoxPeer(TScrollBox& c) : SyncedPeer(c), box_(c) {
    auto* area = new QScrollArea;
    canvas_ = new QWidget;
    area->setWidget(canvas_);
    // The canvas keeps the size UpdateExtent gives it; were it resizable, the scroll area would
    // stretch it to the viewport.
    area->setWidgetResizable(false);
    SetWidget(area);
  }
  QWidget* Container() const override { return canvas_; }
  void ChildBoundsChanged() override { UpdateExtent(); }
  void Sync() override {
    auto* area = static_cast<QScrollArea*>(Widget());
    area->setFrameStyle(box_.BorderStyle() == bsNone ? QFrame::NoFrame
                                                     : (QFrame::StyledPanel | QFrame::Sunken));
    UpdateExtent();
  }

 private:
  // The extent is the furthest right and bottom edge of the visible children. Children at left 10,
  // width 100 and at left 200, width 50 make the canvas 250 wide; hidden ones add nothing, and
  // with none visible it shrinks to 0 by 0.
  void UpdateExtent() {
    int w = 0, h = 0;
    for (int i = 0; i < box_.ControlCount(); ++i) {
      const TControl* c = box_.Controls(i);
      if (!c->Visible()) continue;
      w = std::max(w, c->Left() + c->Width());
      h = std::max(h, c->Top() + c->Height());
    }
    canvas_->resize(w, h);
  }
  TScrollBox& box_;
  QWidget* canvas_ = nullptr;
};

class RadioGroupPeer : public SyncedPeer {
 public:
  explicit RadioGroupPeer(TCustomRadioGroup& c) : SyncedPeer(c), group_(c) { SetWidget(new QGroupBox); }
  void Sync() override {
    auto* box = static_cast<QGroupBox*>(Widget());
    box->setTitle(ToQt(group_.Caption()));
    const rtl::TStrings& items = *group_.Items();
    // Buttons are added and removed only at the end, so a button's place in buttons_ stays equal
    // to the row its click handler captured.
    while (static_cast<int>(buttons_.size()) > items.Count()) {
      delete buttons_.back();
      buttons_.pop_back();
    }
    while (static_cast<int>(buttons_.size()) < items.Count()) {
      auto* b = new QRadioButton(box);
      // Qt would not let the checked button of an exclusive set be unchecked, so an ItemIndex that
      // matches no row could not be shown. Sync alone decides which one is checked.
      b->setAutoExclusive(false);
      const int row = static_cast<int>(buttons_.size());
      QObject::connect(b, &QRadioButton::clicked, b, [this, row](bool) {
        FromUser([&] { group_.SetItemIndex(row); });
        // Qt has already toggled the button by now, so a click on the checked one has cleared it.
        // Sync puts the buttons back in step with ItemIndex, also when the control did not take
        // the new row.
        ApplyGuard guard(*this);
        Sync();
      });
      b->show();
      buttons_.push_back(b);
    }
    // Rows share the room below the caption evenly, column by column.
    const int columns = std::max(1, group_.Columns());
    // Rounded up, so the last column may be short: 5 items in 2 columns make 3 rows. In a group
    // 200 wide and 100 high each cell is (200-16)/2 = 92 by (100-14-4)/3 = 27, and item 4 lands in
    // column 1, row 1, at x 8+92 = 100, y 14+27 = 41.
    const int rows = (items.Count() + columns - 1) / std::max(1, columns);
    const int top = 14;
    const int height = rows > 0 ? (group_.Height() - top - 4) / rows : 0;
    const int width = (group_.Width() - 16) / columns;
    for (int i = 0; i < items.Count(); ++i) {
      QRadioButton* b = buttons_[static_cast<size_t>(i)];
      b->setText(ToQt(items.Strings(i)));
      b->setChecked(i == group_.ItemIndex());
      b->setGeometry(8 + (i / std::max(1, rows)) * width, top + (i % std::max(1, rows)) * height, width,
                     height);
    }
  }

 private:
  TCustomRadioGroup& group_;
  std::vector<QRadioButton*> buttons_;
};

}  // namespace

// A class derived from TCustomPanel or TCustomRadioGroup uses the peer given here unless a nearer
// class is registered. The named class must be, or derive from, the second template argument, as
// the factory casts to it with static_cast.
void RegisterExtControlPeers(QtBackend& backend) {
  backend.RegisterPeer<CheckListPeer, TCheckListBox>("TCheckListBox");
  backend.RegisterPeer<ProgressPeer, TProgressBar>("TProgressBar");
  backend.RegisterPeer<PanelPeer, TCustomPanel>("TCustomPanel");
  backend.RegisterPeer<ImagePeer, TImage>("TImage");
  backend.RegisterPeer<BevelPeer, TBevel>("TBevel");
  backend.RegisterPeer<ScrollBoxPeer, TScrollBox>("TScrollBox");
  backend.RegisterPeer<RadioGroupPeer, TCustomRadioGroup>("TCustomRadioGroup");
}

}  // namespace qtbackend
