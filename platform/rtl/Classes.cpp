/*
 * Implements string lists in two layers. TStrings builds searching, text conversion, name=value
 * access and file access on a few primitives such as Get, GetCount, Insert and Delete. TStringList
 * supplies these over a vector of rows, each a text with an object pointer, and adds sorting.
 * While a list is sorted, Find relies on the order, so inserting at a chosen index or replacing a
 * text is refused.
 */
#include "platform/rtl/Classes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StagedFile.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

// ---- TStrings ----

void TStrings::Put(int index, const std::string& s) {
  // The object is fetched before Delete removes its row, so that the new text keeps it.
  TObject* object = GetObject(index);
  Delete(index);
  InsertObject(index, s, object);
}

// The default for lists that hold no objects: reading gives null and PutObject ignores what it is
// given.
TObject* TStrings::GetObject(int /*index*/) const {
  return nullptr;
}

void TStrings::PutObject(int /*index*/, TObject* /*object*/) {}

int TStrings::Add(const std::string& s) {
  const int index = GetCount();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const std::string& s, TObject* object) {
  const int index = Add(s);
  PutObject(index, object);
  return index;
}

void TStrings::Exchange(int index1, int index2) {
  // Both texts and objects are read before the first Put, which would otherwise overwrite what the
  // second one needs.
  const std::string s1 = Get(index1);
  TObject* o1 = GetObject(index1);
  const std::string s2 = Get(index2);
  TObject* o2 = GetObject(index2);
  Put(index1, s2);
  PutObject(index1, o2);
  Put(index2, s1);
  PutObject(index2, o1);
}

int TStrings::IndexOf(const std::string& s) const {
  const int n = GetCount();
  for (int i = 0; i < n; ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::CompareStrings(const std::string& a, const std::string& b) const {
  return AnsiCompareText(a, b);
}

void TStrings::InsertObject(int index, const std::string& s, TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

int TStrings::IndexOfObject(const TObject* object) const {
  const int n = GetCount();
  for (int i = 0; i < n; ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

void TStrings::Assign(const TStrings& source) {
  // Without this check, Clear would empty the source before it is copied.
  if (&source == this) return;
  Clear();
  AddStrings(source);
}

void TStrings::AddStrings(const TStrings& source) {
  const int n = source.GetCount();
  for (int i = 0; i < n; ++i) AddObject(source.Get(i), source.GetObject(i));
}

// The last line gets a break too: "a" and "b" give "a", CR LF, "b", CR LF. SetText reads this back
// as the same two lines.
std::string TStrings::Text() const {
  std::string text;
  const int n = GetCount();
  for (int i = 0; i < n; ++i) {
    text += Get(i);
    text += "\r\n";
  }
  return text;
}

void TStrings::SetText(std::string_view text) {
  Clear();
  size_t pos = 0;
  // Each round takes one line and the break after it, with CR LF counted as one break. "a", CR LF,
  // CR LF, "b" gives "a", an empty line and "b". A break at the very end adds no empty line,
  // because the loop stops there.
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    Add(std::string(text.substr(pos, end - pos)));
    if (end < text.size() && text[end] == '\r') {
      ++end;
      if (end < text.size() && text[end] == '\n') ++end;
    } else if (end < text.size()) {
      ++end;  // a lone LF
    }
    pos = end;
  }
}

std::string TStrings::Names(int index) const {
  const std::string s = Get(index);
  // The first "=" divides name from value, so "a=b=c" has the name "a" and the value "b=c".
  const size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStrings::ValueFromIndex(int index) const {
  const std::string s = Get(index);
  const size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(eq + 1);
}

int TStrings::IndexOfName(const std::string& name) const {
  const int n = GetCount();
  for (int i = 0; i < n; ++i) {
    const std::string s = Get(i);
    const size_t eq = s.find('=');
    if (eq != std::string::npos && CompareStrings(s.substr(0, eq), name) == 0) return i;
  }
  return -1;
}

std::string TStrings::Values(const std::string& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStrings::SetValues(const std::string& name, const std::string& value) {
  const int i = IndexOfName(name);
  // An empty value means removal: the line is deleted if the name exists, and nothing is added if
  // it does not.
  if (value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i < 0) {
    Add(name + "=" + value);
  } else {
    Put(i, name + "=" + value);
  }
}

void TStrings::LoadFromFile(const std::string& fileName) {
  std::string bytes;
  // The file is read in full before SetText clears the list, so a failed read leaves the old lines
  // in place.
  if (!ReadFileBytes(fileName, bytes)) throw EFOpenError::Of(fileName, ErrorText(errno));
  SetText(bytes);
}

// Written through a temporary file, so a failed save leaves the old file as it was.
void TStrings::SaveToFile(const std::string& fileName) const {
  ReplaceFile(fileName, Text());
}

// ---- TStringList ----

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= GetCount()) throw EListError::IndexOutOfBounds(index);
}

std::string TStringList::Get(int index) const {
  CheckIndex(index);
  return rows_[static_cast<size_t>(index)].text;
}

void TStringList::Put(int index, const std::string& s) {
  if (sorted_) throw EListError::SortedListError();
  CheckIndex(index);
  rows_[static_cast<size_t>(index)].text = s;
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return rows_[static_cast<size_t>(index)].object;
}

void TStringList::PutObject(int index, TObject* object) {
  CheckIndex(index);
  rows_[static_cast<size_t>(index)].object = object;
}

int TStringList::Add(const std::string& s) {
  return AddObject(s, nullptr);
}

int TStringList::AddObject(const std::string& s, TObject* object) {
  int index = GetCount();
  // In an unsorted list the text goes to the end. In a sorted one Find sets index to the right
  // place, which is also the first equal row if there is one. With dupIgnore that row's index is
  // returned and the object passed in is not stored.
  if (sorted_ && Find(s, index)) {
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError) throw EListError::DuplicateString();
  }
  InsertItem(index, s, object);
  return index;
}

void TStringList::Insert(int index, const std::string& s) {
  if (sorted_) throw EListError::SortedListError();
  if (index < 0 || index > GetCount()) throw EListError::IndexOutOfBounds(index);
  InsertItem(index, s, nullptr);
}

// An index equal to the count appends. Sorting is not checked here: AddObject passes the index
// from Find, and Insert has already refused a sorted list.
void TStringList::InsertItem(int index, const std::string& s, TObject* object) {
  if (index < 0 || index > GetCount()) throw EListError::IndexOutOfBounds(index);
  rows_.insert(rows_.begin() + index, Row{s, object});
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  rows_.erase(rows_.begin() + index);
}

void TStringList::Clear() {
  rows_.clear();
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(rows_[static_cast<size_t>(index1)], rows_[static_cast<size_t>(index2)]);
}

int TStringList::IndexOf(const std::string& s) const {
  if (!sorted_) return TStrings::IndexOf(s);
  int index = 0;
  return Find(s, index) ? index : -1;
}

// Binary search that needs rows ordered by CompareStrings. It goes on to the left after a match,
// so index ends at the first equal row, or at the insertion point if there is none. In a, b, b, c
// the text "b" gives 1 and true; "bb" gives 3 and false.
bool TStringList::Find(const std::string& s, int& index) const {
  int lo = 0;
  int hi = GetCount() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = CompareStrings(rows_[static_cast<size_t>(mid)].text, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  index = lo;
  return found;
}

void TStringList::Sort() {
  // Stable, so rows that compare equal keep their order, and each object moves with its text.
  std::stable_sort(rows_.begin(), rows_.end(),
                   [this](const Row& a, const Row& b) { return CompareStrings(a.text, b.text) < 0; });
}

void TStringList::SetSorted(bool value) {
  if (value == sorted_) return;
  // Sorting comes before the flag is set, so Find never meets an unsorted list through this call.
  // Switching it off leaves the rows in their present order.
  if (value) Sort();
  sorted_ = value;
}

}  // namespace rtl
