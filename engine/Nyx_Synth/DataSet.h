#pragma once

#include "DataFileStamp.h"
#include "NyxTypes.h"

#include <string>
#include <vector>

namespace Nyx
{
    // Everything one successful load of a data file brings: the header as read, the key zones,
    // the usable sample records with their preloads, and the file they stream from. The engine
    // holds one set and replaces it whole, so a failed load can never mix a new header with
    // old records, or old records with a new path.
    struct DataSet
    {
        HeaderStruct header {};
        std::vector<KeyZoneStruct> zones;
        std::vector<SingleSampleStruct> samples;
        std::vector<StereoSampleStruct> preloadBuffers; // one per sample record, in record order
        std::string dataFilePath;
        DataFileStamp stamp; // the file as it was opened for this load

        bool scrambled() const noexcept { return header.scrambled > 0; }
    };
}
