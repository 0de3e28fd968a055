#pragma once

#include "DataSet.h"
#include "PublishedDataFile.h"

#include <cstdint>
#include <string>

namespace Nyx
{
    struct LoadSettings
    {
        int32_t loadingMode = 4;     // 4 streaming; 0 whole samples; 1..3 preload now, rest later
        int32_t identity = 0;        // > 0: a file with another identity word is refused
        float preloadSeconds = 0.2f; // length of each preload at the sample's own rate
        const char* key = PublishedDataFile::key; // the 16-character scrambling key
    };

    enum class LoadResult
    {
        loaded,
        cannotOpen,
        noMagic,
        shortHeader,
        wrongIdentity,
        unusableHeader,
        truncatedTables,
        readError
    };

    // Reads a data file into target: the header, the key zones as stored, the usable sample
    // records (others are left out) and their preloads, descrambled. target is only
    // meaningful when the result is loaded; the caller passes a staging set and keeps its
    // current one on any other result.
    LoadResult ReadDataFile (const std::string& path, const LoadSettings& settings, DataSet& target);
}
