#pragma once
// TOneLangList: the sorted word list of one dictionary column. Each row is a word and the
// entry that owns it (the list never owns entries).
//
// Storage is three parallel arrays of trivially copyable values, so inserting a word in
// the middle moves 24 bytes per later row with one memmove instead of moving strings:
//   FKeys  - the word's first 8 bytes, big-endian, zero-padded; ordering two keys orders
//            the words whenever the keys differ, so the binary search mostly reads one
//            contiguous array and touches a word only to break a tie;
//   FWords - the word itself, owned by the list;
//   FItems - the entry.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Classes.h"

class TLanguageItem;

class TOneLangList : public rtl::TStrings {
 public:
  TOneLangList() = default;
  ~TOneLangList() override;
  TOneLangList(const TOneLangList&) = delete;
  TOneLangList& operator=(const TOneLangList&) = delete;
  std::string ClassName() const override { return "TOneLangList"; }

  int GetCount() const override { return static_cast<int>(FWords.size()); }
  std::string Get(int index) const override;
  void Put(int index, const std::string& s) override;  // refused while sorted
  rtl::TObject* GetObject(int index) const override;
  // The object must be null or a TLanguageItem.
  void PutObject(int index, rtl::TObject* object) override;
  // Sorted: at Find's position (before equal words); unsorted: appended.
  int Add(const std::string& s) override;
  int AddObject(const std::string& s, rtl::TObject* object) override;
  void Insert(int index, const std::string& s) override;  // refused while sorted
  void Delete(int index) override;
  void Clear() override;
  void Exchange(int index1, int index2) override;
  // First row equal by CompareWords, or -1 (binary search while sorted).
  int IndexOf(const std::string& s) const override;
  int CompareStrings(const std::string& a, const std::string& b) const override;

  // Binary search: true when an equal word exists; position receives the leftmost row
  // whose word is not smaller than s.
  bool Find(const std::string& s, int& position) const;
  // Does nothing: the stream readers append rows in stored order, already sorted.
  void Sort() {}
  void SetSorted(bool value);
  bool Sorted() const { return FSorted; }

  // The same two searches on any piece of text, without making a string of it.
  bool FindWord(std::string_view s, int& position) const;
  int IndexOfWord(std::string_view s) const;

  // Text becomes empty, then the word at position; ELangException outside the list.
  void GetWord(int position, std::string& text) const;

  // Access without copies; the list index error outside.
  const std::string& Word(int index) const;
  TLanguageItem* Entry(int index) const;
  void SetEntry(int index, TLanguageItem* entry);

  // Bulk insertion with the result of Add called once per word in order: `added` holds
  // the new rows already in their final relative order (by word, newest first among equal
  // words); each goes in front of the equal words already in the list. oldToNew receives
  // the new row of every old row, addedAt the row of every added word.
  struct TAddedRow {
    std::string word;
    TLanguageItem* entry;
  };
  void MergeRows(std::vector<TAddedRow>& added, std::vector<std::int32_t>& oldToNew,
                 std::vector<std::int32_t>& addedAt);

 private:
  void CheckIndex(int index) const;
  int InsertRow(int index, const std::string& s, TLanguageItem* entry);
  // <0, 0 or >0 for row's word against s, whose key is given.
  int CompareRow(std::size_t row, std::uint64_t key, std::string_view s) const;

  std::vector<std::uint64_t> FKeys;
  std::vector<std::string*> FWords;
  std::vector<TLanguageItem*> FItems;
  bool FSorted = true;
};
