#pragma once
// The settings store: a text file of [section] lines and key=value lines.
//
// Built on SimpleIni (kept out of this header), which keeps sections and keys in file order
// and appends new ones at the end; its name comparison is replaced by the code page's
// case-insensitive one. Every write and erasure is saved at once through a temporary file
// renamed over the old one, so a refused write leaves the old file intact and raises
// EIniFileException "Unable to write to %s". A file that is
// there but cannot be read (no read permission, a folder) refuses every write and erasure
// the same way, so that a store which never saw its content cannot replace it. The file is read again
// whenever it changed on disk, so two stores on one file see each other's writes.
//
// Reading follows the store the program was written for: values lose the blanks at their
// ends, a value is read up to 2047 characters, a repeated key reads its last value, lines
// starting with ";" or "#" are comments, lines without "=" are dropped when the file is
// rewritten. Files are written with CR LF line ends and no byte-order mark.

#include <memory>
#include <string>

#include "platform/rtl/Classes.h"

namespace rtl {

// When the store looks at the file again: before every call (so two stores on one file see
// each other's writes), or only at its first call (a reader of many values, which would
// otherwise read the whole file once per value).
enum class TIniRefresh { EveryCall, FirstCall };

// When writes reach the file: each at once (the store's rule), or all together when
// UpdateFile is called (a writer of many values, such as the whole rule list, which would
// otherwise replace the file once per value). A store that saves on UpdateFile reads the
// file only at its first call, and what it was not asked to save is lost with it.
enum class TIniSave { EveryWrite, OnUpdateFile };

class TIniFile : public TObject {
 public:
  explicit TIniFile(const std::string& fileName, TIniRefresh refresh = TIniRefresh::EveryCall,
                    TIniSave save = TIniSave::EveryWrite);
  // A store over bytes already read (a pipe or standard input can be read only once): it
  // reads them and never looks at the file; writes go to fileName.
  TIniFile(const std::string& fileName, std::string bytes);
  ~TIniFile() override;
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;
  std::string ClassName() const override { return "TIniFile"; }

  const std::string& FileName() const { return fileName_; }

  // The key's value, or defaultValue when the section or key is missing.
  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue);
  // Decimal, or hex after "0x", "0X" or "$"; missing or unreadable gives the default.
  int ReadInteger(const std::string& section, const std::string& ident, int defaultValue);
  // An integer as ReadInteger reads it; non-zero is true.
  bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue);
  // Creates the file, the section and the key as needed.
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& ident, int value);
  void WriteBool(const std::string& section, const std::string& ident, bool value);  // "1" / "0"

  // Replaces strings' rows by the section's key names, in file order.
  void ReadSection(const std::string& section, TStrings& strings);
  // Replaces strings' rows by the section's key=value pairs in file order; keys whose
  // value is empty are left out.
  void ReadSectionValues(const std::string& section, TStrings& strings);
  // Replaces strings' rows by the section names, in file order.
  void ReadSections(TStrings& strings);
  bool SectionExists(const std::string& section);
  bool ValueExists(const std::string& section, const std::string& ident);
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& ident);
  // Saves the writes and erasures made since the last save (TIniSave::OnUpdateFile); a
  // refused save raises EIniFileException "Unable to write to %s" and leaves the old file.
  void UpdateFile();

 private:
  struct Store;
  void Refresh();
  void Save();
  std::string fileName_;
  TIniRefresh refresh_;
  TIniSave save_;
  bool unsaved_ = false;
  void Changed();  // a write or erasure: saved now, or at UpdateFile
  std::unique_ptr<Store> store_;
};

}  // namespace rtl
