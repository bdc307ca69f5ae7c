#include "high/High.h"
// Reached through high: allowed.
#include "low/Low.h"

int Top() {
  return High() + Low();
}
