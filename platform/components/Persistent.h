#pragma once
// TPersistent: an object that can be copied with Assign and streamed through its published
// properties plus the properties it defines itself (DefineProperties), and TFiler, the
// side of the form reader or writer that DefineProperties talks to.

#include <functional>
#include <string>

#include "platform/components/TypeInfo.h"

namespace streaming {
class TReader;
class TWriter;
class TStream;
}  // namespace streaming

namespace components {

// Lets a persistent object stream values that are not published properties. The reader
// calls the read procedure of the property it meets in the stream; the writer writes the
// name and calls the write procedure when hasData is true.
class TFiler {
 public:
  using ReaderProc = std::function<void(streaming::TReader&)>;
  using WriterProc = std::function<void(streaming::TWriter&)>;
  // A binary property's bytes: the reader hands a stream holding them (positioned at 0), the
  // writer a stream to fill.
  using StreamProc = std::function<void(streaming::TStream&)>;

  virtual ~TFiler() = default;
  virtual bool IsWriter() const = 0;
  virtual void DefineProperty(const std::string& name, ReaderProc read, WriterProc write, bool hasData) = 0;
  virtual void DefineBinaryProperty(const std::string& name, StreamProc read, StreamProc write,
                                    bool hasData) = 0;
};

class TPersistent : public TObject {
  FW_CLASS(TPersistent)
 public:
  // Copies source into this object; raises rtl::EConvertError "Cannot assign a %s to a %s"
  // when neither side knows how.
  virtual void Assign(const TPersistent* source);
  virtual void DefineProperties(TFiler& filer);

 protected:
  virtual void AssignTo(TPersistent* dest) const;
};

}  // namespace components
