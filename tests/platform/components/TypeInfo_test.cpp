/*
 * Drives the run-time class descriptions of three fixture classes and checks that names alone are
 * enough to list, read, write and wire up an object's members. Each class describes itself once in
 * StaticClass() through TClassBuilder. The tests look properties and methods up in that
 * description and pass the object in with each call, because a description belongs to the class
 * and not to an instance. The last test registers classes by name and creates a component from the
 * class it finds.
 */
#include "platform/components/TypeInfo.h"

#include <memory>
#include <span>
#include <string_view>

#include "platform/components/ClassBuilder.h"
#include "platform/components/Component.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"

using namespace components;

namespace {

enum TMode { mdNone, mdLight, mdDark };
// The argument only selects the overload by its enum type; the value is ignored. The names stand
// in ordinal order, so index 1 gives mdLight, and a reordered enum needs the same change here. The
// array is static because the returned span does not own it.
std::span<const std::string_view> EnumIdentifiers(TMode) {
  static constexpr std::string_view names[] = {"mdNone", "mdLight", "mdDark"};
  return names;
}
using TModes = TSet<TMode>;

class TInner : public TPersistent {
  FW_CLASS(TInner)
 public:
  int Size = 8;
};

TClass TInner::StaticClass() {
  // Built on the first call and kept from then on, so later calls return the same address and
  // classes can be compared by pointer. The parent's StaticClass() runs during this
  // initialization, which makes the base description ready first.
  static const TClassInfo info =
      TClassBuilder<TInner>("TInner", TPersistent::StaticClass()).Property("Size", &TInner::Size).Build();
  return &info;
}

class TSample : public TComponent {
  FW_CLASS(TSample)
 public:
  using TComponent::TComponent;
  int Count() const { return count_; }
  void SetCount(int v) { count_ = v; }
  std::string Title;
  bool Active = true;
  TMode Mode = mdNone;
  TModes Modes;
  TInner* Inner() const { return inner_.get(); }
  TComponent* Buddy = nullptr;
  rtl::TStringList* Lines() const { return lines_.get(); }
  // Copies the text into the object's own list, so the caller keeps its list and the pointer
  // returned by Lines() stays the same. v is dereferenced and must not be null.
  void SetLines(const rtl::TStrings* v) { lines_->Assign(*v); }
  int Version() const { return 3; }
  TNotifyEvent OnFire;
  TEvent<TObject*, int&> OnCount;

  void FireHandler(TObject* Sender) { fired = Sender; }
  void CountHandler(TObject*, int& n) { n += 10; }
  TObject* fired = nullptr;

 private:
  int count_ = 0;
  std::unique_ptr<TInner> inner_ = std::make_unique<TInner>();
  std::unique_ptr<rtl::TStringList> lines_ = std::make_unique<rtl::TStringList>();
};

TClass TSample::StaticClass() {
  // Default applies to the property named just before it, so the order of the chain matters. A
  // null setter makes a property read-only, as for Inner and Version, while a plain data member
  // can be both read and written.
  static const TClassInfo info = TClassBuilder<TSample>("TSample", TComponent::StaticClass())
                                     .Property("Count", &TSample::Count, &TSample::SetCount)
                                     .Default(0)
                                     .Property("Title", &TSample::Title)
                                     .Property("Active", &TSample::Active)
                                     .Default(1)
                                     .Property("Mode", &TSample::Mode)
                                     .Default(mdNone)
                                     .Property("Modes", &TSample::Modes)
                                     .Property("Inner", &TSample::Inner, nullptr)
                                     .Property("Buddy", &TSample::Buddy)
                                     .Property("Lines", &TSample::Lines, &TSample::SetLines)
                                     .Property("Version", &TSample::Version, nullptr)
                                     .Property("OnFire", &TSample::OnFire)
                                     .Property("OnCount", &TSample::OnCount)
                                     .Method("FireHandler", &TSample::FireHandler)
                                     .Method("CountHandler", &TSample::CountHandler)
                                     .Build();
  return &info;
}

class TSampleEx : public TSample {
  FW_CLASS(TSampleEx)
 public:
  using TSample::TSample;
  int Extra = 0;
};

TClass TSampleEx::StaticClass() {
  static const TClassInfo info = TClassBuilder<TSampleEx>("TSampleEx", TSample::StaticClass())
                                     .Property("Extra", &TSampleEx::Extra)
                                     // declared again with another default: keeps its place
                                     .Property("Count", &TSample::Count, &TSample::SetCount)
                                     .Default(5)
                                     .Build();
  return &info;
}

}  // namespace

TEST(TypeInfo, PropertiesListBaseClassFirstInDeclarationOrderWithTheirKinds) {
  struct Row {
    const char* name;
    TPropKind kind;
    bool writable;
  };
  // Two rows come from TComponent, eleven from TSample and one from TSampleEx, 14 in all. Count
  // stays third although TSampleEx declares it again, because the repeated name replaces the entry
  // instead of adding one.
  const Row expected[] = {
      {"Name", TPropKind::String, true},      {"Tag", TPropKind::Integer, true},
      {"Count", TPropKind::Integer, true},    {"Title", TPropKind::String, true},
      {"Active", TPropKind::Boolean, true},   {"Mode", TPropKind::Enumeration, true},
      {"Modes", TPropKind::Set, true},        {"Inner", TPropKind::Persistent, false},
      {"Buddy", TPropKind::Component, true},  {"Lines", TPropKind::Strings, true},
      {"Version", TPropKind::Integer, false}, {"OnFire", TPropKind::Event, true},
      {"OnCount", TPropKind::Event, true},    {"Extra", TPropKind::Integer, true},
  };
  const auto& props = TSampleEx::StaticClass()->Properties();
  // Stops here on a mismatch, since the loop indexes expected by the size of props.
  ASSERT_EQ(props.size(), std::size(expected));
  for (size_t i = 0; i < props.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(props[i]->Name, expected[i].name);
    EXPECT_EQ(PropKindName(props[i]->Kind), PropKindName(expected[i].kind));
    EXPECT_TRUE(props[i]->HasReader());
    EXPECT_EQ(props[i]->HasWriter(), expected[i].writable);
  }
  // Lookups ignore case: "mode" finds Mode and "INNER" finds Inner.
  EXPECT_EQ(TSampleEx::StaticClass()->FindProperty("mode")->Identifiers,
            (std::vector<std::string>{"mdNone", "mdLight", "mdDark"}));
  EXPECT_EQ(TSampleEx::StaticClass()->FindProperty("INNER")->PropClass, TInner::StaticClass());
  EXPECT_EQ(TSampleEx::StaticClass()->FindProperty("Name")->Stored, false);
  EXPECT_EQ(TSampleEx::StaticClass()->FindProperty("Active")->Default, 1);
  EXPECT_EQ(TSample::StaticClass()->FindProperty("Extra"), nullptr);
  // The new default belongs to the derived class alone; the base still reports 0.
  EXPECT_EQ(TSampleEx::StaticClass()->FindProperty("Count")->Default, 5);
  EXPECT_EQ(TSample::StaticClass()->FindProperty("Count")->Default, 0);
}

TEST(TypeInfo, ClassAncestry) {
  EXPECT_EQ(TSampleEx::StaticClass()->ClassParent(), TSample::StaticClass());
  EXPECT_EQ(TComponent::StaticClass()->ClassParent(), TPersistent::StaticClass());
  EXPECT_EQ(TObject::StaticClass()->ClassParent(), nullptr);
  TSampleEx ex(nullptr);
  EXPECT_EQ(ex.ClassName(), "TSampleEx");
  EXPECT_TRUE(ex.InheritsFrom(TSample::StaticClass()));
  EXPECT_TRUE(ex.Is<TComponent>());
  TSample plain(nullptr);
  EXPECT_FALSE(plain.Is<TSampleEx>());
  EXPECT_FALSE(TInner::StaticClass()->InheritsFrom(TComponent::StaticClass()));
}

TEST(TypeInfo, ValuesTravelThroughThePropertyAccessors) {
  TSample s(nullptr);
  TClass c = s.ClassType();
  c->FindProperty("Count")->SetOrd(s, 42);
  // MDDARK is matched without regard to case and gives 2, the ordinal of mdDark, which SetOrd then
  // stores.
  c->FindProperty("Mode")->SetOrd(s, *c->FindProperty("Mode")->IdentToOrd("MDDARK"));
  c->FindProperty("Modes")->SetOrd(s, TModes{mdLight, mdDark}.Mask());
  c->FindProperty("Title")->SetStr(s, "Hello");
  c->FindProperty("Active")->SetOrd(s, 0);
  EXPECT_EQ(s.Count(), 42);
  EXPECT_EQ(s.Mode, mdDark);
  EXPECT_EQ(s.Modes, (TModes{mdLight, mdDark}));
  EXPECT_EQ(c->FindProperty("Title")->GetStr(s), "Hello");
  EXPECT_FALSE(s.Active);
  EXPECT_EQ(c->FindProperty("Version")->GetOrd(s), 3);
  EXPECT_EQ(c->FindProperty("Mode")->OrdToIdent(1), "mdLight");
  EXPECT_EQ(c->FindProperty("Mode")->OrdToIdent(7), std::nullopt);

  // The cast relies on Inner holding a TInner. The result is the object that s owns and not a
  // copy, so a Size written through it shows up in s.
  auto* inner = static_cast<TInner*>(c->FindProperty("Inner")->GetObj(s));
  inner->ClassType()->FindProperty("Size")->SetOrd(*inner, 12);
  EXPECT_EQ(s.Inner()->Size, 12);

  rtl::TStringList lines;
  lines.Add("one");
  lines.Add("two");
  c->FindProperty("Lines")->SetStrings(s, &lines);
  EXPECT_EQ(c->FindProperty("Lines")->GetStrings(s)->Text(), "one\r\ntwo\r\n");

  TComponent other(nullptr);
  c->FindProperty("Buddy")->SetObj(s, &other);
  EXPECT_EQ(s.Buddy, &other);
  // TInner is persistent but no component. The call compiles all the same, so the refusal has to
  // come from a check of the object's class at run time.
  TInner notAComponent;
  EXPECT_THROW_MSG(c->FindProperty("Buddy")->SetObj(s, &notAComponent), rtl::EConvertError,
                   "Cannot assign a TInner to the property Buddy");
}

TEST(TypeInfo, PublishedMethodsBindToEventsOfTheirSignatureOnly) {
  TSample s(nullptr);
  TClass c = s.ClassType();
  const TMethodInfo* fire = c->FindMethod("firehandler");
  ASSERT_NE(fire, nullptr);
  // The method name goes along with the bound call, so the event can later be asked which handler
  // it holds.
  TMethodBinding binding{fire->Name, fire->Bind(s)};
  ASSERT_TRUE(c->FindProperty("OnFire")->SetEvent(s, &binding));
  EXPECT_EQ(c->FindProperty("OnFire")->EventMethodName(s), "FireHandler");
  s.OnFire(&s);
  EXPECT_EQ(s.fired, &s);
  // FireHandler lacks the int& parameter of OnCount, so SetEvent answers false and leaves the
  // event unassigned.
  EXPECT_FALSE(c->FindProperty("OnCount")->SetEvent(s, &binding));
  EXPECT_FALSE(c->FindProperty("OnCount")->EventAssigned(s));

  const TMethodInfo* count = c->FindMethod("CountHandler");
  TMethodBinding countBinding{count->Name, count->Bind(s)};
  ASSERT_TRUE(c->FindProperty("OnCount")->SetEvent(s, &countBinding));
  // CountHandler adds 10 through the reference: 1 becomes 11, which shows that the argument
  // reaches the handler uncopied.
  int n = 1;
  s.OnCount(&s, n);
  EXPECT_EQ(n, 11);
  EXPECT_EQ(c->FindMethod("NoSuchHandler"), nullptr);
  // A null binding clears the event and still counts as success.
  ASSERT_TRUE(c->FindProperty("OnFire")->SetEvent(s, nullptr));
  EXPECT_FALSE(s.OnFire.Assigned());
}

TEST(TypeInfo, RegisteredClassesAreFoundByNameIgnoringCaseAndCreateComponents) {
  RegisterClasses({TSample::StaticClass(), TSampleEx::StaticClass()});
  RegisterClass(TSample::StaticClass());  // again: no change
  EXPECT_EQ(GetClass("tsampleex"), TSampleEx::StaticClass());
  EXPECT_EQ(GetClass("TNoSuchClass"), nullptr);
  EXPECT_THROW_MSG(FindClass("TNoSuchClass"), rtl::EReadError, "Class TNoSuchClass not found");
  TComponent owner(nullptr);
  // The creator takes the owner, which then lists the new component among its own, so the test
  // does not delete it.
  TComponent* made = FindClass("TSampleEx")->Creator()(&owner);
  EXPECT_EQ(made->ClassType(), TSampleEx::StaticClass());
  EXPECT_EQ(owner.Components(0), made);
  EXPECT_FALSE(TInner::StaticClass()->Creator());
}
