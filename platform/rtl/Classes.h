#pragma once
// String lists and object lists of the runtime layer.
//
// Rows carry a text and a TObject* that the list only points to: Delete and Clear never
// destroy objects, and there is no owning mode; a class that owns what hangs on its rows
// (a column list, a registry) overrides Delete/Clear and frees them there. Any class can
// hang on a row by deriving from TObject.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace rtl {

// Root of the objects that can hang on list rows; deleting through it is safe.
class TObject {
 public:
  virtual ~TObject() = default;
  // The class's name as error messages show it; each class that appears there overrides it.
  virtual std::string ClassName() const { return "TObject"; }
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };
using enum TDuplicates;

// An ordered sequence of text rows, each with an object reference. Storage is left to
// the subclass; everything built on the primitives (Text, name=value access, files,
// unsorted search) lives here.
class TStrings : public TObject {
 public:
  std::string ClassName() const override { return "TStrings"; }

  // Primitives, in this order of virtual slots.
  virtual int GetCount() const = 0;
  virtual std::string Get(int index) const = 0;
  virtual void Put(int index, const std::string& s);   // Delete + InsertObject by default
  virtual TObject* GetObject(int index) const;         // null by default
  virtual void PutObject(int index, TObject* object);  // ignored by default
  virtual int Add(const std::string& s);               // Insert at the end
  virtual int AddObject(const std::string& s, TObject* object);
  virtual void Insert(int index, const std::string& s) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int index1, int index2);
  // First row equal to s by CompareStrings, or -1; a linear scan.
  virtual int IndexOf(const std::string& s) const;
  // Case-insensitive for the letters of the ANSI code page.
  virtual int CompareStrings(const std::string& a, const std::string& b) const;

  int Count() const { return GetCount(); }
  std::string Strings(int index) const { return Get(index); }
  void SetStrings(int index, const std::string& s) { Put(index, s); }
  TObject* Objects(int index) const { return GetObject(index); }
  void SetObjects(int index, TObject* object) { PutObject(index, object); }
  void InsertObject(int index, const std::string& s, TObject* object);
  int IndexOfObject(const TObject* object) const;
  // Replaces all rows by copies of the other list's rows (texts and object references).
  void Assign(const TStrings& source);
  void AddStrings(const TStrings& source);

  // Every row followed by CR LF.
  std::string Text() const;
  // Rows split at CR, LF or CR LF; a break at the very end adds no empty row.
  void SetText(std::string_view text);

  // name=value rows: the name is the text before the first "=" (empty when there is none);
  // names compare as CompareStrings does.
  std::string Names(int index) const;
  std::string ValueFromIndex(int index) const;
  int IndexOfName(const std::string& name) const;
  std::string Values(const std::string& name) const;
  // Sets or adds name=value; an empty value deletes the row.
  void SetValues(const std::string& name, const std::string& value);

  // Bytes as they are, no code page conversion. Failures raise EFOpenError / EFCreateError.
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;
};

// The platform's string list: rows stored in a vector, optionally kept sorted by
// CompareStrings with a duplicates mode (checked only while sorted). A row index outside
// 0..Count-1 raises EListError::IndexOutOfBounds and changes nothing.
class TStringList : public TStrings {
 public:
  TStringList() = default;
  TStringList(const TStringList&) = delete;
  TStringList& operator=(const TStringList&) = delete;
  std::string ClassName() const override { return "TStringList"; }

  int GetCount() const override { return static_cast<int>(rows_.size()); }
  std::string Get(int index) const override;
  void Put(int index, const std::string& s) override;  // refused on a sorted list
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* object) override;
  // Sorted: inserts at Find's position; an equal text is skipped (dupIgnore, returning its
  // row), raises (dupError) or is inserted before the equal rows (dupAccept).
  int Add(const std::string& s) override;
  int AddObject(const std::string& s, TObject* object) override;
  void Insert(int index, const std::string& s) override;  // refused on a sorted list
  void Delete(int index) override;
  void Clear() override;
  void Exchange(int index1, int index2) override;
  // Sorted: through Find; unsorted: the base's linear scan.
  int IndexOf(const std::string& s) const override;
  // Binary search by CompareStrings: true when an equal row exists; index receives the
  // leftmost row not smaller than s.
  virtual bool Find(const std::string& s, int& index) const;
  // Stable sort by CompareStrings.
  virtual void Sort();
  // Switching Sorted on sorts the list.
  virtual void SetSorted(bool value);

  bool Sorted() const { return sorted_; }
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates value) { duplicates_ = value; }

 protected:
  // Inserts a row at 0..Count without the sorted-list check; for subclasses that place
  // rows themselves.
  void InsertItem(int index, const std::string& s, TObject* object);
  void CheckIndex(int index) const;

 private:
  struct Row {
    std::string text;
    TObject* object = nullptr;
  };
  std::vector<Row> rows_;
  bool sorted_ = false;
  TDuplicates duplicates_ = dupIgnore;
};

// A list of object references of type T (not owned).
template <class T>
class TList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  T* Items(int index) const {
    Check(index);
    return items_[static_cast<size_t>(index)];
  }
  void SetItems(int index, T* item) {
    Check(index);
    items_[static_cast<size_t>(index)] = item;
  }
  int Add(T* item) {
    items_.push_back(item);
    return Count() - 1;
  }
  void Insert(int index, T* item) {
    if (index < 0 || index > Count()) throw EListError::IndexOutOfBounds(index);
    items_.insert(items_.begin() + index, item);
  }
  void Delete(int index) {
    Check(index);
    items_.erase(items_.begin() + index);
  }
  void Exchange(int index1, int index2) {
    Check(index1);
    Check(index2);
    std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
  }
  int IndexOf(const T* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == item) return static_cast<int>(i);
    return -1;
  }
  // Removes the first reference to item; returns its former index or -1.
  int Remove(const T* item) {
    int i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
  }
  void Clear() { items_.clear(); }

 private:
  void Check(int index) const {
    if (index < 0 || index >= Count()) throw EListError::IndexOutOfBounds(index);
  }
  std::vector<T*> items_;
};

}  // namespace rtl
