#pragma once
// The peers of the individual controls and the pieces they share.

#include "platform/win32/Win32Peer.h"

namespace win32backend {

class Win32Backend;

// The class of the program's own plain windows (panels, images, bevels, scroll boxes):
// they draw themselves in their peers.
inline constexpr const wchar_t* kContainerClass = L"FormwrightContainer";
inline constexpr const wchar_t* kFormClass = L"FormwrightForm";
// Registers both window classes (once).
void RegisterWindowClasses();

// A peer that brings its whole window up to the control on any change but the common ones
// (bounds, visibility, font, ...), which the base handles.
class SyncedPeer : public Win32Peer {
 public:
  using Win32Peer::Win32Peer;
  void Apply(std::string_view property) override;
  virtual void Sync() = 0;
};

void RegisterStdControlPeers(Win32Backend& backend);
void RegisterExtControlPeers(Win32Backend& backend);
void RegisterStandardPeers(Win32Backend& backend);

}  // namespace win32backend
