#include "DataFileValidator.h"

#include <cmath>
#include <cstring>

namespace
{
    bool isMidiValue (int32_t v) noexcept { return v >= 0 && v <= 127; }
    bool isSource (int32_t v) noexcept { return v >= 0 && v < Nyx::modulationSourceCount; }
}

namespace Nyx
{
    bool HasMagic (const char (&magic)[8]) noexcept
    {
        size_t length = 0;
        while (length < sizeof (magic) && magic[length] != 0)
            ++length;

        for (size_t i = 0; i + 3 <= length; ++i)
            if (std::memcmp (magic + i, "Nyx", 3) == 0)
                return true;

        return false;
    }

    bool HeaderIsUsable (const HeaderStruct& h) noexcept
    {
        if (h.sampleCount < 0 || h.zoneCount < 0)
            return false;

        const int32_t sources[] = { h.pitchSourceA, h.pitchSourceB, h.ampSourceA, h.ampSourceB,
                                    h.filterSourceA, h.filterSourceB, h.lfo1DepthSource,
                                    h.lfo1RateSource, h.lfo2DepthSource, h.lfo2RateSource };
        for (int32_t s : sources)
            if (! isSource (s))
                return false;

        return true;
    }

    uint64_t TablesEnd (const HeaderStruct& h) noexcept
    {
        return headerBytes
             + zoneRecordBytes * static_cast<uint64_t> (h.zoneCount < 0 ? 0 : h.zoneCount)
             + sampleRecordBytes * static_cast<uint64_t> (h.sampleCount < 0 ? 0 : h.sampleCount);
    }

    bool SampleIsUsable (const SingleSampleStruct& s, uint64_t fileSize, int32_t loadingMode) noexcept
    {
        if (s.channels != 1 && s.channels != 2)
            return false;
        if (s.frames < 0)
            return false;
        if (! std::isfinite (s.sampleRate) || s.sampleRate < minimumSampleRate || s.sampleRate > maximumSampleRate)
            return false;

        if (s.dataOffset == 0)
        {
            // Byte 0 is the header: streamed, it would be played as sound.
            if (loadingMode == streamingLoadingMode)
                return false;
        }
        else
        {
            const uint64_t dataBytes = 4u * static_cast<uint64_t> (s.frames) * static_cast<uint64_t> (s.channels);
            if (s.dataOffset > fileSize || dataBytes > fileSize - s.dataOffset)
                return false;
        }

        if (s.loopLength > 0)
        {
            // The loop-start preload begins at loopStart, so it must lie inside the sample.
            if (s.loopStart < 0 || s.loopStart >= s.frames)
                return false;
            // The jump goes back by loopLength from a position at or past loopEnd, so it never
            // lands before frame 0. loopEnd itself may lie past the last frame: a voice ends
            // there and never reaches such a loop end, and if one step carries it past, the
            // jump lands at a frame it reads, or at or past the last one, where it ends.
            if (s.loopLength > s.loopEnd)
                return false;
        }

        if (! isMidiValue (s.rootKey))
            return false;

        if (s.roundRobinGroup < 0 || s.roundRobinGroup >= roundRobinGroupCount)
            return false;

        return true;
    }
}
