#pragma once
// One loaded dictionary: its columns, the word list of every column and its entries,
// with every operation that reads or changes them. The bodies are spread by aspect:
// Dictionary.cpp (columns, entries, remarks), DictionaryLookup.cpp (translation, search,
// use counts, duplicates), DictionaryBulk.cpp (many entries at once), DictionaryStream.cpp
// (the binary stream), DictionaryFiles.cpp (files by name) and ExchangeFormats.cpp (the
// exchange operations, through the format table).
//
// Two kinds of integer designate things: a position is a row of one column's word list
// (it changes whenever a word is inserted before it or removed), an entry index is a
// row of the entry list (it changes only when an entry is deleted).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "localiser/DictionaryErrors.h"
#include "localiser/DictionaryModel.h"
#include "localiser/PositionTable.h"
#include "platform/rtl/Classes.h"

namespace streaming {
class TStream;
}

class TItemSession : public rtl::TObject {
 public:
  // Reads DebugMode from the program arguments ("-LRDEBUG", any letter case).
  TItemSession();
  ~TItemSession() override;
  TItemSession(const TItemSession&) = delete;
  TItemSession& operator=(const TItemSession&) = delete;
  std::string ClassName() const override { return "TItemSession"; }

  bool Modified = false;   // changed since created, loaded or saved
  bool DebugMode = false;  // makes TranslateWord log untranslated words

  // Texts: one text per column, in column order. Lang: a column of this dictionary or
  // a copy of one made by TLanguage::Assign.
  void GetWordOf(int Position, const TLanguage& Lang, std::string& Text);
  void GetEntryText(int EntryIndex, const TLanguage& Lang, std::string& Text);
  int WordCount(const TLanguage& Lang);
  int EntryCount();
  // Virtual as a seam: the start-up tests install a dictionary whose questions fail.
  virtual int GetLanguageCount();
  void CountUse(int EntryIndex);
  TLanguageItem* ReplaceEntryAt(int Position, const TLanguage& Lang, const rtl::TStrings& Texts);
  TLanguageList* GetLanguages();
  int WordPosition(const std::string& Word, const TLanguage& Lang);
  TLanguageItem* FindEntry(const std::string& Word, const TLanguage& Lang);
  TLanguageItem* EntryAtPosition(int Position, const TLanguage& Lang);
  TLanguageItem* GetEntry(int EntryIndex);
  int IndexOfEntry(const TLanguageItem* Entry);
  // Takes Lang over and returns it when its name is new; otherwise leaves Lang with the
  // caller and returns null.
  TLanguage* AddLanguage(std::unique_ptr<TLanguage>& Lang);
  // Refuses (before any change) a new name that another column has, letter case aside.
  void UpdateLanguage(TLanguage& Lang, const TLanguage& NewValues);
  // Destroys the dictionary's column at Lang.Index (Lang itself when it is that column).
  void DeleteLanguage(const TLanguage& Lang);
  void ExchangeLanguages(int Index1, int Index2);
  void TranslateWord(rtl::TObject* Owner, rtl::TObject* Component, const std::string& Word,
                     TStatusTranslate& Status, const TLanguage& SourceLang, const TLanguage& TargetLang,
                     std::string& Translation);
  TLanguageItem* AddEntry(const rtl::TStrings& Texts);
  void DeleteWord(const std::string& Word, const TLanguage& Lang);
  void DeleteEntryAt(int Position, const TLanguage& Lang);
  void DeleteEntry(int EntryIndex);
  TLanguageItem* ReplaceWord(const std::string& Word, const TLanguage& Lang, const rtl::TStrings& Texts);
  TLanguageItem* ReplaceEntry(int EntryIndex, const rtl::TStrings& Texts);
  TLanguageItem* SetRemarks(int EntryIndex, const rtl::TStrings& Texts);
  void DeleteRemarks(int EntryIndex);
  void DeleteRemarksAt(int Position, const TLanguage& Lang);
  int Search(const std::string& Text, bool ByEntry, bool AllLanguages, const TLanguage& OrderLang,
             const TLanguage& TextLang);
  void ClearEntries();
  void ClearAll();
  void ReportDuplicates(rtl::TStrings& Report);

  // Storage (binary stream, files) and the exchange formats.
  void SaveToStream(streaming::TStream& Stream);
  void LoadFromStream(streaming::TStream& Stream);
  void LoadFromStreamFull(streaming::TStream& Stream);
  // Reads like LoadFromStreamFull and refuses what that reader passes over: any fault of the
  // pictures section, and words stored out of order. For checking our own writer's output.
  void LoadFromStreamChecked(streaming::TStream& Stream);
  void SaveToFile(const std::string& FileName);
  bool LoadFromFile(const std::string& FileName);
  bool LoadFromFileFull(const std::string& FileName);
  void LoadFromStreamByIndexes(streaming::TStream& Stream, int Count, const std::vector<int>& Positions);
  void LoadFromStreamByNames(streaming::TStream& Stream, int Count, const std::vector<std::string>& Names);
  bool LoadFromFileByIndexes(const std::string& FileName, int Count, const std::vector<int>& Positions);
  bool LoadFromFileByNames(const std::string& FileName, int Count, const std::vector<std::string>& Names);
  void SaveToStreamWide(streaming::TStream& Stream);
  void SaveToFileWide(const std::string& FileName);
  void ExportSpreadsheet(const std::string& FileName);
  void ExportByKind(const std::string& FileName, int Kind);
  void ImportSpreadsheet(const std::string& FileName);
  void ImportByKind(const std::string& FileName, int Kind);
  void ExportTextByLanguage(const std::string& FileName, const TLanguage& Lang);
  void ExportText(const std::string& FileName);
  void ImportText(const std::string& FileName);

  // The message of the last storage error the user was shown (by a writer, an export or
  // an import of this dictionary), empty when the last such operation succeeded. Callers
  // that must know whether a save worked look here.
  const std::string& StorageError() const { return FStorageError; }
  // The fault of the pictures section that the last full read passed over; empty when the
  // section read whole (or was not read). A save would write the pictures without it.
  const std::string& PicturesFault() const { return FPicturesFault; }
  // For the exchange formats: an operation starts with a clear error, and a failure is
  // shown to the user and kept as StorageError.
  void ClearStorageError() { FStorageError.clear(); }
  void ReportStorageError(const std::string& message, TDictionaryErrorStyle style);

  // The word list of the column at index; the list index error outside.
  TOneLangList* WordList(int index) const;
  // Appends an entry built by a reader (one position per column, words already linked)
  // and takes it over.
  TLanguageItem* AppendEntry(std::unique_ptr<TLanguageItem> entry);

  // Adds the rows (one text per column each) leaving exactly the state that AddEntry on
  // each row in turn would leave, with one merge per column instead of a position shift
  // per entry. Rows whose texts are all empty are passed over; a row that does not fit
  // the columns raises AddEntry's error after the rows before it were added.
  void AddEntries(const std::vector<std::vector<std::string>>& rows);

  // Replaces the texts of many entries at once, with one pass over each changed column's
  // word list instead of a position shift per text: afterwards each named entry holds the
  // text in the column (a later change of the same entry and column wins), placed in front
  // of the equal words that stayed, later changes in front of earlier ones, as ReplaceTextAt
  // on each change in turn would place them. Changes with an empty text are passed over; an
  // entry index or column outside the table raises the list index error before any change.
  struct TTextChange {
    int EntryIndex;
    int Column;
    std::string Text;
  };
  void ReplaceTexts(const std::vector<TTextChange>& changes);

  // Low-level text changes by entry index and column index (see the free functions).
  void RemoveText(int EntryIndex, int LangIndex);
  void InsertText(int EntryIndex, int LangIndex, const std::string& Text);

 private:
  // "Language not registration." unless a column is named lang.Name (any case).
  void CheckLanguage(const TLanguage& lang, const std::string& shown) const;
  TLanguageItem* EntryAt(int EntryIndex) const;  // the list index error outside
  // The two rules that keep every entry's positions in step with the word lists.
  void InsertWord(TLanguageItem& entry, int column, const std::string& text);
  void RemoveWord(TLanguageItem& entry, int column, bool keepPosition);
  void DestroyEntryAt(int EntryIndex);
  void CheckTextsFitColumns(const rtl::TStrings& Texts) const;
  void WriteLogBlock(rtl::TObject* Owner, rtl::TObject* Component, const std::string& word);

  // Storage (DictionaryStream.cpp, DictionaryFiles.cpp, TextFormat.cpp).
  enum class TKeep { NoRemarks, All, ByIndexes, ByNames };
  // The pictures section: not read; read with its faults passed over (the pictures before a
  // fault stay set); or read whole with every fault, and words out of order, refused.
  enum class TPictures { Skip, Lenient, Checked };
  // Puts the column's word list, read in another order, in CompareWords order; its entries
  // follow their words.
  void SortReadWords(int column);
  void ReadStream(streaming::TStream& Stream, TKeep keep, const std::vector<int>& positions, int count,
                  const std::vector<std::string>& names, TPictures pictures);
  void WriteStream(streaming::TStream& Stream, bool wide);
  bool OpenFile(const std::string& FileName, const std::function<void(streaming::TStream&)>& read);
  void SaveFile(const std::string& FileName, bool wide);
  std::string FStorageError;
  std::string FPicturesFault;

  // Declared first so that it outlives the entries that point into it.
  TPositionTable FPositions;
  std::unique_ptr<TLanguageList> FLanguages;
  int FLanguageCount = 0;
  std::vector<std::unique_ptr<TOneLangList>> FWordLists;
  std::vector<std::unique_ptr<TLanguageItem>> FEntries;
};

// Text changes by entry index and column index that keep every position in step.
void RemoveTextAt(TItemSession& Dictionary, int EntryIndex, int LangIndex);
void InsertTextAt(TItemSession& Dictionary, int EntryIndex, int LangIndex, const std::string& Text);
void ReplaceTextAt(TItemSession& Dictionary, int EntryIndex, int LangIndex, const std::string& Text);
