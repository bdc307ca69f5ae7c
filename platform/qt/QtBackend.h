#pragma once
// The Qt backend: real widgets for the controls, the Qt event loop for the main and modal
// loops, the system's folder dialog and message boxes, and text measured with the fonts'
// real metrics. Install it after the Qt application object exists and before
// controls::InitControls.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/controls/Backend.h"

class QTranslator;

namespace qtbackend {

class QtPeer;

class QtBackend : public controls::TBackend {
 public:
  using PeerFactory = std::function<std::unique_ptr<QtPeer>(controls::TControl&)>;

  QtBackend();
  ~QtBackend() override;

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
  // Loads Qt's own translation (qtbase_<code>.qm from the system's Qt translations) for
  // its dialogs and standard buttons; English when there is none.
  void SetLanguage(const std::string& code) override;

  // The peer maker of a class; a control gets the one of its nearest registered class.
  void RegisterPeer(const std::string& className, PeerFactory factory);
  // The same, for a Peer made from the control as its class Control.
  template <class Peer, class Control>
  void RegisterPeer(const std::string& className) {
    RegisterPeer(className, [](controls::TControl& c) -> std::unique_ptr<QtPeer> {
      return std::make_unique<Peer>(static_cast<Control&>(c));
    });
  }

 private:
  std::map<std::string, PeerFactory> factories_;
  std::unique_ptr<QTranslator> translator_;
};

// Installs a QtBackend as the controls' backend.
void InstallQtBackend();

}  // namespace qtbackend
