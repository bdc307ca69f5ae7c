#include "platform/rtl/Memory.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace rtl {

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  // Buffers of a large form stay on the heap instead of in mappings of their own, and the
  // top of the heap is trimmed only when far more than a form's worth lies free there.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest value the allocator takes
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

}  // namespace rtl
