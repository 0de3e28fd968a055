/*
 * Accepts compares the file's current stamp with the stamp Remember stored and reuses the stored
 * answer when they match. Otherwise it reads the file once and stores that result under the new
 * stamp.
 */
#include "DataFileVerdict.h"

#include "DataFileReader.h"
#include "Nyx_Player.h"

bool DataFileVerdict::EngineAccepts (const juce::String& path, const Nyx_Player& engine)
{
    // Discarded on return; only the load result is used.
    Nyx::DataSet scratch;
    return Nyx::ReadDataFile (path.toStdString(), engine.CurrentLoadSettings(), scratch) == Nyx::LoadResult::loaded;
}

void DataFileVerdict::Remember (const Nyx::DataFileStamp& stampBeforeLoad, bool wasAccepted)
{
    const std::lock_guard<std::mutex> guard (lock);
    stamp = stampBeforeLoad;
    accepted = wasAccepted;
}

bool DataFileVerdict::Accepts (const juce::String& path, const Nyx_Player& engine)
{
    const auto now = Nyx::DataFileStamp::OfPath (path.toStdString());
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (stamp.SameFileAs (now))
            return accepted;
    }

    // Read outside the lock: a rebuild may remember its own load meanwhile.
    const bool result = EngineAccepts (path, engine);
    // The stamp was taken before the read, so a change made during the read shows up as a mismatch
    // on the next call.
    Remember (now, result);
    return result;
}
