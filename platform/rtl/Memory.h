#pragma once
// How the heap behaves in a program that handles many files one after another.

namespace rtl {

// Keeps memory that was freed for the next file instead of handing it back to the system
// after every file: a batch allocates and frees the same few megabytes per form, and giving
// them back each time costs a trim and then a page fault for every page on the next form.
// Call once, early in main; it changes nothing but the allocator's thresholds.
void KeepFreedMemoryForReuse();

}  // namespace rtl
