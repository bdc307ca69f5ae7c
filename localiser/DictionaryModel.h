#pragma once
// The in-memory table of a dictionary: columns (languages and remark columns), one
// sorted word list per column and the entries that own the words.
//
// The table is stored column-wise. Every column has its own word list, sorted by
// CompareWords with repeated words allowed; every entry records, per column, the row of
// its text in that column's word list, or -1. Looking a word up in one column yields
// the entry that owns it, and the entry yields its text in any other column.
//
// Invariants (the dictionary operations keep them, the stream readers restore them):
//  1. the column at list position i has Index i;
//  2. the dictionary has one word list per column, at the column's index;
//  3. every entry has exactly one position per column, in column order;
//  4. for an entry e and column c with p = e.PositionIn(c) != -1, row p of c's word
//     list holds e's text and points to e; every row belongs to exactly one entry;
//  5. every word list is in CompareWords order;
//  6. Ordinal is as NumberLanguages computes it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "localiser/LanguagePicture.h"
#include "localiser/PositionTable.h"
#include "localiser/WordList.h"
#include "localiser/WordText.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"

class TItemSession;

// Outcome of a word translation; 0 and 2 both count as translated.
enum TStatusTranslate : std::uint8_t { stTranslated = 0, stNotTranslated = 1, stOtherDictionary = 2 };

// Every error the localisation units raise themselves.
class ELangException : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// One column of a dictionary: a language or a remark column.
class TLanguage : public rtl::TObject {
 public:
  TLanguage() = default;
  ~TLanguage() override;
  TLanguage(const TLanguage&) = delete;
  TLanguage& operator=(const TLanguage&) = delete;
  std::string ClassName() const override { return "TLanguage"; }

  std::string Name;     // identifier; the column's row text in its dictionary's column list
  std::string Tag;      // line tag of the text exchange format and the debug log
  std::string Caption;  // display name
  int Index = 0;        // position in the column list
  // The column's 32 x 32 picture (a flag). A new column has an empty bitmap at 32 x 32
  // without transparency.
  TLanguagePicture Image;
  bool Numbered = false;
  bool IsRemark = false;
  int Ordinal = 0;  // number among the numbered columns of the same kind; -1 when not numbered
  int Width = 140;  // stored with the column, not interpreted
  bool UserFlag = false;

  TLanguagePicture* GetImage() { return &Image; }
  const TLanguagePicture* GetImage() const { return &Image; }
  // A copy of the source's graphic, the holder then bounded to 32 x 32 (height first);
  // nothing when the source is the column's own picture.
  void SetImage(const TLanguagePicture* Source);
  // Copies everything but Width and UserFlag (the graphic included), so that a copy can
  // stand for the column in every dictionary operation (Name and Index travel with it).
  void Assign(const TLanguage& source);
};

// The columns of a dictionary; owns them. Row text: the column's Name.
class TLanguageList : public rtl::TStringList {
 public:
  TLanguageList() = default;
  ~TLanguageList() override;
  std::string ClassName() const override { return "TLanguageList"; }

  void Clear() override;
  void Delete(int index) override;
  void Exchange(int index1, int index2) override;

  // A row's text equals name, ignoring case.
  bool Exists(const std::string& name) const;
  bool IsValidIndex(int index) const { return index >= 0 && index < Count(); }

  TLanguage* Language(int index) const;
  // Appends a column the list takes over; returns its row.
  int AddLanguage(std::unique_ptr<TLanguage> lang);
};

// One text per column, in column order.
class TLanguageWord : public rtl::TStringList {
 public:
  std::string ClassName() const override { return "TLanguageWord"; }
  // Removes all rows, then appends n empty rows.
  void Reset(int n);
};

// One entry of a dictionary. Its positions live in the dictionary's position table
// while it belongs to one (see PositionTable.h), in the entry itself before that.
class TLanguageItem : public rtl::TObject {
 public:
  TLanguageItem() = default;
  ~TLanguageItem() override;
  TLanguageItem(const TLanguageItem&) = delete;
  TLanguageItem& operator=(const TLanguageItem&) = delete;
  std::string ClassName() const override { return "TLanguageItem"; }

  TItemSession* Dictionary = nullptr;  // not owned

  // Appends n positions of -1 without clearing. An entry inside a dictionary has one
  // position per column by construction and refuses to grow alone.
  void InitPositions(int n);
  int PositionCount() const;
  // A position index outside 0..PositionCount-1 raises the list index error.
  int PositionAt(int langIndex) const;
  int PositionIn(const TLanguage& lang) const { return PositionAt(lang.Index); }
  void SetPositionAt(int langIndex, int position);
  void SetPosition(const TLanguage& lang, int position) { SetPositionAt(lang.Index, position); }

  // Text becomes empty, then the entry's word in lang when its dictionary has a column
  // of that name and the entry has a text there.
  void GetText(const TLanguage& lang, std::string& text) const;
  // The same, by column index and without the name check.
  void GetTextAt(int langIndex, std::string& text) const;

 private:
  friend class TItemSession;
  void CheckPosition(int langIndex) const;
  // Moves the positions into the table (one slot) and back out.
  void Attach(TPositionTable& table);
  void Detach();

  std::vector<std::int32_t> FOwn;
  TPositionTable* FTable = nullptr;
  int FSlot = -1;
};

// Sets Index of the column in row i to i.
void RenumberLanguages(TLanguageList& list);
// Numbers the numbered language columns and the numbered remark columns apart, from 0;
// columns that are not numbered get -1.
void NumberLanguages(TLanguageList& list);
