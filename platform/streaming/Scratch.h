#pragma once
// Working buffers that a conversion borrows from its thread and gives back when it ends, so
// that the next form on the same thread finds them grown already: a batch of forms allocates
// the codec's scratch once per thread, not once per form. A conversion that starts while
// another one on the same thread holds them gets buffers of its own.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace streaming::detail {

// Buffers larger than this go back to the heap when a conversion ends, so that one huge value
// does not keep its memory for the rest of the thread's life.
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
class TThreadScratch {
 public:
  TThreadScratch() : held_(std::move(Slot())) {
    if (!held_) held_ = std::make_unique<T>();
  }
  ~TThreadScratch() {
    held_->Keep();
    std::unique_ptr<T>& slot = Slot();
    if (!slot) slot = std::move(held_);
  }
  TThreadScratch(const TThreadScratch&) = delete;
  TThreadScratch& operator=(const TThreadScratch&) = delete;

  T& operator*() { return *held_; }
  T* operator->() { return held_.get(); }

 private:
  static std::unique_ptr<T>& Slot() {
    thread_local std::unique_ptr<T> slot;
    return slot;
  }
  std::unique_ptr<T> held_;
};

}  // namespace streaming::detail
