/*
 * Builds the binary interface dictionary from a text file and proves the result by loading it
 * again. The text passes through an ANSI working file into a session that already holds the fixed
 * columns, is checked for gaps, saved and read back. Messages from the import and from the checks
 * gather in one list, and each later stage runs only while that list is empty.
 */
#include "app/InterfaceDictionary.h"

#include <memory>
#include <vector>

#include "localiser/Dictionary.h"
#include "localiser/DictionaryStream.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StagedFile.h"
#include "platform/streaming/Streams.h"

const char* const kInterfaceDictionaryName = "Convert.lgf";

void AddInterfaceColumns(TItemSession& dictionary) {
  struct Column {
    const char* name;
    const char* captionUtf8;
  };
  static constexpr Column columns[] = {
      {"English", "English"}, {"German", "Deutsch"}, {"French", "Français"}, {"Spanish", "Español"}};
  for (const Column& c : columns) {
    auto lang = std::make_unique<TLanguage>();
    lang->Name = c.name;
    // The table above is UTF-8 while the dictionary holds ANSI text, so "Français" has to be
    // converted here; the names are plain ASCII and need no conversion.
    lang->Caption = rtl::Utf8ToAnsi(c.captionUtf8);
    lang->Tag = std::string("-") + c.name + ":";
    lang->Numbered = true;
    dictionary.AddLanguage(lang);
  }
}

bool MakeInterfaceDictionary(const std::string& utf8TextFile, const std::string& dictionaryFile,
                             std::string& error) {
  std::string utf8;
  if (!rtl::ReadFileBytes(utf8TextFile, utf8)) {
    error = "Cannot read " + utf8TextFile;
    return false;
  }
  // The import reads a file: the ANSI text goes beside the dictionary it makes.
  const std::string ansiFile = dictionaryFile + ".ansi.lgt";
  try {
    rtl::ReplaceFile(ansiFile, rtl::Utf8ToAnsi(utf8));
  } catch (const rtl::EFCreateError&) {
    error = "Cannot write " + ansiFile;
    return false;
  }
  std::vector<std::string> reported;
  // The handler holds a reference to the local list, so it must be unset before this function
  // returns.
  SetDictionaryErrorBox([&](const std::string& message) { reported.push_back(message); });
  TItemSession dictionary;
  AddInterfaceColumns(dictionary);
  dictionary.ImportText(ansiFile);
  rtl::DeleteFile(ansiFile);
  if (reported.empty()) {
    TLanguageList& langs = *dictionary.GetLanguages();
    // The 4 is the number of rows in AddInterfaceColumns and must change with them; a fifth
    // language met in the import would make the count 5.
    if (langs.Count() != 4) reported.push_back("the file adds columns of its own");
    // The break below leaves only the inner loop; the emptiness test here then ends the outer one,
    // so one gap is reported.
    for (int e = 0; e < dictionary.EntryCount() && reported.empty(); ++e)
      for (int l = 0; l < langs.Count(); ++l)
        if (dictionary.GetEntry(e)->PositionIn(*langs.Language(l)) == -1) {
          std::string first;
          dictionary.GetEntryText(e, *langs.Language(0), first);
          reported.push_back("the entry \"" + first + "\" has no " + langs.Language(l)->Name + " text");
          break;
        }
  }
  if (reported.empty()) dictionary.SaveToFile(dictionaryFile);
  // The shipped file is our own writer's output: it must read back whole, pictures and
  // word order included, under the strictest reading.
  if (reported.empty()) {
    try {
      streaming::TFileStream written(dictionaryFile, streaming::TFileStream::Mode::fmOpenRead);
      TItemSession again;
      again.LoadFromStreamChecked(written);
      if (again.EntryCount() != dictionary.EntryCount())
        reported.push_back("the saved file holds other entries");
    } catch (const std::exception& e) {
      reported.push_back(std::string("the saved file does not read back: ") + e.what());
    }
  }
  SetDictionaryErrorBox(nullptr);
  if (!reported.empty()) {
    // Only the first message reaches the caller.
    error = utf8TextFile + ": " + reported.front();
    return false;
  }
  return true;
}
