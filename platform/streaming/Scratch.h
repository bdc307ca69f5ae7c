#pragma once
// Working buffers that a conversion borrows and gives back when it ends, so that the next
// conversion finds them grown already: a batch of forms allocates the codec's scratch once
// for each conversion that runs at the same time, not once per form. The buffers wait in a
// pool of the process between conversions; no thread keeps any (a thread's own objects are
// destroyed at its end, which some C runtimes get wrong for threads of their own).

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace streaming::detail {

// Buffers larger than this go back to the heap when a conversion ends, so that one huge value
// does not keep its memory for the rest of the run.
constexpr std::size_t kKeptScratchBytes = std::size_t{1} << 20;

template <class S>
void DropIfLarge(S& s) {
  if (s.capacity() * sizeof(typename S::value_type) > kKeptScratchBytes) S().swap(s);
}

// True when `bytes` lies (in part) in the storage of `buffer`, which a conversion into that
// buffer would overwrite while it reads them.
inline bool Overlaps(std::string_view bytes, const std::string& buffer) {
  if (bytes.empty()) return false;
  const char* b = buffer.data();
  const char* e = b + buffer.capacity();
  std::less<const char*> before;
  return before(bytes.data(), e) && before(b, bytes.data() + bytes.size());
}

// T is default constructible and has `void Keep()`, which drops what should not be kept.
template <class T>
class TBorrowedScratch {
 public:
  TBorrowedScratch() {
    Pool& pool = ThePool();
    {
      std::lock_guard<std::mutex> lock(pool.mutex);
      if (!pool.free.empty()) {
        held_ = std::move(pool.free.back());
        pool.free.pop_back();
      }
    }
    if (!held_) held_ = std::make_unique<T>();
  }
  ~TBorrowedScratch() {
    held_->Keep();
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.free.push_back(std::move(held_));
  }
  TBorrowedScratch(const TBorrowedScratch&) = delete;
  TBorrowedScratch& operator=(const TBorrowedScratch&) = delete;

  T& operator*() { return *held_; }
  T* operator->() { return held_.get(); }

 private:
  struct Pool {
    std::mutex mutex;
    std::vector<std::unique_ptr<T>> free;
  };
  static Pool& ThePool() {
    static Pool pool;
    return pool;
  }
  std::unique_ptr<T> held_;
};

}  // namespace streaming::detail
