/*
 * Builds the complete cymbal data-file content in memory. MakeHeader, MakeZones and MakeRecords
 * fill in the header, the zones and one record per take, and BuildCymbalSet then synthesises each
 * take's audio into its record. Records and synthesis jobs come from the same instrument, layer
 * and take loop over instruments, so the n-th job writes into the n-th record, and both loops must
 * keep that order. Synthesis runs on a small thread pool that takes jobs from a shared atomic
 * counter, and the layout step runs only after every take is filled.
 */
#include "CymbalSetBuilder.h"

#include "CymbalSynth.h"

#include "PublishedDataFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace cymbals
{
    Nyx::HeaderStruct MakeHeader()
    {
        Nyx::HeaderStruct h {};
        std::memcpy (h.magic, "Nyx", 3);
        h.scrambled = 1;
        h.identity = Nyx::PublishedDataFile::identity;
        h.resonanceMode = 0;    // cymbals: no string resonance, no pedal re-catch
        h.masterLevelDb = 0.0f;
        h.voiceMode = 0;        // polyphonic
        h.sustainGate = 1;      // the sustain pedal does not hold cymbals
        h.portamentoTime = 0.0f;
        h.bendUp = 2;
        h.bendDown = 2;
        h.modWheelAmount = 1.0f;
        h.expressionAmount = 1.0f;
        h.pressureAmount = 1.0f;
        h.lfo1Rate = 1.0f;
        h.lfo2Rate = 1.0f;

        // The instrument's cymbal parameters: level and tune of the hi-hats, crashes and ride.
        // Tune moves the zone's coarse tuning over 0..1 semitone; the records are tuned half
        // a semitone down, so the parameter's default 0.5 plays them at their own pitch.
        const struct { int32_t zone; const char (&code)[5]; } slots[] = {
            { hiHatZone, "uzal" }, { hiHatZone, "uzct" }, { crashZone, "uzal" },
            { crashZone, "uzct" }, { rideZone, "uzal" }, { rideZone, "uzct" },
        };
        // Seven user slots are filled from six entries: slots 0 to 5 get their zone and code, and
        // slot 6 gets zone -1 and code 0.
        for (size_t k = 0; k < 7; ++k)
        {
            h.userSlots[k].zoneIndex = k < 6 ? slots[k].zone : -1;
            h.userSlots[k].code = k < 6 ? FourCharCode (slots[k].code) : 0;
        }
        return h;
    }

    std::vector<Nyx::KeyZoneStruct> MakeZones()
    {
        struct ZonePlan { int32_t keyLow, keyHigh; float release; };
        const ZonePlan plans[zoneCount] = {
            { 42, 46, 6.0f },  // hi-hats
            { 51, 53, 12.0f }, // ride and bell
            { 49, 57, 12.0f }, // crashes and splashes
            { 56, 56, 3.0f },  // cowbell
        };

        std::vector<Nyx::KeyZoneStruct> zones;
        for (const auto& p : plans)
        {
            Nyx::KeyZoneStruct z {};
            z.keyLow = p.keyLow;
            z.keyHigh = p.keyHigh;
            z.velocityLow = 0;
            z.velocityHigh = 127;
            // Pads send their note-off at once: a long release lets the takes ring, while a
            // choke (exclusive group) still fades out smoothly.
            z.ampEnvMode = 0;
            z.ampSustain = 1.0f;
            z.ampRelease = p.release;
            z.level = 0.5f;  // the level parameter's default
            z.ampVelocityAmount = 0.4f;
            z.filterEnvMode = 3;
            z.filterSustain = 1.0f;
            z.filterType = 0;
            z.cutoff = 1.0f;
            z.coarseTune = 0.5f; // the tune parameter's default
            z.pitchKeyTrack = 1.0f;
            z.pan = 0.5f;
            zones.push_back (z);
        }
        return zones;
    }

    int32_t LayerVelocityLow (int32_t layer, int32_t layers) noexcept
    {
        // Integer division splits the 128 velocities into near-equal bands. With 3 layers the lows
        // are 0, 42 and 85.
        return layer * 128 / layers;
    }

    int32_t LayerVelocityHigh (int32_t layer, int32_t layers) noexcept
    {
        // Each high is one below the next layer's low, so the bands neither overlap nor leave gaps
        // and the last ends at 127. With 3 layers the highs are 41, 84 and 127.
        return (layer + 1) * 128 / layers - 1;
    }

    std::vector<Nyx::SampleSource> MakeRecords()
    {
        std::vector<Nyx::SampleSource> records;
        // Counts layers across all instruments, so each layer gets its own group number, starting
        // at 1.
        int32_t roundRobinGroup = 0;

        for (const auto& instrument : instruments)
        {
            for (int32_t layer = 0; layer < instrument.velocityLayers; ++layer)
            {
                ++roundRobinGroup; // the takes of one layer take turns
                for (int32_t take = 0; take < instrument.roundRobins; ++take)
                {
                    Nyx::SampleSource s;
                    Nyx::SingleSampleStruct& r = s.record;
                    r.sampleRate = static_cast<float> (sampleRate);
                    r.bits = 32;
                    r.channels = channels;
                    r.frames = instrument.frames;
                    r.rootKey = instrument.note;
                    r.keyLow = instrument.note;
                    r.keyHigh = instrument.note;
                    r.velocityLow = LayerVelocityLow (layer, instrument.velocityLayers);
                    r.velocityHigh = LayerVelocityHigh (layer, instrument.velocityLayers);
                    r.trigger = 0;
                    r.exclusiveGroup = instrument.exclusiveGroup;
                    r.zoneIndex = instrument.zone;
                    // A layer with a single take gets group 0; otherwise all takes of the layer
                    // share that layer's number.
                    r.roundRobinGroup = instrument.roundRobins > 1 ? roundRobinGroup : 0;
                    r.tune = -0.5f;
                    r.gainDb = 0.0f;
                    r.pan = 0.5f;
                    records.push_back (std::move (s));
                }
            }
        }
        return records;
    }

    Nyx::DataFileContent BuildCymbalSet (unsigned threads)
    {
        Nyx::DataFileContent content;
        content.header = MakeHeader();
        content.zones = MakeZones();
        content.samples = MakeRecords();

        struct Job { const Instrument* instrument; int32_t layer, take; Nyx::SampleSource* target; };
        std::vector<Job> jobs;
        size_t next = 0;
        for (const auto& instrument : instruments)
            for (int32_t layer = 0; layer < instrument.velocityLayers; ++layer)
                for (int32_t take = 0; take < instrument.roundRobins; ++take)
                    jobs.push_back ({ &instrument, layer, take, &content.samples[next++] });

        // Longest takes first, so the threads finish together.
        std::stable_sort (jobs.begin(), jobs.end(),
                          [] (const Job& a, const Job& b) { return a.instrument->frames > b.instrument->frames; });

        std::atomic<size_t> nextJob { 0 };
        auto work = [&jobs, &nextJob]
        {
            // Each atomic increment hands one job index to exactly one thread, and an index past
            // the end stops that worker. So every job runs once, whatever the thread count.
            for (size_t j = nextJob++; j < jobs.size(); j = nextJob++)
            {
                Job& job = jobs[j];
                const auto frames = static_cast<size_t> (job.instrument->frames);
                // The record's buffers are sized to the instrument's frame count before
                // SynthesiseTake writes that many samples. Each job touches only its own record,
                // so the workers share no buffers.
                job.target->channel1.resize (frames);
                job.target->channel2.resize (frames);
                SynthesiseTake (*job.instrument, job.layer, job.take, job.instrument->frames,
                                job.target->channel1.data(), job.target->channel2.data());
            }
        };

        std::vector<std::thread> pool;
        // The calling thread also runs work, so threads counts it. With threads 4, three pool
        // threads start; with 0 or 1, none start.
        for (unsigned t = 1; t < std::max (1u, threads); ++t)
            pool.emplace_back (work);
        work();
        for (auto& t : pool)
            t.join();

        // Runs only after every worker has joined, so it sees every synthesised take.
        Nyx::DataFileWriter::Layout (content);
        return content;
    }
}
