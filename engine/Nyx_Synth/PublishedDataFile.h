#pragma once

#include <cstdint>

// The data file that goes with the instrument ("Cymbals.bin", made by tools/make-cymbals at
// build time). The processor's data-file check compares sizes with byteSize; the engine
// refuses a file with another identity word and descrambles with key.
namespace Nyx::PublishedDataFile
{
    constexpr uint64_t byteSize = 180069424;
    constexpr int32_t identity = 0x2B1D7C35;
    constexpr int32_t keyLength = 16;
    constexpr char key[keyLength + 1] = "Tq7#mZ!e0Rw2^kYc";
}
