#pragma once

#include "DataFileStamp.h"

#include <juce_core/juce_core.h>

#include <mutex>

class Nyx_Player;

// Whether the sample engine accepts the data file, remembered for the file as it was then.
//
// The size alone says little: a file of the published size may hold anything. What counts is
// whether the engine's own reader takes the file (its header, tables and every sample's
// preload). Every rebuild loads the file anyway, so its result is remembered here, with the
// file's stamp taken before the load; asked again about the same unchanged file, the answer
// comes from memory instead of a second read. A file changed since (or never loaded) is read
// once, as a load would read it, and that answer is remembered in turn.
//
// Any thread but the audio thread; the answer is guarded by a lock.
class DataFileVerdict
{
public:
    // Reads the file at path as the engine's load does, with the engine's load settings, and
    // says whether the load would succeed. Nothing read is kept.
    static bool EngineAccepts (const juce::String& path, const Nyx_Player& engine);

    // What a load found about the file whose stamp was taken just before it.
    void Remember (const Nyx::DataFileStamp& stampBeforeLoad, bool accepted);

    // Whether the engine accepts the file at path now.
    bool Accepts (const juce::String& path, const Nyx_Player& engine);

private:
    std::mutex lock;
    Nyx::DataFileStamp stamp;
    bool accepted = false;
};
