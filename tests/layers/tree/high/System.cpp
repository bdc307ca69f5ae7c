#include "high/High.h"

// A library above the system library calling the system itself.
#include <unistd.h>

int System() {
  return static_cast<int>(::getpid());
}
