#pragma once
// The Win32 backend: the system's own controls for the controls layer, the system's message
// loop (with the dialog keys: Tab order, accelerators, Return and Escape) for the main and
// modal loops, the shell's folder dialog, the common file dialogs, message boxes, and text
// measured in the fonts' real metrics. Install it before controls::InitControls.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/controls/Backend.h"

namespace win32backend {

class Win32Peer;

class Win32Backend : public controls::TBackend {
 public:
  using PeerFactory = std::function<std::unique_ptr<Win32Peer>(controls::TControl&)>;

  Win32Backend();
  ~Win32Backend() override;

  std::unique_ptr<controls::TPeer> CreatePeer(controls::TControl& control) override;
  void PropertyChanged(controls::TControl& control, std::string_view property) override;
  void RunModal(controls::TCustomForm& form) override;
  void RunMainLoop(controls::TCustomForm& mainForm) override;
  void ProcessEvents() override;
  std::string ChooseFolder(controls::TCustomForm* owner, const std::string& title,
                           const std::string& initialDir) override;
  bool ChooseFile(controls::TOpenDialog& dialog, bool save) override;
  int MessageBox(const controls::TMessageBoxRequest& request) override;
  void ShowException(const std::string& message, const std::string& title) override;
  controls::TSize MeasureText(const controls::TFont& font, std::string_view text, int width,
                              controls::TTextFlags flags) override;
  controls::TSize ScreenSize() override;
  void SetCursor(controls::TCursor cursor) override;
  bool MessageBoxFont(controls::TFont& font) override;
  std::string StandardIcon(int id) override;
  // The system's own dialogs and buttons in that language (the thread's interface
  // language), where the system has it.
  void SetLanguage(const std::string& code) override;

  // The peer maker of a class; a control gets the one of its nearest registered class.
  void RegisterPeer(const std::string& className, PeerFactory factory);
  template <class Peer, class Control>
  void RegisterPeer(const std::string& className) {
    RegisterPeer(className, [](controls::TControl& c) -> std::unique_ptr<Win32Peer> {
      return std::make_unique<Peer>(static_cast<Control&>(c));
    });
  }

 private:
  std::map<std::string, PeerFactory> factories_;
};

// Handles one message of the loop: the menu shortcuts and dialog keys of the program's
// windows first, then the window's own handling.
void DispatchOne(void* msg);

// Installs a Win32Backend as the controls' backend (after the common controls are set up).
void InstallWin32Backend();

}  // namespace win32backend
