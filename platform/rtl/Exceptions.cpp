/*
 * Builds the list errors with their fixed texts; the factories only return the exception, so the
 * caller has to throw it.
 */
#include "platform/rtl/Exceptions.h"

namespace rtl {

EListError EListError::IndexOutOfBounds(int index) {
  return EListError("List index out of bounds (" + std::to_string(index) + ")");
}

EListError EListError::DuplicateString() {
  return EListError("String list does not allow duplicates");
}

EListError EListError::SortedListError() {
  return EListError("Operation not allowed on sorted list");
}

}  // namespace rtl
