#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// The records of the cymbal data file, laid out byte for byte as they are stored, so that a
// table is read with one read straight into its records. The file is little-endian.
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "The data file records are read in place; this needs a little-endian target."
#endif

namespace Nyx
{
    // The header's routing fields hold indices into the sample engine's source array:
    // nothing, modulation wheel, pressure, expression, LFO 1, LFO 2.
    constexpr int32_t modulationSourceCount = 6;

    // Header (1120 bytes). Reserved words are kept as read.
    struct HeaderStruct
    {
        char magic[8];
        int32_t scrambled;
        int32_t identity;
        uint8_t reserved16[412];
        int32_t resonanceMode;
        float masterLevelDb;
        int32_t voiceMode;
        int32_t sustainGate;
        float portamentoTime;
        uint8_t reserved448[4];
        int32_t bendUp;
        int32_t bendDown;
        float modWheelAmount;
        float expressionAmount;
        float pressureAmount;
        int32_t lfo1Wave;
        float lfo1Rate;
        float lfo1Depth;
        int32_t lfo2Wave;
        float lfo2Rate;
        float lfo2Depth;
        int32_t pitchSourceA;
        int32_t pitchSourceB;
        int32_t ampSourceA;
        int32_t ampSourceB;
        int32_t filterSourceA;
        int32_t filterSourceB;
        int32_t lfo1DepthSource;
        int32_t lfo1RateSource;
        int32_t lfo2DepthSource;
        int32_t lfo2RateSource;
        uint8_t reserved536[32];

        struct UserSlot
        {
            int32_t zoneIndex;
            int32_t code; // four characters, the first in the most significant byte
            uint8_t reserved[32];
        };
        UserSlot userSlots[7];

        uint8_t reserved848[8];
        int32_t sampleCount;
        int32_t zoneCount;
        uint8_t reserved864[256];
    };

    // Key-zone record (432 bytes). Times in seconds; levels, amounts and cutoff are factors.
    struct KeyZoneStruct
    {
        uint8_t reserved0[64];
        int32_t keyLow;
        int32_t keyHigh;
        int32_t transpose;
        int32_t velocityLow;
        int32_t velocityHigh;
        int32_t ampEnvMode;
        float ampAttack;
        float ampHold;
        float ampDecay;
        float ampSustain;
        float ampRelease;
        float level;
        float ampVelocityAmount;
        int32_t filterEnvMode;
        float filterAttack;
        float filterHold;
        float filterDecay;
        float filterSustain;
        float filterRelease;
        int32_t filterType;
        float cutoff;
        float resonance;
        float filterEnvAmount;
        float filterKeyTrack;
        float filterEnvVelocity;
        float coarseTune;
        float pitchKeyTrack;
        float pan;
        uint8_t flags; // bit 0: the zone is disabled
        uint8_t reserved177[3];
        float pitchEnvAmount;
        float velocityCurve;
        uint8_t reserved188[244];

        static constexpr uint8_t disabledFlag = 0x01;
        bool isDisabled() const noexcept { return (flags & disabledFlag) != 0; }
    };

    // Sample record (624 bytes). wholeInMemory, bufferIndex and uniqueId are the loader's.
    struct SingleSampleStruct
    {
        char wavePath[260];
        uint8_t wholeInMemory;
        uint8_t reserved261[3];
        uint64_t dataOffset;
        int32_t bufferIndex;
        uint8_t reserved276[4];
        uint64_t uniqueId;
        float sampleRate;
        int32_t bits;
        int32_t channels;
        int32_t frames;
        int32_t loopStart;
        int32_t loopEnd;
        int32_t loopLength;
        int32_t rootKey;
        int32_t keyLow;
        int32_t keyHigh;
        int32_t velocityLow;
        int32_t velocityHigh;
        int32_t trigger; // 0 note-on, 1 release, 2 pedal down, 3 pedal up
        int32_t exclusiveGroup;
        int32_t zoneIndex;
        int32_t roundRobinGroup;
        float tune;
        float gainDb;
        float pan;
        uint8_t reserved364[260];
    };

    constexpr size_t headerBytes = 1120;
    constexpr size_t zoneRecordBytes = 432;
    constexpr size_t sampleRecordBytes = 624;

    static_assert (sizeof (HeaderStruct) == headerBytes, "header layout");
    static_assert (offsetof (HeaderStruct, scrambled) == 8 && offsetof (HeaderStruct, identity) == 12, "header layout");
    static_assert (offsetof (HeaderStruct, resonanceMode) == 428 && offsetof (HeaderStruct, bendUp) == 452, "header layout");
    static_assert (offsetof (HeaderStruct, lfo2RateSource) == 532 && offsetof (HeaderStruct, userSlots) == 568, "header layout");
    static_assert (offsetof (HeaderStruct, sampleCount) == 856 && offsetof (HeaderStruct, zoneCount) == 860, "header layout");

    static_assert (sizeof (KeyZoneStruct) == zoneRecordBytes, "zone layout");
    static_assert (offsetof (KeyZoneStruct, keyLow) == 64 && offsetof (KeyZoneStruct, ampAttack) == 88, "zone layout");
    static_assert (offsetof (KeyZoneStruct, filterType) == 140 && offsetof (KeyZoneStruct, pan) == 172, "zone layout");
    static_assert (offsetof (KeyZoneStruct, flags) == 176 && offsetof (KeyZoneStruct, velocityCurve) == 184, "zone layout");

    static_assert (sizeof (SingleSampleStruct) == sampleRecordBytes, "sample layout");
    static_assert (offsetof (SingleSampleStruct, wholeInMemory) == 260 && offsetof (SingleSampleStruct, dataOffset) == 264, "sample layout");
    static_assert (offsetof (SingleSampleStruct, bufferIndex) == 272 && offsetof (SingleSampleStruct, uniqueId) == 280, "sample layout");
    static_assert (offsetof (SingleSampleStruct, sampleRate) == 288 && offsetof (SingleSampleStruct, loopLength) == 312, "sample layout");
    static_assert (offsetof (SingleSampleStruct, trigger) == 336 && offsetof (SingleSampleStruct, pan) == 360, "sample layout");

    // A sample's preload, or a voice's chunk buffer. Copying copies the four vectors whole.
    struct StereoSampleStruct
    {
        int32_t frameCount = 0;
        std::vector<float> channel1;
        std::vector<float> channel2;
        std::vector<float> loopStart1;
        std::vector<float> loopStart2;
        uint64_t uniqueNumber = 0;
    };

    // Numbers every preload and chunk buffer in the process, so a buffer can be recognised
    // across engines: several processors may share one process, hence atomic.
    inline std::atomic<uint64_t> UniqueSampleID { 0 };

    // Advances the counter by count and returns the first of the numbers taken.
    inline uint64_t TakeUniqueSampleIDs (uint64_t count = 1) noexcept
    {
        return UniqueSampleID.fetch_add (count) + 1;
    }
}
