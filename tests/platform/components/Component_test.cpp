/*
 * Checks how components own, name, find and notify one another. TProbe writes what it hears, and
 * its own destruction, to a log reached through gLog, so a test can clear the log, do one thing
 * and compare the exact order of events. Owners are locals; what they own is made with new and
 * freed by them, unless a test deletes it first.
 */
#include "platform/components/Component.h"

#include <string>
#include <vector>

#include "platform/components/ClassBuilder.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"

using namespace components;

namespace {

// Points into the running test's fixture and is null between tests, when note drops its lines.
std::vector<std::string>* gLog = nullptr;

void note(const std::string& line) {
  if (gLog) gLog->push_back(line);
}

// Records its notifications and its destruction in the test's log.
class TProbe : public TComponent {
  FW_CLASS(TProbe)
 public:
  explicit TProbe(TComponent* owner, const std::string& name = "") : TComponent(owner) { SetName(name); }
  // Runs before the base destructor, so "free" is logged ahead of the notifications sent from
  // there. By then the override below is out of reach, and the dying probe logs nothing more.
  ~TProbe() override { note("free " + Name()); }
  // Logs first and then lets the base pass the news on to owned components, which puts an owner's
  // line ahead of theirs: "B -A", then "BChild -A".
  void Notification(TComponent* AComponent, TOperation Operation) override {
    note(Name() + (Operation == opInsert ? " +" : " -") + (AComponent ? AComponent->Name() : "?"));
    TComponent::Notification(AComponent, Operation);
  }
};

// Built once, on the first call; the address then identifies the class.
TClass TProbe::StaticClass() {
  static const TClassInfo info = TClassBuilder<TProbe>("TProbe", TComponent::StaticClass()).Build();
  return &info;
}

// A form-like owner with a published field that follows the component of that name.
class THolder : public TProbe {
  FW_CLASS(THolder)
 public:
  using TProbe::TProbe;
  // Filled and cleared through the Field registration below, not by code in this class.
  TProbe* Button1 = nullptr;
};

TClass THolder::StaticClass() {
  static const TClassInfo info =
      TClassBuilder<THolder>("THolder", TProbe::StaticClass()).Field("Button1", &THolder::Button1).Build();
  return &info;
}

// A test's locals are destroyed before TearDown, so their last lines still find the log.
class ComponentTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog = &log; }
  void TearDown() override { gLog = nullptr; }
  std::vector<std::string> log;
};

}  // namespace

TEST_F(ComponentTest, NamesMustBeIdentifiers) {
  TProbe owner(nullptr, "Form1");
  auto* c = new TProbe(&owner);
  struct Case {
    const char* name;
    bool valid;
  };
  // The empty name is valid and means unnamed. The message doubles the quotes: 1abc is reported as
  // ''1abc''.
  const Case cases[] = {{"Button1", true}, {"_x9", true},  {"", true},       {"1abc", false},
                        {"a b", false},    {"a.b", false}, {"mmi-X", false}, {"\xE9t\xE9", false}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    if (tc.valid) {
      c->SetName(tc.name);
      EXPECT_EQ(c->Name(), tc.name);
    } else {
      // A known name comes first, to show that the refused one leaves it in place.
      c->SetName("Before");
      EXPECT_THROW_MSG(c->SetName(tc.name), rtl::EComponentError,
                       std::string("''") + tc.name + "'' is not a valid component name");
      EXPECT_EQ(c->Name(), "Before");
    }
  }
}

TEST_F(ComponentTest, NamesAreUniqueAmongTheOwnersComponentsIgnoringCase) {
  TProbe owner(nullptr, "Form1");
  new TProbe(&owner, "Button1");
  auto* second = new TProbe(&owner, "Label1");
  EXPECT_THROW_MSG(second->SetName("BUTTON1"), rtl::EComponentError,
                   "A component named BUTTON1 already exists");
  // SetName throws inside the constructor, so new gives the memory back and the base destructor
  // runs, but not ~TProbe: no "free" line is logged.
  EXPECT_THROW_MSG(new TProbe(&owner, "button1"), rtl::EComponentError,
                   "A component named button1 already exists");
  EXPECT_EQ(second->Name(), "Label1");
  second->SetName("LABEL1");  // only its own letter case changes
  EXPECT_EQ(second->Name(), "LABEL1");
  // Another owner's components do not count, nor does the owner's own name.
  TProbe other(nullptr, "Other");
  new TProbe(&other, "Button1");
  new TProbe(&owner, "Form1");
}

TEST_F(ComponentTest, OwnedComponentsInCreationOrderAndFindComponentIgnoresCase) {
  TProbe owner(nullptr, "Form1");
  auto* a = new TProbe(&owner, "edtDir");
  auto* b = new TProbe(&owner, "bbnStart");
  // Has no name, yet FindComponent("") must not return it.
  auto* unnamed = new TProbe(&owner);
  ASSERT_EQ(owner.ComponentCount(), 3);
  EXPECT_EQ(owner.Components(0), a);
  EXPECT_EQ(owner.Components(2), unnamed);
  EXPECT_EQ(b->ComponentIndex(), 1);
  EXPECT_EQ(b->Owner(), &owner);
  EXPECT_EQ(owner.FindComponent("BBNSTART"), b);
  EXPECT_EQ(owner.FindComponent("edtdir"), a);
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  EXPECT_EQ(owner.FindComponent("Form1"), nullptr);
  EXPECT_THROW_MSG(owner.Components(3), rtl::EListError, "List index out of bounds (3)");
}

TEST_F(ComponentTest, OwnerFreesWhatItOwnsLastCreatedFirst) {
  {
    TProbe owner(nullptr, "Form1");
    auto* panel = new TProbe(&owner, "Panel1");
    new TProbe(panel, "Inner");
    new TProbe(&owner, "Button1");
    log.clear();
  }
  // Form1 logs before its base destructor starts freeing. Button1 was made after Panel1 and goes
  // first; Panel1 then frees Inner in turn. There are no " -" lines: an owner that goes as a whole
  // does not announce components without subscribers.
  EXPECT_EQ(log, (std::vector<std::string>{"free Form1", "free Button1", "free Panel1", "free Inner"}));
}

TEST_F(ComponentTest, DeletingAComponentTakesItOutOfItsOwnerAndTellsTheOwnersTree) {
  TProbe owner(nullptr, "Form1");
  auto* a = new TProbe(&owner, "A");
  auto* b = new TProbe(&owner, "B");
  new TProbe(b, "BChild");
  log.clear();
  delete a;
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.FindComponent("A"), nullptr);
  // The owner first, then its components from the last to the first, each passing it on.
  EXPECT_EQ(log, (std::vector<std::string>{"free A", "Form1 -A", "B -A", "BChild -A"}));
}

TEST_F(ComponentTest, InsertionIsAnnouncedToTheOwnersTree) {
  TProbe owner(nullptr, "Form1");
  new TProbe(&owner, "A");
  log.clear();
  auto* b = new TProbe(&owner);
  // Announced from the base constructor: the new component is unnamed and, being still
  // under construction, hears of itself only as a plain component.
  EXPECT_EQ(log, (std::vector<std::string>{"Form1 +", "A +"}));
  EXPECT_EQ(b->Owner(), &owner);
}

TEST_F(ComponentTest, FreeNotificationReachesComponentsOfOtherOwnersBothWays) {
  TProbe formA(nullptr, "FormA");
  TProbe formB(nullptr, "FormB");
  auto* watcher = new TProbe(&formA, "Watcher");
  auto* target = new TProbe(&formB, "Target");
  target->FreeNotification(watcher);
  log.clear();
  delete target;
  // The subscriber hears first, then the owner's tree. Watcher belongs to FormA, so without the
  // subscription it would hear nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"free Target", "Watcher -Target", "FormB -Target"}));

  auto* target2 = new TProbe(&formB, "Target2");
  target2->FreeNotification(watcher);
  log.clear();
  delete watcher;  // the target hears of the watcher's end, and forgets it
  EXPECT_EQ(log, (std::vector<std::string>{"free Watcher", "Target2 -Watcher", "FormA -Watcher"}));
  log.clear();
  // Had Target2 kept its link to the watcher, it would now notify a deleted component.
  delete target2;
  EXPECT_EQ(log, (std::vector<std::string>{"free Target2", "FormB -Target2"}));
}

TEST_F(ComponentTest, AFreedOwnerTellsItsSubscribersOfComponentsThatAskedForIt) {
  // Declared outside the block so that the watcher outlives formA.
  TProbe formB(nullptr, "FormB");
  auto* watcher = new TProbe(&formB, "Watcher");
  {
    TProbe formA(nullptr, "FormA");
    auto* target = new TProbe(&formA, "Target");
    target->FreeNotification(watcher);
    log.clear();
  }
  // The owner's tree (here the target itself) hears of it before it goes, then the subscriber.
  EXPECT_EQ(log,
            (std::vector<std::string>{"free FormA", "Target -Target", "free Target", "Watcher -Target"}));
}

TEST_F(ComponentTest, DesigningStateReachesOwnedAndLaterInsertedComponents) {
  TProbe owner(nullptr, "Form1");
  auto* a = new TProbe(&owner, "A");
  owner.SetDesigning(true);
  // Inserted after the call, so the state has to come from the owner at insertion.
  auto* b = new TProbe(&owner, "B");
  EXPECT_TRUE(a->ComponentState().Contains(csDesigning));
  EXPECT_TRUE(b->ComponentState().Contains(csDesigning));
  owner.SetDesigning(false);
  EXPECT_FALSE(b->ComponentState().Contains(csDesigning));
  EXPECT_FALSE(b->ComponentState().Contains(csLoading));
}

TEST_F(ComponentTest, PublishedFieldFollowsTheOwnedComponentOfItsName) {
  THolder form(nullptr, "Form1");
  // Differs from the field's name in letter case and must still be matched to it.
  auto* b = new TProbe(&form, "button1");
  EXPECT_EQ(form.Button1, b);
  b->SetName("Other");
  EXPECT_EQ(form.Button1, nullptr);
  b->SetName("Button1");
  EXPECT_EQ(form.Button1, b);
  delete b;
  EXPECT_EQ(form.Button1, nullptr);
}
