#include "low/Low.h"

// The system library may.
#include <unistd.h>

int Low() {
  return 1;
}
