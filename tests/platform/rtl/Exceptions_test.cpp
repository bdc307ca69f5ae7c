/*
 * Checks that the list index error puts the given index into its message, also when caught as
 * rtl::Exception.
 */
#include "platform/rtl/Exceptions.h"

#include "tests/support/TestSupport.h"

TEST(Exceptions, ListIndexErrorNamesTheIndex) {
  EXPECT_THROW_MSG(throw rtl::EListError::IndexOutOfBounds(-1), rtl::EListError,
                   "List index out of bounds (-1)");
  EXPECT_THROW_MSG(throw rtl::EListError::IndexOutOfBounds(7), rtl::Exception,
                   "List index out of bounds (7)");
}
