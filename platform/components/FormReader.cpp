/*
 * Rebuilds a tree of components from the binary form stream, using class information to create
 * objects and set their properties. The public functions wrap their input in a value reader and
 * hand it to one TComponentReader per read. Each object is a header, a list of properties and a
 * list of children, and readData and readChild call each other down the tree. References to
 * components wait in fixups_ until the whole tree exists, and only after they are resolved does
 * Loaded run on what was read.
 */
#include "platform/components/FormReader.h"

#include <memory>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Streams.h"

namespace components {

using streaming::TValueType;

// Holds the state of a single read. It is also the filer passed to DefineProperties: readProperty
// puts the wanted name in target_, the object offers its properties one by one, and found_ tells
// whether one of them took the value.
class TComponentReader : public TFiler {
 public:
  explicit TComponentReader(streaming::TReader& reader) : reader_(reader) {}

  void ReadInto(TComponent& root) {
    reader_.ReadSignature();
    Header h = readHeader();
    root_ = &root;
    guarded([&] {
      begin(root);
      if (!h.name.empty() && root.Name() != h.name) root.SetName(h.name);
      readData(root);
    });
  }

  TComponent* ReadNew(TComponent* owner) {
    reader_.ReadSignature();
    Header h = readHeader();
    TClass cls = creatable(h.className);
    // Declared outside guarded, so on failure the loading states are cleared while the object
    // still exists; then the pointer deletes it, and with it the children it owns.
    std::unique_ptr<TComponent> made(cls->Creator()(owner));
    root_ = made.get();
    guarded([&] {
      begin(*made);
      made->SetName(h.name);
      readData(*made);
    });
    return made.release();
  }

  bool IsWriter() const override { return false; }

  void DefineProperty(const std::string& name, ReaderProc read, WriterProc, bool) override {
    // Offers that do not match are passed over without touching the stream, and after the first
    // match the rest are ignored, so the value is consumed once.
    if (found_ || !read || !SameText(name, target_)) return;
    found_ = true;
    read(reader_);
  }

  void DefineBinaryProperty(const std::string& name, StreamProc read, StreamProc, bool) override {
    if (found_ || !read || !SameText(name, target_)) return;
    found_ = true;
    if (reader_.NextValue() != streaming::vaBinary) fail(invalidValue());
    streaming::TMemoryStream bytes(reader_.ReadBinary());
    read(bytes);
  }

 private:
  struct Header {
    int flags = 0;
    std::string className;
    std::string name;
  };

  // A reference whose target may not have been read yet. It keeps its own copy of the error
  // prefix, since where_ has moved on by the time resolve runs.
  struct Fixup {
    TPersistent* object;
    const TPropInfo* prop;
    std::string target;
    std::string where;
  };

  [[noreturn]] static void fail(const std::string& message) { throw rtl::EReadError(message); }

  // Runs the reading step; afterwards (or on failure) references are resolved and the loading
  // state of every component read is cleared.
  template <class F>
  void guarded(F&& step) {
    // On failure both states are cleared and the exception goes on; Loaded is not called, and
    // properties already set stay set.
    try {
      step();
      resolve();
    } catch (...) {
      for (TComponent* c : loaded_) {
        c->SetState(csReading, false);
        c->SetState(csLoading, false);
      }
      throw;
    }
    // A separate pass, so that no component is still marked csReading when the first Loaded
    // handler runs.
    for (TComponent* c : loaded_) c->SetState(csReading, false);
    for (TComponent* c : loaded_) c->Loaded();
  }

  Header readHeader() {
    Header h;
    uint8_t b = reader_.ReadByte();
    // An optional prefix byte has its high four bits set and flags in the low four: F1 gives flags
    // 1, and the next byte is the length of the class name. Without a prefix this byte is the
    // length itself, so a length of 240 or more cannot be told from a prefix.
    if ((b & 0xF0) == 0xF0) {
      h.flags = b & 0x0F;
      // The value is dropped, but it must be read to reach the class name.
      if (h.flags & 2) reader_.ReadInteger();  // child position: order comes from the stream
      b = reader_.ReadByte();
    }
    h.className.resize(b);
    if (b) reader_.Read(h.className.data(), b);
    h.name = reader_.ReadStr();
    return h;
  }

  static TClass creatable(const std::string& className) {
    TClass cls = FindClass(className);
    if (!cls->Creator()) fail("Class " + className + " cannot be created");
    return cls;
  }

  void begin(TComponent& c) {
    c.SetState(csLoading, true);
    c.SetState(csReading, true);
    loaded_.push_back(&c);
  }

  // Two lists follow each other, properties and then children, each closed by its own end mark.
  // csReading ends between them, while csLoading lasts until the whole stream is done.
  void readData(TComponent& c) {
    while (!reader_.EndOfList()) readProperty(c);
    reader_.ReadListEnd();
    c.SetState(csReading, false);
    while (!reader_.EndOfList()) readChild(c);
    reader_.ReadListEnd();
  }

  void readChild(TComponent& parent) {
    // Bounds the recursion, so a deeply nested stream ends in an error instead of exhausting the
    // stack. depth_ is not restored on failure, as the read is given up then.
    if (++depth_ > streaming::kMaxNesting)
      fail("Error reading " + parent.Name() + ": components nested too deeply");
    Header h = readHeader();
    TComponent* child = nullptr;
    if (h.flags & 1) {  // inherited: the component exists already
      // Searched among the root's components rather than the parent's, because the root owns them
      // at whatever depth they are placed.
      child = root_->FindComponent(h.name);
      if (!child) fail("Error reading " + h.name + ": inherited component " + h.name + " not found");
      begin(*child);
    } else {
      TClass cls = creatable(h.className);
      // Checked before anything is created; SetReference would skip a field of another class
      // without a word and leave it unset.
      if (const TFieldInfo* f = root_->ClassType()->FindField(h.name); f && !cls->InheritsFrom(f->FieldClass))
        fail("Error reading " + h.name + ": the field " + f->Name + " holds a " + f->FieldClass->ClassName() +
             ", not a " + h.className);
      // The root becomes the owner and the parent only the place, which lets FindComponent on the
      // root reach nested children by name.
      child = cls->Creator()(root_);
      begin(*child);
      child->SetName(h.name);
    }
    // Comes before readData, so the properties are set on a component that already has its parent.
    child->SetParentComponent(&parent);
    readData(*child);
    --depth_;
  }

  std::string where(const TComponent& c, const std::string& prop) const {
    return "Error reading " + (c.Name().empty() ? c.ClassName() : c.Name()) + "." + prop + ": ";
  }
  std::string invalidValue() const { return where_ + "Invalid property value"; }

  void readProperty(TComponent& c) {
    const std::string full = reader_.ReadStr();
    where_ = where(c, full);
    std::vector<std::string> parts;
    // Splits at the dots: Font.Height gives Font and Height, and a name without a dot gives one
    // part.
    for (size_t start = 0;;) {
      size_t dot = full.find('.', start);
      parts.push_back(full.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    auto unknown = [&] { fail(where_ + "Property " + full + " does not exist"); };
    TPersistent* obj = &c;
    // Walks through all parts but the last, so that obj ends as the object holding the final
    // property.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      const TPropInfo* p = obj->ClassType()->FindProperty(parts[i]);
      if (!p) unknown();
      if (p->Kind == TPropKind::Persistent) {
        obj = dynamic_cast<TPersistent*>(p->GetObj(*obj));
        if (!obj) fail(invalidValue());
        continue;
      }
      // For Items.Strings there are two parts, so this matches at i = 0, where Strings is the last
      // part and not a property of its own.
      if (p->Kind == TPropKind::Strings && i + 2 == parts.size() && SameText(parts.back(), "Strings")) {
        readStrings(p->GetStrings(*obj));
        return;
      }
      unknown();
    }
    if (const TPropInfo* p = obj->ClassType()->FindProperty(parts.back())) {
      readValue(*obj, *p);
      return;
    }
    // Published properties come first; what they do not know is offered to the object reached, by
    // the last part of the name alone.
    target_ = parts.back();
    found_ = false;
    obj->DefineProperties(*this);
    if (!found_) unknown();
  }

  void readStrings(rtl::TStrings* list) {
    if (!list || reader_.NextValue() != streaming::vaList) fail(invalidValue());
    reader_.ReadListBegin();
    // Clears after the type check, so a value of the wrong type leaves the old lines in place.
    list->Clear();
    while (!reader_.EndOfList()) list->Add(readText());
    reader_.ReadListEnd();
  }

  // An 8-bit text; a wide value keeps the characters the 8-bit form can hold.
  std::string readText() {
    TValueType t = reader_.NextValue();
    if (t == streaming::vaString || t == streaming::vaLString) return reader_.ReadString();
    if (t == streaming::vaWString || t == streaming::vaUTF8String) {
      std::string s;
      for (char16_t u : reader_.ReadWideString()) s.push_back(u < 256 ? static_cast<char>(u) : '?');
      return s;
    }
    fail(invalidValue());
  }

  void readValue(TPersistent& obj, const TPropInfo& p) {
    if (!p.HasWriter()) fail(where_ + "Property " + p.Name + " is read-only");
    // Looks at the type without consuming it; each case checks it before choosing a read call, so
    // a mismatch is reported with the property's name.
    TValueType t = reader_.NextValue();
    auto isInt = [&] {
      return t == streaming::vaInt8 || t == streaming::vaInt16 || t == streaming::vaInt32 ||
             t == streaming::vaInt64;
    };
    switch (p.Kind) {
      case TPropKind::Integer:
        if (isInt()) {
          int64_t v = reader_.ReadInt64();
          if (v < p.MinValue || v > p.MaxValue) fail(invalidValue());
          p.SetOrd(obj, v);
        } else if (t == streaming::vaIdent) {
          auto v = p.IdentToOrd(reader_.ReadIdent());
          if (!v) fail(invalidValue());
          p.SetOrd(obj, *v);
        } else {
          fail(invalidValue());
        }
        return;
      case TPropKind::Boolean:
        if (t != streaming::vaTrue && t != streaming::vaFalse) fail(invalidValue());
        p.SetOrd(obj, reader_.ReadBoolean() ? 1 : 0);
        return;
      case TPropKind::Enumeration: {
        // True and False have value types of their own, so an enumeration accepts them beside
        // ordinary identifiers.
        if (t != streaming::vaIdent && t != streaming::vaTrue && t != streaming::vaFalse)
          fail(invalidValue());
        auto v = p.IdentToOrd(reader_.ReadIdent());
        if (!v) fail(invalidValue());
        p.SetOrd(obj, *v);
        return;
      }
      case TPropKind::Set: {
        if (t != streaming::vaSet) fail(invalidValue());
        // Each name sets the bit of its ordinal: ordinals 0 and 2 give 1 + 4 = 5, and an empty set
        // gives 0.
        uint64_t mask = 0;
        for (const auto& name : reader_.ReadSet()) {
          auto v = p.IdentToOrd(name);
          if (!v) fail(invalidValue());
          mask |= uint64_t{1} << *v;
        }
        p.SetOrd(obj, static_cast<int64_t>(mask));
        return;
      }
      case TPropKind::String:
        p.SetStr(obj, readText());
        return;
      case TPropKind::Component:
        if (t == streaming::vaNil) {
          reader_.ReadValue();
          p.SetObj(obj, nullptr);
        } else if (t == streaming::vaIdent) {
          // The named component may come later in the stream, so the reference is only noted here.
          fixups_.push_back({&obj, &p, reader_.ReadIdent(), where_});
        } else {
          fail(invalidValue());
        }
        return;
      case TPropKind::Event: {
        if (t == streaming::vaNil) {
          reader_.ReadValue();
          p.SetEvent(obj, nullptr);
          return;
        }
        if (t != streaming::vaIdent) fail(invalidValue());
        std::string name = reader_.ReadIdent();
        // Handlers belong to the root, so the method is looked up there even when the event is on
        // a nested object.
        const TMethodInfo* m = root_->ClassType()->FindMethod(name);
        if (!m) fail(where_ + "Method " + name + " not found in " + root_->ClassName());
        TMethodBinding binding{m->Name, m->Bind(*root_)};
        if (!p.SetEvent(obj, &binding))
          fail(where_ + "Method " + m->Name + " does not match the parameters of " + p.Name);
        return;
      }
      // These are reached only through dotted names, so a value given directly to the property is
      // refused.
      case TPropKind::Strings:
      case TPropKind::Persistent:
        fail(invalidValue());
    }
  }

  void resolve() {
    for (const Fixup& f : fixups_) {
      TComponent* target = nullptr;
      size_t dot = f.target.find('.');
      if (dot == std::string::npos) {
        // A plain name may mean the root itself, which is not in its own list and so needs its own
        // test.
        target = SameText(f.target, root_->Name()) ? root_ : root_->FindComponent(f.target);
      } else if (SameText(f.target.substr(0, dot), root_->Name())) {
        // Form1.Menu1 is split at index 5 and Menu1 is searched when the root is named Form1;
        // another prefix leaves target null and fails below.
        target = root_->FindComponent(f.target.substr(dot + 1));
      }
      if (!target) fail(f.where + "Component " + f.target + " not found");
      try {
        f.prop->SetObj(*f.object, target);
      } catch (const rtl::EConvertError&) {
        fail(f.where + "Invalid property value");
      }
    }
    fixups_.clear();
  }

  streaming::TReader& reader_;
  TComponent* root_ = nullptr;
  std::vector<TComponent*> loaded_;
  std::vector<Fixup> fixups_;
  std::string where_;
  std::string target_;
  bool found_ = false;
  int depth_ = 0;
};

void ReadComponent(streaming::TReader& reader, TComponent& root) {
  TComponentReader components(reader);
  components.ReadInto(root);
}

void ReadComponent(streaming::TStream& stream, TComponent& root) {
  streaming::TReader reader(stream);
  ReadComponent(reader, root);
}

void ReadComponentFromBytes(std::string_view bytes, TComponent& root) {
  streaming::TMemoryStream stream{std::string(bytes)};
  ReadComponent(stream, root);
}

// The caller receives the new root; with a null owner it must also free it.
TComponent* ReadNewComponent(streaming::TStream& stream, TComponent* owner) {
  streaming::TReader reader(stream);
  TComponentReader components(reader);
  return components.ReadNew(owner);
}

}  // namespace components
