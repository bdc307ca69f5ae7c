// Dictionary files: opening by name through the stream readers, saving with a backup.
//
// Saving never leaves the dictionary file half written or gone: the whole stream is
// built in memory first, the old file is kept under its backup name (a second name of the
// old file, or a copy where no link can be made, as across file systems; whatever stood at
// the backup name is replaced, never written through), and the new bytes then replace the
// file in one rename. When the backup cannot be made the old file stays as it was and the
// save fails. A read-only file is refused, as the converter refuses a read-only form.

#include "localiser/DictionaryFiles.h"
#include "localiser/Dictionary.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Program.h"
#include "platform/rtl/StagedFile.h"
#include "platform/streaming/Streams.h"

bool ResolveFileName(std::string& FileName) {
  const std::string bare = rtl::ExtractFileName(FileName);
  if (!rtl::ExtractFilePath(FileName).empty() && rtl::FileExists(FileName)) return true;
  for (const std::string& candidate : {rtl::ExecutableFolder() + bare, bare})
    if (!bare.empty() && rtl::FileExists(candidate)) {
      FileName = candidate;
      return true;
    }
  return false;
}

// The backup goes where the file is. A bare name is written relative to the current folder,
// so its backup goes there too (not beside the executable, whose folder an installed
// program cannot write: every save after the first would fail there).
std::string BackupName(const std::string& FileName) {
  const std::string folder = rtl::ExtractFilePath(FileName);
  const std::string name = rtl::ExtractFileName(FileName);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return folder + name + ".~";
  return folder + name.substr(0, dot + 1) + "~" + name.substr(dot + 1);
}

bool TItemSession::OpenFile(const std::string& FileName,
                            const std::function<void(streaming::TStream&)>& read) {
  std::string name = FileName;
  if (!ResolveFileName(name)) return false;
  ClearAll();
  try {
    streaming::TFileStream file(name, streaming::TFileStream::Mode::fmOpenRead);
    read(file);
  } catch (const std::exception& e) {
    // The stated message, then what is wrong with the file (the stream's own refusal of
    // its magic says nothing more than the message).
    ClearEntries();
    std::string reason = e.what();
    if (reason == "Format  is not a dictinary format") reason = "it does not begin with \"LRstream\"";
    throw ELangException("Format " + name + " is not a dictinary format: " + reason);
  }
  Modified = false;
  return true;
}

bool TItemSession::LoadFromFile(const std::string& FileName) {
  return OpenFile(FileName, [this](streaming::TStream& s) { LoadFromStream(s); });
}

bool TItemSession::LoadFromFileFull(const std::string& FileName) {
  return OpenFile(FileName, [this](streaming::TStream& s) { LoadFromStreamFull(s); });
}

bool TItemSession::LoadFromFileByIndexes(const std::string& FileName, int Count,
                                         const std::vector<int>& Positions) {
  if (Count < 0 || static_cast<std::size_t>(Count) > Positions.size())
    throw rtl::EListError::IndexOutOfBounds(Count);
  return OpenFile(FileName, [&](streaming::TStream& s) { LoadFromStreamByIndexes(s, Count, Positions); });
}

bool TItemSession::LoadFromFileByNames(const std::string& FileName, int Count,
                                       const std::vector<std::string>& Names) {
  if (Count < 0 || static_cast<std::size_t>(Count) > Names.size())
    throw rtl::EListError::IndexOutOfBounds(Count);
  return OpenFile(FileName, [&](streaming::TStream& s) { LoadFromStreamByNames(s, Count, Names); });
}

// The new bytes replace the file; an existing old file is kept under the backup name
// first (on disk before the file changes). Without an old file an existing backup stays.
void WriteFileWithBackup(const std::string& FileName, const std::string& bytes) {
  const std::string backup = BackupName(FileName);
  try {
    rtl::ReplaceFileKeepingBackup(FileName, backup, bytes);
  } catch (const rtl::EFCreateError& e) {
    // The backup's failure leaves the file as it was: say so.
    const std::string prefix = "Cannot create file \"" + backup + "\".";
    if (std::string(e.what()).compare(0, prefix.size(), prefix) == 0)
      throw rtl::EFCreateError(std::string(e.what()) + ". \"" + FileName + "\" was not changed");
    throw;
  }
}

void TItemSession::SaveFile(const std::string& FileName, bool wide) {
  streaming::TMemoryStream bytes;
  WriteStream(bytes, wide);
  // The writer has shown its error; the old file stays and StorageError tells the caller.
  if (!FStorageError.empty()) return;
  WriteFileWithBackup(FileName, bytes.Bytes());
  Modified = false;
}

void TItemSession::SaveToFile(const std::string& FileName) {
  SaveFile(FileName, false);
}

void TItemSession::SaveToFileWide(const std::string& FileName) {
  SaveFile(FileName, true);
}

void LoadDictionaryFormat(TItemSession& Dictionary, const std::string& FileName) {
  if (!Dictionary.LoadFromFileFull(FileName))
    throw rtl::EFOpenError("Cannot open file \"" + FileName + "\". No such file or directory");
}

void SaveDictionaryFormat(TItemSession& Dictionary, const std::string& FileName) {
  Dictionary.SaveToFile(FileName);
}

void SaveDictionaryFormatWide(TItemSession& Dictionary, const std::string& FileName) {
  Dictionary.SaveToFileWide(FileName);
}
