// Fuzzes the cymbal data file loader. The file arrives by download and is checked only by its
// size before the engine reads it, so every byte of it is outside input. Each input is loaded as
// a whole data file, in the product's streaming mode and in the dormant modes that keep more in
// memory, into one engine held for the run (as a rebuild loads into the engine it has); the
// loaded set is checked for what the voices rely on without checking again.
#include "FuzzSupport.h"

#include "Nyx_Player.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{
    std::string inputPath;
    std::unique_ptr<Nyx_Player> player;

    void checkLoadedSet (const Nyx_Player& engine)
    {
        const Nyx::DataSet& set = engine.data;
        FUZZ_CHECK (set.zones.size() == static_cast<size_t> (set.header.zoneCount));
        FUZZ_CHECK (set.samples.size() == set.preloadBuffers.size());

        for (size_t i = 0; i < set.samples.size(); ++i)
        {
            const Nyx::SingleSampleStruct& s = set.samples[i];
            const Nyx::StereoSampleStruct& b = set.preloadBuffers[i];

            FUZZ_CHECK (s.bufferIndex == static_cast<int32_t> (i));
            FUZZ_CHECK (s.uniqueId == b.uniqueNumber);
            FUZZ_CHECK (s.channels == 1 || s.channels == 2);
            FUZZ_CHECK (b.frameCount >= 0 && b.frameCount <= s.frames);
            FUZZ_CHECK ((s.wholeInMemory != 0) == (b.frameCount == s.frames));
            // A pedal sample's voice is filed under its root key.
            FUZZ_CHECK (s.rootKey >= 0 && s.rootKey <= 127);
            // A loop jump never lands before the first frame; the loop-start preload begins
            // inside the sample. (The loop end may lie past the last frame.)
            FUZZ_CHECK (s.loopLength <= 0 || (s.loopLength <= s.loopEnd && s.loopStart >= 0 && s.loopStart < s.frames));

            // Interpolation reads one frame past the preload.
            const size_t needed = static_cast<size_t> (b.frameCount) + 1;
            FUZZ_CHECK (b.channel1.size() >= needed);
            FUZZ_CHECK (s.channels == 1 || b.channel2.size() >= needed);
            FUZZ_CHECK (b.loopStart1.empty() || b.loopStart1.size() == static_cast<size_t> (b.frameCount));
            FUZZ_CHECK (s.channels == 1 || b.loopStart2.size() == b.loopStart1.size());
        }
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    inputPath = fuzzsupport::makeScratchFolder ("tamber-fuzz-datafile") + "/Cymbals.bin";
    player = std::make_unique<Nyx_Player> (Nyx_Player::StreamingThread::servedByCaller);
    player->Prepare (44100.0f);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzsupport::writeFile (inputPath, data, size);
    Nyx_Player& engine = *player;

    for (int32_t mode : { 0, 1, Nyx_Player::streamingMode })
    {
        engine.loadingMode = mode;
        engine.LoadDataFile (inputPath);
        if (engine.loaded)
            checkLoadedSet (engine);
    }

    return 0;
}
