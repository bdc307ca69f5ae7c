/*
 * Declares the bottom layer's one function, which the layers above call.
 */
#pragma once
int Low();
