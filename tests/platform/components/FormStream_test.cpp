/*
 * Checks how a tree of components is written to a binary form stream and read back. The small
 * classes at the top publish properties, fields and handler methods through class builders; the
 * tests write instances of them, compare the bytes with a stream put together by hand, and read
 * them into fresh objects. The fixture registers the classes before each test, since a stream
 * names classes only by text. Further tests feed in faulty streams and check the exact error and
 * the state left behind.
 */
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/components/ClassBuilder.h"
#include "platform/components/Component.h"
#include "platform/components/FormReader.h"
#include "platform/components/FormWriter.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Streams.h"
#include "platform/streaming/Writer.h"
#include "tests/support/TestSupport.h"

using namespace components;

namespace {

// The names below stand in the order of the enumerators, so a value is the index of its name:
// sdTop is 1 and names[1] is "sdTop". A new enumerator needs its name at the same place.
enum TSide { sdNone, sdTop, sdBottom };
std::span<const std::string_view> EnumIdentifiers(TSide) {
  // Static storage keeps the array alive after the return; a span over an ordinary local would
  // dangle.
  static constexpr std::string_view names[] = {"sdNone", "sdTop", "sdBottom"};
  return names;
}
enum TLook { lkBold, lkItalic };
std::span<const std::string_view> EnumIdentifiers(TLook) {
  static constexpr std::string_view names[] = {"lkBold", "lkItalic"};
  return names;
}

class TLetters : public TPersistent {
  FW_CLASS(TLetters)
 public:
  // Must agree with Default(8) in the class info: the writer leaves out a value equal to the
  // default, so a fresh object has to start with it.
  int Size = 8;
  std::string Face;
  TSet<TLook> Looks;
};

TClass TLetters::StaticClass() {
  // Built at the first call and kept at one address, so class pointers can be compared to tell
  // whether two classes are the same.
  static const TClassInfo info = TClassBuilder<TLetters>("TLetters", TPersistent::StaticClass())
                                     .Property("Size", &TLetters::Size)
                                     .Default(8)
                                     .Property("Face", &TLetters::Face)
                                     .Property("Looks", &TLetters::Looks)
                                     .Build();
  return &info;
}

// A component that holds others, as controls do.
class TNode : public TComponent {
  FW_CLASS(TNode)
 public:
  explicit TNode(TComponent* owner) : TComponent(owner) {}
  // Unlinks in both directions, so parent and child may be destroyed in either order. Without the
  // second step, a child destroyed later would erase itself from a list that no longer exists.
  ~TNode() override {
    if (parent_) std::erase(parent_->children_, this);
    for (TNode* c : children_) c->parent_ = nullptr;
  }
  std::string Caption;
  int Width = 0;
  bool Visible = true;
  TSide Side = sdNone;
  TComponent* Buddy = nullptr;
  TNotifyEvent OnClick;
  TLetters* Letters() const { return letters_.get(); }
  rtl::TStringList* Items() const { return items_.get(); }
  void SetItems(const rtl::TStrings* v) { items_->Assign(*v); }
  int loadedCalls = 0;
  bool loadingWhileRead = false;

  // Reports only children owned by the given root; a node placed here but owned by another
  // component is left out.
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override {
    for (TNode* c : children_)
      if (c->Owner() == root) proc(c);
  }
  bool HasParent() const override { return parent_ != nullptr; }
  TComponent* GetParentComponent() const override { return parent_; }
  void SetParentComponent(TComponent* p) override {
    // A null parent, one that is no TNode, and the node itself are ignored. Otherwise both sides
    // are linked, and the order of these calls becomes the order of the children in the stream.
    if (auto* n = dynamic_cast<TNode*>(p); n && n != this) {
      parent_ = n;
      n->children_.push_back(this);
    }
  }
  void Loaded() override {
    TComponent::Loaded();
    ++loadedCalls;
  }
  // Serves as the setter of the Width property, so it runs in the middle of a read and can record
  // whether both state flags were set then. A width of 0 is the default and is not stored, so
  // reading such a node leaves the flag false.
  void SetWidth(int w) {
    Width = w;
    loadingWhileRead = ComponentState().Contains(csLoading) && ComponentState().Contains(csReading);
  }
  const std::vector<TNode*>& Children() const { return children_; }

 private:
  TNode* parent_ = nullptr;
  std::vector<TNode*> children_;
  std::unique_ptr<TLetters> letters_ = std::make_unique<TLetters>();
  std::unique_ptr<rtl::TStringList> items_ = std::make_unique<rtl::TStringList>();
};

TClass TNode::StaticClass() {
  // The order of these calls is the order in which the properties are written. Letters has a
  // getter but no setter: its object is filled in place, and the stream holds dotted names such as
  // Letters.Size. Default(1) for Visible stands for true.
  static const TClassInfo info = TClassBuilder<TNode>("TNode", TComponent::StaticClass())
                                     .Property("Caption", &TNode::Caption)
                                     .Property(
                                         "Width", [](const TNode& n) { return n.Width; }, &TNode::SetWidth)
                                     .Default(0)
                                     .Property("Visible", &TNode::Visible)
                                     .Default(1)
                                     .Property("Side", &TNode::Side)
                                     .Default(sdNone)
                                     .Property("Letters", &TNode::Letters, nullptr)
                                     .Property("Items", &TNode::Items, &TNode::SetItems)
                                     .Property("Buddy", &TNode::Buddy)
                                     .Property("OnClick", &TNode::OnClick)
                                     .Build();
  return &info;
}

// A non-visual component: it keeps its design position and has no parent.
class TPlain : public TComponent {
  FW_CLASS(TPlain)
 public:
  using TComponent::TComponent;
};

TClass TPlain::StaticClass() {
  static const TClassInfo info = TClassBuilder<TPlain>("TPlain", TComponent::StaticClass()).Build();
  return &info;
}

class TDemoForm : public TNode {
  FW_CLASS(TDemoForm)
 public:
  using TNode::TNode;
  // Both start null; the reader fills them through the Field entries when it meets components of
  // these names.
  TNode* Panel1 = nullptr;
  TNode* Button1 = nullptr;
  std::vector<std::string> clicks;
  void Button1Click(TObject* Sender) { clicks.push_back(static_cast<TComponent*>(Sender)->Name()); }
  // Takes other parameters than a click handler, so a stream that names it for OnClick must be
  // refused.
  void KeyHandler(TObject*, int&) {}

  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override {
    // Components without a parent are in no node's child list, so they are found through
    // ownership. Those with a parent are skipped here, or Panel1 would be reported twice, once by
    // this loop and once by the inherited call.
    for (int i = 0; i < ComponentCount(); ++i)
      if (!Components(i)->HasParent()) proc(Components(i));
    TNode::GetChildren(proc, root);
  }
};

TClass TDemoForm::StaticClass() {
  static const TClassInfo info = TClassBuilder<TDemoForm>("TDemoForm", TNode::StaticClass())
                                     .Field("Panel1", &TDemoForm::Panel1)
                                     .Field("Button1", &TDemoForm::Button1)
                                     .Method("Button1Click", &TDemoForm::Button1Click)
                                     .Method("KeyHandler", &TDemoForm::KeyHandler)
                                     .Build();
  return &info;
}

class FormStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The same classes are registered again before each test, which the registry has to accept.
    // TLetters is not among them because no stream names it as a class: each node makes its own.
    RegisterClasses({TNode::StaticClass(), TPlain::StaticClass(), TDemoForm::StaticClass()});
  }

  // A form in code: a panel holding a button, a non-visual node, a reference and a handler.
  static std::unique_ptr<TDemoForm> makeForm() {
    auto form = std::make_unique<TDemoForm>(nullptr);
    form->SetName("Form1");
    form->Caption = "Demo";
    auto* menu = new TPlain(form.get());
    menu->SetName("Menu1");
    menu->SetDesignPosition(8, 16);
    auto* panel = new TNode(form.get());
    panel->SetName("Panel1");
    panel->SetParentComponent(form.get());
    panel->Side = sdTop;
    panel->Letters()->Size = 11;
    panel->Letters()->Face = "MS Sans Serif";
    panel->Letters()->Looks = {lkItalic};
    auto* button = new TNode(form.get());
    button->SetName("Button1");
    button->SetParentComponent(panel);
    button->Width = 75;
    button->Visible = false;
    button->Items()->Add("one");
    button->Items()->Add("two");
    button->Buddy = menu;
    // The handler is looked up by name and bound to this form. The binding carries the name as
    // well, since the stream stores the identifier Button1Click.
    const TMethodInfo* m = TDemoForm::StaticClass()->FindMethod("Button1Click");
    TMethodBinding b{m->Name, m->Bind(*form)};
    TNode::StaticClass()->FindProperty("OnClick")->SetEvent(*button, &b);
    return form;
  }
};

// Builds the bytes of a stream whose root is a TDemoForm with one property.
std::string rootWith(const std::function<void(streaming::TWriter&)>& props) {
  streaming::TMemoryStream s;
  {
    streaming::TWriter w(s);
    w.WriteSignature();
    w.WriteStr("TDemoForm");
    w.WriteStr("Form1");
    props(w);
    w.WriteListEnd();
    w.WriteListEnd();
  }
  return s.TakeBytes();
}

}  // namespace

// Each component is its class name, its own name, properties, a list end, children and another
// list end. Values equal to a default are missing, so Panel1 has no Width or Visible; an empty
// Caption or Face is left out too.
TEST_F(FormStreamTest, WritesStoredPropertiesOnlyInDeclarationOrder) {
  auto form = makeForm();
  std::string bytes = WriteComponentToBytes(*form);
  streaming::TMemoryStream expected;
  {
    streaming::TWriter w(expected);
    w.WriteSignature();
    w.WriteStr("TDemoForm");
    w.WriteStr("Form1");
    w.WriteStr("Caption");
    w.WriteString("Demo");
    w.WriteStr("Letters.Looks");  // an empty set has no default: stored
    w.WriteSet({});
    w.WriteListEnd();
    // Non-visual first, with its design position as defined properties.
    w.WriteStr("TPlain");
    w.WriteStr("Menu1");
    w.WriteStr("Left");
    w.WriteInteger(8);
    w.WriteStr("Top");
    w.WriteInteger(16);
    w.WriteListEnd();
    w.WriteListEnd();
    w.WriteStr("TNode");
    w.WriteStr("Panel1");
    w.WriteStr("Side");
    w.WriteIdent("sdTop");
    w.WriteStr("Letters.Size");
    w.WriteInteger(11);
    w.WriteStr("Letters.Face");
    w.WriteString("MS Sans Serif");
    w.WriteStr("Letters.Looks");
    w.WriteSet({"lkItalic"});
    w.WriteListEnd();
    w.WriteStr("TNode");
    w.WriteStr("Button1");
    w.WriteStr("Width");
    w.WriteInteger(75);
    w.WriteStr("Visible");
    w.WriteBoolean(false);
    w.WriteStr("Letters.Looks");
    w.WriteSet({});
    w.WriteStr("Items.Strings");
    // The strings form one value with a list end of its own, apart from the one that closes the
    // properties.
    w.WriteListBegin();
    w.WriteString("one");
    w.WriteString("two");
    w.WriteListEnd();
    w.WriteStr("Buddy");
    w.WriteIdent("Menu1");
    w.WriteStr("OnClick");
    w.WriteIdent("Button1Click");
    w.WriteListEnd();
    w.WriteListEnd();
    w.WriteListEnd();  // Panel1's children
    w.WriteListEnd();  // Form1's children
  }
  EXPECT_EQ(bytes, expected.Bytes());
}

TEST_F(FormStreamTest, ReadsTheTreeBackWithFieldsReferencesEventsAndLoadingState) {
  // The form made here is gone at the end of the statement, so the checks below can only pass on
  // what the bytes carried.
  std::string bytes = WriteComponentToBytes(*makeForm());
  TDemoForm form(nullptr);
  ReadComponentFromBytes(bytes, form);
  EXPECT_EQ(form.Name(), "Form1");
  EXPECT_EQ(form.Caption, "Demo");
  ASSERT_EQ(form.ComponentCount(), 3);
  ASSERT_NE(form.Panel1, nullptr);
  ASSERT_NE(form.Button1, nullptr);
  EXPECT_EQ(form.Children(), std::vector<TNode*>{form.Panel1});
  EXPECT_EQ(form.Panel1->Children(), std::vector<TNode*>{form.Button1});
  EXPECT_EQ(form.Panel1->Side, sdTop);
  EXPECT_EQ(form.Panel1->Letters()->Size, 11);
  EXPECT_EQ(form.Panel1->Letters()->Looks, TSet<TLook>{lkItalic});
  EXPECT_EQ(form.Button1->Items()->Text(), "one\r\ntwo\r\n");
  EXPECT_FALSE(form.Button1->Visible);
  EXPECT_EQ(form.Button1->Buddy, form.FindComponent("Menu1"));
  EXPECT_EQ(form.FindComponent("Menu1")->DesignTop(), 16);
  // Button1 can answer this because its width of 75 was stored, so SetWidth ran during the read.
  EXPECT_TRUE(form.Button1->loadingWhileRead);
  EXPECT_EQ(form.Button1->loadedCalls, 1);
  EXPECT_EQ(form.loadedCalls, 1);
  EXPECT_FALSE(form.Button1->ComponentState().Contains(csLoading));
  // The click must land in this form's list, which shows that the stored method name was bound to
  // the object being read.
  form.Button1->OnClick(form.Button1);
  EXPECT_EQ(form.clicks, std::vector<std::string>{"Button1"});
  EXPECT_EQ(WriteComponentToBytes(form), bytes);
}

TEST_F(FormStreamTest, ReadNewComponentCreatesTheRootByItsClassName) {
  // No root object exists beforehand, so the class name at the start of the stream has to lead to
  // a registered class.
  streaming::TMemoryStream stream(WriteComponentToBytes(*makeForm()));
  TComponent owner(nullptr);
  TComponent* made = ReadNewComponent(stream, &owner);
  ASSERT_EQ(made->ClassType(), TDemoForm::StaticClass());
  EXPECT_EQ(owner.FindComponent("Form1"), made);
  EXPECT_EQ(made->ComponentCount(), 3);
}

TEST_F(FormStreamTest, ReadErrorsNameTheUnknownClassPropertyMethodOrComponent) {
  using W = streaming::TWriter;
  struct Case {
    const char* what;
    std::function<void(W&)> props;
    std::string message;
  };
  const Case cases[] = {
      {"unknown property",
       [](W& w) {
         w.WriteStr("Colour");
         w.WriteInteger(1);
       },
       "Error reading Form1.Colour: Property Colour does not exist"},
      {"unknown sub-property",
       [](W& w) {
         w.WriteStr("Letters.Weight");
         w.WriteInteger(1);
       },
       "Error reading Form1.Letters.Weight: Property Letters.Weight does not exist"},
      {"unknown method",
       [](W& w) {
         w.WriteStr("OnClick");
         w.WriteIdent("NoSuchClick");
       },
       "Error reading Form1.OnClick: Method NoSuchClick not found in TDemoForm"},
      {"method of another signature",
       [](W& w) {
         // KeyHandler is published, so the lookup by name succeeds and only the comparison of
         // parameters fails.
         w.WriteStr("OnClick");
         w.WriteIdent("KeyHandler");
       },
       "Error reading Form1.OnClick: Method KeyHandler does not match the parameters of OnClick"},
      {"unknown component",
       [](W& w) {
         w.WriteStr("Buddy");
         w.WriteIdent("Nobody");
       },
       "Error reading Form1.Buddy: Component Nobody not found"},
      {"wrong value kind",
       [](W& w) {
         w.WriteStr("Width");
         w.WriteString("wide");
       },
       "Error reading Form1.Width: Invalid property value"},
      {"unknown identifier",
       [](W& w) {
         w.WriteStr("Side");
         w.WriteIdent("sdLeft");
       },
       "Error reading Form1.Side: Invalid property value"},
      {"integer beyond its type",
       [](W& w) {
         w.WriteStr("Width");
         // 2 to the power 40 is 1099511627776, too large for a 32-bit int. The shift is done on an
         // int64_t because shifting a 32-bit int that far is undefined.
         w.WriteInteger(int64_t{1} << 40);
       },
       "Error reading Form1.Width: Invalid property value"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    TDemoForm form(nullptr);
    EXPECT_THROW_MSG(ReadComponentFromBytes(rootWith(tc.props), form), rtl::EReadError, tc.message);
    // A read that throws must still take the form out of its loading state.
    EXPECT_FALSE(form.ComponentState().Contains(csLoading));
  }

  // Here the unknown class is that of a child. The stream stops right after the child's name, so
  // the error has to come from the class lookup and not from the missing rest.
  streaming::TMemoryStream s;
  {
    W w(s);
    w.WriteSignature();
    w.WriteStr("TDemoForm");
    w.WriteStr("Form1");
    w.WriteListEnd();
    w.WriteStr("TNoSuchNode");
    w.WriteStr("X1");
  }
  TDemoForm form(nullptr);
  EXPECT_THROW_MSG(ReadComponentFromBytes(s.Bytes(), form), rtl::EReadError, "Class TNoSuchNode not found");
}

TEST_F(FormStreamTest, AComponentStoredInsideAnotherStreamLeavesTheReaderAfterIt) {
  TNode node(nullptr);
  node.Width = 5;
  streaming::TMemoryStream s;
  {
    streaming::TWriter w(s);
    w.WriteString("before");
    // The component goes through a writer that is already in use. Reading it back must consume
    // both of its list ends and nothing more, or the string "after" would not come next.
    WriteComponent(w, node);
    w.WriteString("after");
  }
  s.SetPosition(0);
  streaming::TReader r(s);
  EXPECT_EQ(r.ReadString(), "before");
  TNode back(nullptr);
  ReadComponent(r, back);
  EXPECT_EQ(back.Width, 5);
  EXPECT_EQ(r.ReadString(), "after");
}

FW_GCC12_BUG105329_BEGIN
TEST_F(FormStreamTest, NestingBeyondTheBoundIsAReadErrorNotACrash) {
  streaming::TMemoryStream s;
  {
    streaming::TWriter w(s);
    w.WriteSignature();
    w.WriteStr("TDemoForm");
    w.WriteStr("Form1");
    w.WriteListEnd();
    // Each round closes only the property list and leaves the list of children open, so every new
    // node lies inside the one before.
    for (int i = 0; i < 600; ++i) {
      w.WriteStr("TNode");
      w.WriteStr("N" + std::to_string(i));
      w.WriteListEnd();
    }
  }
  TDemoForm form(nullptr);
  // Counting the root as level 1, N0 is level 2 and N499 is level 501, the first one refused. The
  // 600 nodes go well past that, so the unclosed end of the stream is not reached.
  EXPECT_THROW_MSG(ReadComponentFromBytes(s.Bytes(), form), rtl::EReadError,
                   "Error reading N499: components nested too deeply");
}
FW_GCC12_BUG105329_END
