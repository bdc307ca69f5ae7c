/*
 * Looks up a tag's name with the tag itself as index, so the names must stay in tag order and
 * reach up to vaLast.
 */
#include "platform/streaming/ValueTypes.h"

namespace streaming {

const char* ValueTypeName(TValueType type) {
  static const char* const names[] = {"Null",    "List",  "Int8",       "Int16",  "Int32",    "Extended",
                                      "String",  "Ident", "False",      "True",   "Binary",   "Set",
                                      "LString", "Nil",   "Collection", "Single", "Currency", "Date",
                                      "WString", "Int64", "UTF8String", "Double"};
  return type <= vaLast ? names[type] : "unknown";
}

}  // namespace streaming
