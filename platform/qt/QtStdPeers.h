#pragma once
// Shared pieces of the control peers.

#include <QListWidget>
#include <QString>
#include <string>

#include "platform/controls/Controls.h"
#include "platform/qt/QtPeer.h"
#include "platform/rtl/Classes.h"

namespace controls {
class TCustomListBox;
}

namespace qtbackend {

class QtBackend;

// A peer that brings its whole widget up to the control on any change but the common
// ones (bounds, visibility, font, ...), which the base handles.
class SyncedPeer : public QtPeer {
 public:
  using QtPeer::QtPeer;
  void Apply(std::string_view property) override;
  virtual void Sync() = 0;

 protected:
  // A user's row change sets the list box's ItemIndex and fires OnClick; a double click fires
  // OnDblClick. Changes the peer makes itself fire nothing.
  void ConnectListBox(QListWidget& widget, controls::TCustomListBox& list);
};

// A caption as shown where "&" marks no accelerator: "&&" is one "&", a single one vanishes.
QString CaptionWithoutAccel(const std::string& caption);
Qt::Alignment AlignmentFor(controls::TAlignment a);
QString LinesToQt(const rtl::TStrings& lines);
// Makes the list's rows the texts of items (keeping rows that are already right).
void SyncListRows(QListWidget& list, const rtl::TStrings& items);

void RegisterStdControlPeers(QtBackend& backend);
void RegisterExtControlPeers(QtBackend& backend);

}  // namespace qtbackend
