/*
 * Holds only a compile-time check that the generator carries nothing beyond its single 64-bit
 * state word.
 */
#include "RandomSource.h"

static_assert (sizeof (RandomSource) == sizeof (uint64_t), "the generator is one word of state");
