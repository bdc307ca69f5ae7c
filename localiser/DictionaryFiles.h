#pragma once
// Helpers of the dictionary files: where a named file is found and where its backup goes.
// Opening and saving by name are members of TItemSession (DictionaryFiles.cpp).

#include <string>

class TItemSession;

// Looks for an existing file for the name: the name itself when it has a folder part, then
// its file-name part in the executable's folder, then in the current folder. On success
// the name holds the path found; otherwise it is unchanged.
bool ResolveFileName(std::string& FileName);

// The backup of a file: its folder (the executable's folder for a bare name), its file-name
// part up to its last dot ("name." when it has none), "~" and the extension:
// "C:/Dict/Convert.lgf" -> "C:/Dict/Convert.~lgf", "Dict" -> "<exe folder>/Dict.~".
std::string BackupName(const std::string& FileName);

// Saving a dictionary or an export: the old file is copied to its backup (a missing file
// leaves no stale backup), then the bytes replace the file in one rename. A backup that
// cannot be made raises rtl::EFCreateError and leaves the file as it was.
void WriteFileWithBackup(const std::string& FileName, const std::string& bytes);

// The dictionary file as formats of the exchange table ("lgf", "lgf-wide"): loading reads
// every column and the pictures (LoadFromFileFull; a file not found raises
// rtl::EFOpenError), saving is SaveToFile or SaveToFileWide.
void LoadDictionaryFormat(TItemSession& Dictionary, const std::string& FileName);
void SaveDictionaryFormat(TItemSession& Dictionary, const std::string& FileName);
void SaveDictionaryFormatWide(TItemSession& Dictionary, const std::string& FileName);
