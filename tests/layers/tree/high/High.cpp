/*
 * Adds its own folder's constant to the lower layer's value: 1 + 4 = 5.
 */
#include "high/High.h"
#include "high/Shapes.h"

int High() {
  return Low() + kSides;
}
