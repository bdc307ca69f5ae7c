#include <memory>
#include <string>
#include <vector>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "tests/platform/controls/ControlsTestSupport.h"

using namespace controls;

namespace {

std::vector<std::string>* gPeerLog = nullptr;

class TRecordingPeer : public TPeer {
 public:
  explicit TRecordingPeer(std::string name) : name_(std::move(name)) {
    gPeerLog->push_back("create " + name_);
  }
  ~TRecordingPeer() override { gPeerLog->push_back("destroy " + name_); }

 private:
  std::string name_;
};

// A backend with peers, as a window system would have: it records what the controls tell it.
class TRecordingBackend : public THeadlessBackend {
 public:
  std::unique_ptr<TPeer> CreatePeer(TControl& control) override {
    return std::make_unique<TRecordingPeer>(control.Name());
  }
  void PropertyChanged(TControl& control, std::string_view property) override {
    gPeerLog->push_back(control.Name() + "." + std::string(property));
  }
};

class PeersTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    gPeerLog = &log;
    SetBackend(std::make_unique<TRecordingBackend>());
  }
  void TearDown() override {
    ControlsTest::TearDown();
    gPeerLog = nullptr;
  }
  std::vector<std::string> log;
};

}  // namespace

TEST_F(PeersTest, ShownControlsGetPeersThatHearOfEveryChangeAndGoChildrenFirst) {
  auto* form = new TForm(nullptr);
  form->SetName("Form1");
  auto* panel = new TPanel(form);
  panel->SetName("Panel1");
  panel->SetParent(form);
  auto* edit = new TEdit(form);
  edit->SetName("Edit1");
  edit->SetParent(panel);
  edit->SetText("before");
  EXPECT_TRUE(log.empty());  // nothing is shown yet

  form->Show();
  // Parents first; the window is told it is visible once its whole tree has peers.
  EXPECT_EQ(log,
            (std::vector<std::string>{"create Form1", "create Panel1", "create Edit1", "Form1.Visible"}));
  log.clear();
  edit->SetText("after");
  edit->SetEnabled(false);
  panel->SetCaption("Options");
  EXPECT_EQ(log, (std::vector<std::string>{"Edit1.Text", "Edit1.Enabled", "Panel1.Text"}));

  log.clear();
  auto* label = new TLabel(form);
  label->SetName("Label1");
  label->SetAutoSize(false);
  label->SetParent(panel);  // a control added to a shown parent gets its peer at once
  EXPECT_EQ(log, std::vector<std::string>{"create Label1"});

  log.clear();
  delete edit;
  EXPECT_EQ(log, std::vector<std::string>{"destroy Edit1"});
  log.clear();
  components::Free(form);
  EXPECT_EQ(log, (std::vector<std::string>{"destroy Label1", "destroy Panel1", "destroy Form1"}));
}
