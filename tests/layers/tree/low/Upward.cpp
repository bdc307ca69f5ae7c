#include "low/Low.h"

// The library below reaching up.
#include "high/Shapes.h"

int Upward() {
  return kSides;
}
