/*
 * Keeps words and their entries in three parallel arrays that share one row number, so a row
 * added, removed or moved must change in all three. While FSorted holds, rows stand in
 * CompareWords order, and lookups and additions use a binary search; otherwise rows are appended
 * and lookups scan. Switching sorting on orders nothing: the rows must already be in order by
 * then.
 */
#include "localiser/WordList.h"

#include <memory>
#include <utility>

#include "localiser/DictionaryModel.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Puts the first byte in the top bits: "ab" gives 0x6162000000000000. The unsigned cast keeps
// bytes from 0x80 up from being sign-extended over the rest of the key. Equal keys do not prove
// equal words, as only eight bytes take part.
std::uint64_t KeyOf(std::string_view s) {
  std::uint64_t key = 0;
  const std::size_t n = s.size() < 8 ? s.size() : 8;
  for (std::size_t i = 0; i < n; ++i) key |= std::uint64_t{static_cast<unsigned char>(s[i])} << (56 - 8 * i);
  return key;
}

// Null passes through as "no entry"; only a non-null object of another class raises.
TLanguageItem* AsEntry(rtl::TObject* object) {
  auto* entry = dynamic_cast<TLanguageItem*>(object);
  if (object != nullptr && entry == nullptr)
    throw ELangException("This object is not TLanguageItem.\r\nThis is " + object->ClassName());
  return entry;
}

}  // namespace

TOneLangList::~TOneLangList() {
  // The array holds plain pointers, so destroying the vector alone would leak the words.
  TOneLangList::Clear();
}

void TOneLangList::CheckIndex(int index) const {
  if (index < 0 || index >= GetCount()) throw rtl::EListError::IndexOutOfBounds(index);
}

std::string TOneLangList::Get(int index) const {
  return Word(index);
}

const std::string& TOneLangList::Word(int index) const {
  CheckIndex(index);
  return *FWords[static_cast<std::size_t>(index)];
}

TLanguageItem* TOneLangList::Entry(int index) const {
  CheckIndex(index);
  return FItems[static_cast<std::size_t>(index)];
}

// Allowed while sorted, because the order depends on the words alone.
void TOneLangList::SetEntry(int index, TLanguageItem* entry) {
  CheckIndex(index);
  FItems[static_cast<std::size_t>(index)] = entry;
}

void TOneLangList::Put(int index, const std::string& s) {
  if (FSorted) throw rtl::EListError::SortedListError();
  CheckIndex(index);
  *FWords[static_cast<std::size_t>(index)] = s;
  // The key must change with the word: CompareRow decides by key first and may never look at the
  // word.
  FKeys[static_cast<std::size_t>(index)] = KeyOf(s);
}

rtl::TObject* TOneLangList::GetObject(int index) const {
  return Entry(index);
}

void TOneLangList::PutObject(int index, rtl::TObject* object) {
  CheckIndex(index);
  FItems[static_cast<std::size_t>(index)] = AsEntry(object);
}

int TOneLangList::InsertRow(int index, const std::string& s, TLanguageItem* entry) {
  const auto at = static_cast<std::size_t>(index);
  auto word = std::make_unique<std::string>(s);
  // Reserve all three first, so that a failed allocation leaves the arrays in step.
  const std::size_t n = FWords.size() + 1;
  // Doubling keeps repeated insertion cheap: with four rows and no room left, n is 5 and the
  // arrays reserve 10.
  if (FWords.capacity() < n) {
    FKeys.reserve(2 * n);
    FWords.reserve(2 * n);
    FItems.reserve(2 * n);
  }
  FKeys.insert(FKeys.begin() + static_cast<std::ptrdiff_t>(at), KeyOf(s));
  FWords.insert(FWords.begin() + static_cast<std::ptrdiff_t>(at), word.release());
  FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(at), entry);
  return index;
}

int TOneLangList::Add(const std::string& s) {
  return AddObject(s, nullptr);
}

int TOneLangList::AddObject(const std::string& s, rtl::TObject* object) {
  // Checked before anything changes, so an object of the wrong class leaves the list as it was.
  TLanguageItem* entry = AsEntry(object);
  int position = GetCount();
  // The found flag is ignored because duplicates are accepted; position is set either way.
  if (FSorted) Find(s, position);
  return InsertRow(position, s, entry);
}

void TOneLangList::Insert(int index, const std::string& s) {
  if (FSorted) throw rtl::EListError::SortedListError();
  // An index equal to the count is valid and appends.
  if (index < 0 || index > GetCount()) throw rtl::EListError::IndexOutOfBounds(index);
  InsertRow(index, s, nullptr);
}

void TOneLangList::Delete(int index) {
  CheckIndex(index);
  const auto at = static_cast<std::ptrdiff_t>(index);
  delete FWords[static_cast<std::size_t>(index)];
  FKeys.erase(FKeys.begin() + at);
  FWords.erase(FWords.begin() + at);
  FItems.erase(FItems.begin() + at);
}

void TOneLangList::Clear() {
  for (std::string* word : FWords) delete word;
  FKeys.clear();
  FWords.clear();
  FItems.clear();
}

void TOneLangList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  const auto a = static_cast<std::size_t>(index1);
  const auto b = static_cast<std::size_t>(index2);
  std::swap(FKeys[a], FKeys[b]);
  std::swap(FWords[a], FWords[b]);
  std::swap(FItems[a], FItems[b]);
}

int TOneLangList::IndexOf(const std::string& s) const {
  return IndexOfWord(s);
}

int TOneLangList::IndexOfWord(std::string_view s) const {
  if (FSorted) {
    int position = 0;
    return FindWord(s, position) ? position : -1;
  }
  // While a reader fills the list unsorted, a scan.
  for (std::size_t i = 0; i < FWords.size(); ++i)
    if (CompareWords(*FWords[i], s) == 0) return static_cast<int>(i);
  return -1;
}

int TOneLangList::CompareStrings(const std::string& a, const std::string& b) const {
  return CompareWords(a, b);
}

// Different keys settle the order at once. "translate" and "translation" share their first eight
// bytes, so their keys tie and the words themselves are compared.
int TOneLangList::CompareRow(std::size_t row, std::uint64_t key, std::string_view s) const {
  const std::uint64_t k = FKeys[row];
  if (k != key) return k < key ? -1 : 1;
  return CompareWords(*FWords[row], s);
}

bool TOneLangList::Find(const std::string& s, int& position) const {
  return FindWord(s, position);
}

// Needs the rows in order. A match does not stop the search but moves hi below it, so lo ends on
// the leftmost equal row. Searching b in a, b, b, c: row 1 matches, row 0 is smaller, and position
// becomes 1.
bool TOneLangList::FindWord(std::string_view s, int& position) const {
  const std::uint64_t key = KeyOf(s);
  int lo = 0;
  int hi = GetCount() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = CompareRow(static_cast<std::size_t>(mid), key, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  position = lo;
  return found;
}

// Merges two ordered sequences in one pass, so the list must be in order too. With old rows a, c
// and added b, c, the result is a, b, c, c; oldToNew becomes 0, 3 and addedAt 1, 2. The words are
// moved out of `added`.
void TOneLangList::MergeRows(std::vector<TAddedRow>& added, std::vector<std::int32_t>& oldToNew,
                             std::vector<std::int32_t>& addedAt) {
  const std::size_t m = FWords.size();
  const std::size_t n = added.size();
  std::vector<std::uint64_t> keys;
  std::vector<std::string*> words;
  std::vector<TLanguageItem*> items;
  // With full room reserved, no push_back in the loop can reallocate and fail after a word has
  // been released from its unique_ptr.
  keys.reserve(m + n);
  words.reserve(m + n);
  items.reserve(m + n);
  // Every new string exists before the arrays change, so a failed allocation changes nothing.
  std::vector<std::unique_ptr<std::string>> fresh;
  fresh.reserve(n);
  for (TAddedRow& row : added) fresh.push_back(std::make_unique<std::string>(std::move(row.word)));
  oldToNew.assign(m, 0);
  addedAt.assign(n, 0);
  std::size_t i = 0, j = 0;
  while (i < m || j < n) {
    // A new word goes in front of old words equal to it, as Add puts it.
    const bool takeNew = j < n && (i == m || CompareWords(*fresh[j], *FWords[i]) <= 0);
    const auto at = static_cast<std::int32_t>(words.size());
    if (takeNew) {
      addedAt[j] = at;
      keys.push_back(KeyOf(*fresh[j]));
      words.push_back(fresh[j].release());
      items.push_back(added[j].entry);
      ++j;
    } else {
      oldToNew[i] = at;
      keys.push_back(FKeys[i]);
      words.push_back(FWords[i]);
      items.push_back(FItems[i]);
      ++i;
    }
  }
  // Swapping cannot fail. The old arrays die with the locals, but the old strings live on, since
  // the merged array holds the same pointers.
  FKeys.swap(keys);
  FWords.swap(words);
  FItems.swap(items);
}

void TOneLangList::SetSorted(bool value) {
  if (value && !FSorted) Sort();
  FSorted = value;
}

void TOneLangList::GetWord(int position, std::string& text) const {
  text.clear();
  if (position < 0 || position >= GetCount())
    throw ELangException("Element have this index not find.\r\n Index:" + rtl::IntToStr(position));
  text = *FWords[static_cast<std::size_t>(position)];
}
