/*
 * Writes a component and its children as a binary form stream, in the layout that FormReader.cpp
 * reads back. For each object it writes the class name and name, then the published properties
 * that differ from their defaults, then what DefineProperties adds, then the children. Sub-objects
 * are flattened into dotted names through prefix_, which the writer shares with the DefineProperty
 * calls it receives.
 */
#include "platform/components/FormWriter.h"

#include "platform/streaming/Streams.h"
#include "platform/streaming/Writer.h"

namespace components {

class TComponentWriter : public TFiler {
 public:
  TComponentWriter(streaming::TWriter& writer, TComponent& root) : writer_(writer), root_(root) {}

  void WriteRoot() {
    writer_.WriteSignature();
    writeObject(root_);
  }

  bool IsWriter() const override { return true; }

  void DefineProperty(const std::string& name, ReaderProc, WriterProc write, bool hasData) override {
    if (!hasData || !write) return;
    writer_.WriteStr(prefix_ + name);
    write(writer_);
  }

  void DefineBinaryProperty(const std::string& name, StreamProc, StreamProc write, bool hasData) override {
    if (!hasData || !write) return;
    // The bytes are gathered first because WriteBinary takes the whole value at once.
    streaming::TMemoryStream bytes;
    write(bytes);
    writer_.WriteStr(prefix_ + name);
    writer_.WriteBinary(bytes.Bytes());
  }

 private:
  void writeObject(TComponent& c) {
    // The old state is put back at the end, so a component that was already marked as being
    // written stays marked.
    bool wasWriting = c.ComponentState().Contains(csWriting);
    setWriting(c, true);
    writer_.WriteStr(c.ClassName());
    writer_.WriteStr(c.Name());
    prefix_.clear();
    writeProperties(c);
    writer_.WriteListEnd();
    // Children come from GetChildren and not from the owned list; the base version reports none,
    // so a class with children to store must override it.
    c.GetChildren([this](TComponent* child) { writeObject(*child); }, &root_);
    writer_.WriteListEnd();
    setWriting(c, wasWriting);
  }

  void writeProperties(TPersistent& obj) {
    for (const TPropInfo* p : obj.ClassType()->Properties())
      if (p->Stored && p->HasReader()) writeProperty(obj, *p);
    obj.DefineProperties(*this);
  }

  void writeProperty(TPersistent& obj, const TPropInfo& p) {
    const std::string name = prefix_ + p.Name;
    switch (p.Kind) {
      case TPropKind::Integer:
      case TPropKind::Boolean:
      case TPropKind::Enumeration:
      case TPropKind::Set: {
        int64_t v = p.GetOrd(obj);
        // Tag has the default 0, so 0 is left out and 5 is written. When a value is left out,
        // reading does not touch the property, so the default must match what the constructor
        // sets.
        if (p.Default && *p.Default == v) return;
        writer_.WriteStr(name);
        writeOrdinal(p, v);
        return;
      }
      case TPropKind::String: {
        std::string s = p.GetStr(obj);
        if (s.empty()) return;
        writer_.WriteStr(name);
        writer_.WriteString(s);
        return;
      }
      case TPropKind::Strings: {
        rtl::TStrings* list = p.GetStrings(obj);
        if (!list || list->Count() == 0) return;
        // The suffix is what makes the reader fill the list line by line.
        writer_.WriteStr(name + ".Strings");
        writer_.WriteListBegin();
        for (int i = 0; i < list->Count(); ++i) writer_.WriteString(list->Strings(i));
        writer_.WriteListEnd();
        return;
      }
      case TPropKind::Component: {
        auto* c = dynamic_cast<TComponent*>(p.GetObj(obj));
        if (!c) return;
        writer_.WriteStr(name);
        writer_.WriteIdent(referenceName(*c));
        return;
      }
      case TPropKind::Persistent: {
        auto* sub = dynamic_cast<TPersistent*>(p.GetObj(obj));
        if (!sub) return;
        // With an empty prefix, Font turns it into Font. and its Height is written as Font.Height;
        // the old prefix returns for the properties that follow.
        std::string saved = prefix_;
        prefix_ = name + ".";
        writeProperties(*sub);
        prefix_ = saved;
        return;
      }
      case TPropKind::Event: {
        if (!p.EventAssigned(obj)) return;
        std::string method = p.EventMethodName(obj);
        // A handler set in code has no method name that a reader could look up, so it is left out.
        if (method.empty()) return;
        writer_.WriteStr(name);
        writer_.WriteIdent(method);
        return;
      }
    }
  }

  void writeOrdinal(const TPropInfo& p, int64_t v) {
    switch (p.Kind) {
      case TPropKind::Boolean:
        writer_.WriteBoolean(v != 0);
        return;
      case TPropKind::Enumeration: {
        auto ident = p.OrdToIdent(v);
        if (ident)
          writer_.WriteIdent(*ident);
        else
          writer_.WriteInteger(v);
        return;
      }
      case TPropKind::Set: {
        std::vector<std::string> names;
        // The mask 5 gives the identifiers at positions 0 and 2. The bound of 64 keeps the shift
        // within the width of the mask.
        for (size_t i = 0; i < p.Identifiers.size() && i < 64; ++i)
          if (static_cast<uint64_t>(v) & (uint64_t{1} << i)) names.push_back(p.Identifiers[i]);
        writer_.WriteSet(names);
        return;
      }
      default: {
        auto ident = p.OrdToIdent(v);
        if (ident)
          writer_.WriteIdent(*ident);
        else
          writer_.WriteInteger(v);
      }
    }
  }

  // The root, its own components and those without an owner go by plain name; others get their
  // direct owner's name in front, one level only.
  std::string referenceName(const TComponent& c) const {
    if (&c == &root_ || c.Owner() == &root_ || !c.Owner()) return c.Name();
    return c.Owner()->Name() + "." + c.Name();
  }

  static void setWriting(TComponent& c, bool on) { c.SetState(csWriting, on); }

  streaming::TWriter& writer_;
  TComponent& root_;
  std::string prefix_;
};

void WriteComponent(streaming::TWriter& writer, TComponent& root) {
  TComponentWriter components(writer, root);
  components.WriteRoot();
}

void WriteComponent(streaming::TStream& stream, TComponent& root) {
  streaming::TWriter writer(stream);
  WriteComponent(writer, root);
  // The writer is local to this function, so its buffer is pushed out to the stream here; with the
  // overload above, flushing is left to the caller.
  writer.FlushBuffer();
}

std::string WriteComponentToBytes(TComponent& root) {
  streaming::TMemoryStream stream;
  WriteComponent(stream, root);
  return stream.TakeBytes();
}

}  // namespace components
