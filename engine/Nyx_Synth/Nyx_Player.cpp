#include "Nyx_Player.h"

#include "ChunkReader.h"
#include "DataFileReader.h"
#include "NyxControllerLaws.h"
#include "NyxSustainPedal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{
    // A computed velocity as a MIDI velocity; a level that is not a number counts as silence.
    int clampVelocity (float x) noexcept
    {
        if (! (x > 0.0f))
            return 0;
        if (x >= 127.0f)
            return 127;
        return static_cast<int> (x);
    }

    Nyx::KeyZoneStruct makePedalZone() noexcept
    {
        Nyx::KeyZoneStruct z {};
        z.keyLow = 0;
        z.keyHigh = 127;
        z.velocityLow = 0;
        z.velocityHigh = 127;
        z.ampEnvMode = 2;
        z.ampAttack = 0.0f;
        z.ampHold = 10.0f;
        z.ampDecay = 10.0f;
        z.ampSustain = 0.0f;
        z.ampRelease = 0.05f;
        z.level = 0.5f;
        z.ampVelocityAmount = 1.0f;
        z.filterEnvMode = 3;
        z.filterType = 0;
        z.cutoff = 1.0f;
        z.pitchKeyTrack = 1.0f;
        z.pan = 0.5f;
        return z;
    }
}

Nyx_Player::Nyx_Player (StreamingThread streaming)
    : pedalZone (makePedalZone()),
      requestQueue (std::make_unique<Nyx::ChunkRequestQueue> (streamingWork)),
      preloadQueue (std::make_unique<Nyx::PreloadRequestQueue> (streamingWork))
{
    std::memcpy (data.header.magic, "Nyx", 4);
    data.header.sampleCount = 1;
    data.header.zoneCount = 1;

    std::memcpy (key, Nyx::PublishedDataFile::key, sizeof (key));
    streamSource.key = key;
    // Built now as well as by every Prepare, so that no path finds them missing.
    BuildModulators();
    ResetUserGlobals();
    roundRobinPosition.fill (-1);

    if (streaming == StreamingThread::run)
    {
        // The run flag is up before the thread exists, so destroying the engine at once
        // still finds a flag to lower and a thread that ends.
        streamingRun.store (true, std::memory_order_release);
        streamingPause.WorkerStarting();
        streamingThread = std::thread (&Nyx_Player::StreamingQueueFunctionThread, this);
    }

    preloadSeconds = 0.2f;
}

Nyx_Player::~Nyx_Player()
{
    streamingRun.store (false, std::memory_order_release);
    streamingPause.Stop();
    if (streamingThread.joinable())
        streamingThread.join();
    if (diskCacheThread.joinable())
        diskCacheThread.join();
    if (streamSource.fd >= 0)
        ::close (streamSource.fd);
}

void Nyx_Player::ResetUserGlobals() noexcept
{
    globals.ResetAdjustable();
    resonance->inputGain = Nyx::ResonanceInputGain (globals.resonanceAmount);
}

void Nyx_Player::BuildModulators()
{
    // Different seeds, so two sample-and-hold LFOs do not move together.
    lfo1 = std::make_unique<CLfoGen> (0x2545f4914f6cdd1dULL);
    lfo2 = std::make_unique<CLfoGen> (0x9e3779b97f4a7c15ULL);
    resonance = std::make_unique<NyxStringResonance> (rate);
}

void Nyx_Player::Prepare (float sampleRate)
{
    Nyx::ScopedStreamingPause pause (streamingPause);

    // 1.
    rate = sampleRate;
    controlPeriod = static_cast<int32_t> (rate / 500.0f);

    // 2. New LFOs (phase 0) and string resonance for this rate; no glide until a data file
    // or the portamento code sets its time.
    BuildModulators();
    modulation.ResetForRebuild();
    globals.portamentoCoefficient = 0.0f;

    // 3.
    ResetUserGlobals();
    loaded = false;
    reservedVoice = voiceCount - 1;

    // 4. Waiting requests point into the old voices' buffers: they go first. The new voices
    // take over the old ones' chunk storage.
    requestQueue->clear();
    std::vector<std::unique_ptr<Nyx_Voice>> old;
    old.swap (voices);
    voices.reserve (voiceCount);
    activeVoices = 0;
    const bool fileKnown = ! data.dataFilePath.empty();
    for (int32_t i = 0; i < voiceCount; ++i)
    {
        auto voice = std::make_unique<Nyx_Voice> (rate, requestQueue.get());
        voice->JoinActiveSet (&activeVoices, i);
        if (fileKnown)
            voice->loadingMode = dataLoadingMode;
        if (static_cast<size_t> (i) < old.size())
            voice->TakeChunkStorage (*old[static_cast<size_t> (i)]);
        voices.push_back (std::move (voice));
    }
    old.clear();
    SizeChunkBuffers();
    SetStreamSource (data.dataFilePath, data.scrambled());

    // 5.
    AllSoundsOff();

    // 6. A4 = 440 Hz: every voice's tuning is 1.0 from its construction, and the new
    // resonance computed its string frequencies from 440 Hz.
}

void Nyx_Player::LoadDataFile (const std::string& path)
{
    Nyx::ScopedStreamingPause pause (streamingPause);

    AllSoundsOff();
    for (auto& voice : voices)
        voice->loadingMode = loadingMode;
    ResetUserGlobals();
    loaded = false;

    const auto settings = CurrentLoadSettings();

    if (IsUnchangedSinceLoad (path, settings))
    {
        // Every rebuild loads the data file again, and a device start rebuilds right after
        // the processor's own first rebuild: the same file, untouched since it was read, read
        // the same way, gives the same set, so the set is put back as it was loaded instead.
        // Nothing in it depends on the engine's rate.
        RestoreLoadedSet();
    }
    else
    {
        SetStreamSource ({}, false);
        Nyx::DataSet staging;
        if (Nyx::ReadDataFile (path, settings, staging) != Nyx::LoadResult::loaded)
            return;

        InstallDataSet (std::move (staging));
        loadedWith = { true, settings.loadingMode, settings.identity, settings.preloadSeconds, {} };
        std::memcpy (loadedWith.key, key, sizeof (loadedWith.key));
    }

    ApplyHeader();
    SetStreamSource (data.dataFilePath, data.scrambled());

    // The engine owns the warming thread and waits for the one before, so none outlives it.
    if (warmDiskCache)
    {
        if (diskCacheThread.joinable())
            diskCacheThread.join();
        diskCacheThread = std::thread ([path = data.dataFilePath] { ForceDiskCache (path); });
    }

    loaded = true;
}

Nyx::LoadSettings Nyx_Player::CurrentLoadSettings() const noexcept
{
    Nyx::LoadSettings settings;
    settings.loadingMode = loadingMode;
    settings.identity = identity;
    settings.preloadSeconds = preloadSeconds;
    settings.key = key;
    return settings;
}

void Nyx_Player::InstallDataSet (Nyx::DataSet&& staging)
{
    for (auto& voice : voices)
        voice->Free();
    requestQueue->clear();

    data = std::move (staging);
    asLoaded = { data.header, data.zones, data.samples };
    SizeChunkBuffers();
    ResetCompletions();
}

bool Nyx_Player::IsUnchangedSinceLoad (const std::string& path, const Nyx::LoadSettings& settings) const noexcept
{
    return loadedWith.known && path == data.dataFilePath && settings.loadingMode == loadedWith.loadingMode
        && settings.identity == loadedWith.identity && settings.preloadSeconds == loadedWith.preloadSeconds
        && std::memcmp (settings.key, loadedWith.key, sizeof (loadedWith.key)) == 0
        && Nyx::DataFileStamp::OfPath (path).SameFileAs (data.stamp);
}

void Nyx_Player::RestoreLoadedSet()
{
    for (auto& voice : voices)
        voice->Free();
    requestQueue->clear();

    // Playing changes a few fields of the set (user parameters write the header and zones,
    // release samples lose their loop); the preloads are never written.
    data.header = asLoaded.header;
    data.zones = asLoaded.zones;
    data.samples = asLoaded.samples;

    SizeChunkBuffers();
    ResetCompletions();
}

void Nyx_Player::ResetCompletions()
{
    // Completions and their requests belong to the set they were made for.
    dataLoadingMode = loadingMode;
    preloadQueue->clear();
    completedSampleCount = loadingMode != streamingMode ? data.samples.size() : 0;
    completedSamples = completedSampleCount > 0 ? std::make_unique<Nyx::CompletedSample[]> (completedSampleCount) : nullptr;
}

void Nyx_Player::SizeChunkBuffers()
{
    // Only streamed samples play from chunks; each chunk is as long as the sample's preload.
    int32_t frames = 0;
    bool stereo = false;
    for (const auto& record : data.samples)
    {
        if (record.wholeInMemory != 0 || record.bufferIndex < 0
            || static_cast<size_t> (record.bufferIndex) >= data.preloadBuffers.size())
            continue;
        frames = std::max (frames, data.preloadBuffers[static_cast<size_t> (record.bufferIndex)].frameCount);
        stereo = stereo || record.channels == 2;
    }

    for (auto& voice : voices)
        voice->SizeChunkBuffers (frames, stereo);
}

void Nyx_Player::SetStreamSource (const std::string& path, bool scrambled)
{
    // One open per load: a rebuild of the same set keeps the descriptor, so its chunks come
    // from the file its preloads came from.
    if (path != streamSource.path || streamSource.fd < 0)
    {
        if (streamSource.fd >= 0)
            ::close (streamSource.fd);
        streamSource.fd = path.empty() ? -1 : ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
    }

    streamSource.path = path;
    streamSource.scrambled = scrambled;
    streamSource.key = key;

    // The file may have been replaced or damaged since its stretches were read. What a slot
    // still borrows stays valid until the borrow ends: a rebuild or a successful load has
    // ended every borrow by now (the chunk buffers were sized again), a failed load keeps
    // them until the next rebuild.
    chunkCache.Clear();
}

void Nyx_Player::ApplyHeader() noexcept
{
    const Nyx::HeaderStruct& h = data.header;
    lfo1->SetWaveform (h.lfo1Wave);
    lfo2->SetWaveform (h.lfo2Wave);
    resonance->SetOutputDelay (h.resonanceMode == 2);
    globals.portamentoCoefficient = Nyx::PortamentoCoefficient (h.portamentoTime);
    masterGain = std::pow (10.0f, h.masterLevelDb / 20.0f);
    globals.bendUpRange = Nyx::BendRange (h.bendUp);
    globals.bendDownRange = Nyx::BendRange (h.bendDown);
}

void Nyx_Player::AllSoundsOff() noexcept
{
    // 1. The voices fall silent; the render call frees them at their next sample.
    for (auto& voice : voices)
        voice->Silence();

    // 2.
    keyDown.fill (false);
    for (auto& list : voicesPerKey)
        list.clear();
    roundRobinPosition.fill (-1);

    // 3.
    resonance->ClearMemories();

    // 4.
    loaded = ! data.samples.empty();
}

bool Nyx_Player::AnyKeyDown() const noexcept
{
    return std::any_of (keyDown.begin(), keyDown.end(), [] (bool down) { return down; });
}

void Nyx_Player::NoteOn (int note, int velocity) noexcept
{
    if (note < 0 || note > 127)
        return;

    if (IsMonophonic())
    {
        monoNote = note;
        monoVelocity = velocity;
        // 1 / 0 has no use as a ratio of note numbers; note 0 keeps the ratio at 1.
        monoNoteInverse = note > 0 ? 1.0f / static_cast<float> (note) : 1.0f;

        if (data.header.voiceMode == 3 && AnyKeyDown())
        {
            for (auto& voice : voices)
                if (voice->note >= 0)
                    voice->Retune (note, velocity);
            return;
        }

        for (auto& voice : voices)
            if (voice->note >= 0)
                voice->Cut (0.005f);
    }

    keyDown[static_cast<size_t> (note)] = true;
    PlayVoice (note, velocity, 0);

    // The string of a key 21..90 loses its damper; other keys have none.
    if (ResonanceHeard())
        resonance->NoteOn (note);
}

void Nyx_Player::NoteOff (int note, int velocity) noexcept
{
    if (note < 0 || note > 127)
        return;

    if (IsMonophonic())
    {
        NoteOffMono (note);
        return;
    }

    const auto k = static_cast<size_t> (note);
    if (! pedalDown)
    {
        float loudest = 0.0f;
        for (auto& voice : voices)
        {
            if (voice->note != note)
                continue;
            voice->Release();
            loudest = std::max (loudest, voice->level);
        }

        if (keyDown[k])
        {
            float x = loudest * 250.0f;
            if (velocity > 0)
                x *= static_cast<float> (velocity) * (1.0f / 127.0f) * 0.4f + 0.8f;
            PlayVoice (note, clampVelocity (x), 1);
        }
    }

    keyDown[k] = false;

    // The string of a key 21..90 gets its damper back unless the pedal is down.
    if (ResonanceHeard())
        resonance->NoteOff (note);
}

void Nyx_Player::NoteOffMono (int note) noexcept
{
    keyDown[static_cast<size_t> (note)] = false;
    if (pedalDown || note != monoNote)
        return;

    // Back to the nearest held key below, else the nearest above.
    for (int k = note; k >= 0; --k)
    {
        if (keyDown[static_cast<size_t> (k)])
        {
            NoteOn (k, monoVelocity);
            return;
        }
    }
    for (int k = note + 1; k <= 127; ++k)
    {
        if (keyDown[static_cast<size_t> (k)])
        {
            NoteOn (k, monoVelocity);
            return;
        }
    }

    for (auto& voice : voices)
        if (voice->note == note)
            voice->Release();
}

int32_t Nyx_Player::FindCallZone (int note, int velocity, int trigger) const noexcept
{
    if (trigger == 2 || trigger == 3)
        return -2;
    if (trigger != 0 && trigger != 1)
        return -1;

    for (size_t z = 0; z < data.zones.size(); ++z)
    {
        const auto& zone = data.zones[z];
        if (zone.keyLow <= note && note <= zone.keyHigh && zone.velocityLow <= velocity && velocity <= zone.velocityHigh)
            return static_cast<int32_t> (z);
    }
    return -1;
}

void Nyx_Player::PlayVoice (int note, int velocity, int trigger) noexcept
{
    // The key a voice is filed under (the note, or a pedal sample's root key) indexes the
    // per-key lists, and a record's key range may reach past 0..127: a note outside it
    // plays nothing.
    if (note > 127 || (note < 0 && trigger <= 1))
        return;

    // 1.
    if (note >= 0)
        voicesPerKey[static_cast<size_t> (note)].clear();

    // 2. -2 is the built-in pedal zone, -1 none.
    const int32_t callZoneIndex = FindCallZone (note, velocity, trigger);
    const Nyx::KeyZoneStruct* callZone = callZoneIndex == -2 ? &pedalZone
                                       : callZoneIndex >= 0 ? &data.zones[static_cast<size_t> (callZoneIndex)]
                                                            : nullptr;

    // 3. - 5.
    const auto recordCount = static_cast<int64_t> (data.samples.size());
    if (recordCount > 0 && ! voices.empty())
    {
        int64_t n = 0;
        int32_t soundedGroup = 0; // g*
        const auto advance = [&]
        {
            ++n;
            auto& last = roundRobinPosition[static_cast<size_t> (soundedGroup)];
            if (n == recordCount && n >= last)
                last = -1; // the group starts again from its first record at the next call
        };

        for (auto& record : data.samples)
        {
            // 4.1, 4.2
            const int key = trigger <= 1 ? note : record.rootKey;
            if (record.trigger != trigger || key < record.keyLow || key > record.keyHigh
                || velocity < record.velocityLow || velocity > record.velocityHigh)
            {
                advance();
                continue;
            }

            // 4.3
            const Nyx::KeyZoneStruct* zone = callZone;
            if (record.zoneIndex > 0 && static_cast<size_t> (record.zoneIndex) < data.zones.size())
                zone = &data.zones[static_cast<size_t> (record.zoneIndex)];
            if (zone == nullptr || zone->isDisabled())
                continue;

            // 4.4 Round robin: one record per group and call, each in turn.
            const int32_t group = record.roundRobinGroup;
            if (group >= roundRobinGroups)
            {
                advance();
                continue;
            }
            if (group > 0)
            {
                if (group == soundedGroup)
                    continue;
                auto& position = roundRobinPosition[static_cast<size_t> (group)];
                if (n <= position)
                {
                    advance();
                    continue;
                }
                position = static_cast<int32_t> (n);
                soundedGroup = group;
            }

            // 4.5 Exclusive group: the others of the group stop, a repeat of this sound does not.
            if (record.exclusiveGroup > 0)
            {
                for (auto& voice : voices)
                    if (voice->note >= 0 && voice->exclusiveGroup == record.exclusiveGroup
                        && ! (voice->note == key && voice->trigger == trigger))
                        voice->Cut (0.05f);
            }

            // 4.6
            if (trigger == 0 && data.header.voiceMode == 1)
            {
                for (auto& voice : voices)
                    if (voice->note >= 0 && voice->note == key && voice->trigger == 0)
                        voice->Cut (0.05f);
            }

            // 4.7, 4.8 The record's preload (or, once completed, its whole sample), checked
            // against what the voice will read.
            const auto b = static_cast<size_t> (record.bufferIndex);
            if (record.bufferIndex >= 0 && b < data.preloadBuffers.size())
            {
                const Nyx::StereoSampleStruct* source = &data.preloadBuffers[b];
                const Nyx::CompletedSample* completion = nullptr;
                const auto recordIndex = static_cast<size_t> (&record - data.samples.data());
                if (recordIndex < completedSampleCount)
                {
                    completion = &completedSamples[recordIndex];
                    if (const Nyx::StereoSampleStruct* whole = completion->Whole())
                        source = whole;
                }

                if (voices.front()->CanPlay (record, *source))
                {
                    if (completion != nullptr && record.wholeInMemory == 0)
                        RequestCompletion (record, recordIndex);
                    const int32_t v = ChooseVoice (key);
                    if (v >= 0 && voices[static_cast<size_t> (v)]->Start (record, *zone, *source, key, velocity, CurrentBend(), completion)
                        && trigger == 0)
                        voicesPerKey[static_cast<size_t> (key)].push_back (v);
                }
            }

            // 4.9
            advance();
        }
    }

    // 6. The next rendered sample runs the control tick.
    controlCounter = controlPeriod;
}

int32_t Nyx_Player::ChooseVoice (int key) noexcept
{
    const auto count = static_cast<int32_t> (voices.size());

    // 1. A free voice, keeping the reserve.
    for (int32_t i = 0; i < count; ++i)
        if (i != reservedVoice && voices[static_cast<size_t> (i)]->note < 0)
            return i;

    // 2. All busy: the reserve takes the sample, and the quietest other voice (not of this
    // key) is faded out now to be the next reserve.
    const int32_t stolen = reservedVoice;
    if (stolen < 0 || stolen >= count)
        return -1;

    const auto& sameKey = voicesPerKey[static_cast<size_t> (key)];
    int32_t quietest = -1;
    float quietestLevel = 1.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        if (i == stolen || sameKey.contains (i))
            continue;
        const float l = voices[static_cast<size_t> (i)]->level;
        if (l < quietestLevel)
        {
            quietest = i;
            quietestLevel = l;
        }
    }

    if (quietest >= 0)
    {
        reservedVoice = quietest;
        voices[static_cast<size_t> (quietest)]->Cut (0.005f);
    }
    return stolen;
}

void Nyx_Player::ProcessSample (float& outLeft, float& outRight) noexcept
{
    if (userParameterInbox.HasPending())
        ApplyPendingUserParameters();

    // 1.
    if (! loaded)
    {
        outLeft = 0.0f;
        outRight = 0.0f;
        return;
    }

    // 2.
    if (++controlCounter >= controlPeriod)
    {
        controlCounter = 0;
        ControlTick();
    }

    // 3.
    float sumLeft = 0.0f, sumRight = 0.0f;
    for (uint64_t pending = activeVoices; pending != 0; pending &= pending - 1)
    {
        const int i = __builtin_ctzll (pending);
        Nyx_Voice& voice = *voices[static_cast<size_t> (i)];
        if (voice.note >= 0)
            voice.ProcessSample (sumLeft, sumRight);
        if (voice.note < 0)
            activeVoices &= ~(uint64_t { 1 } << i);
    }

    // 4. Soft clip.
    const auto softClip = [] (float sum)
    {
        const float c = std::clamp (0.55f * sum, -1.0f, 1.0f);
        return 1.5f * c - 0.5f * c * c * c;
    };
    float left = softClip (sumLeft);
    float right = softClip (sumRight);

    // 5.
    if (ResonanceHeard())
        resonance->Process (left, right);

    // 6.
    outLeft = left * masterGain;
    outRight = right * masterGain;
}

void Nyx_Player::ControlTick() noexcept
{
    const Nyx::ControlFrame frame = Nyx::ModulationTick (modulation, *lfo1, *lfo2, data.header, globals, monoNote);
    for (uint64_t pending = activeVoices; pending != 0; pending &= pending - 1)
    {
        Nyx_Voice& voice = *voices[static_cast<size_t> (__builtin_ctzll (pending))];
        if (voice.note >= 0)
            voice.ControlStep (frame);
    }
}

void Nyx_Player::ApplyPendingUserParameters() noexcept
{
    const Nyx::UserParameterTarget target { data.header, data.zones, globals, resonance->inputGain };
    userParameterInbox.ApplyPending (target);
}

void Nyx_Player::setUserParameter (int slot, float value, bool) noexcept
{
    userParameterInbox.Post (slot, value);
}

void Nyx_Player::HandleMidiMessage (int status, int data1, int data2) noexcept
{
    if (! IsPlayable())
        return;

    // A change posted before this message counts for it (controller amounts, bend ranges,
    // the zone fields a note starts with).
    if (userParameterInbox.HasPending())
        ApplyPendingUserParameters();

    switch (status & 0xF0)
    {
        case 0x80:
            NoteOff (data1, data2);
            break;
        case 0x90:
            if (data2 == 0)
                NoteOff (data1, 0);
            else
                NoteOn (data1, data2);
            break;
        case 0xB0:
            if (data1 == 64)
                SetSustainPedal (data2);
            else if (data1 == 11)
                SetExpression (data2);
            else if (data1 == 1)
                SetModulationWheel (data2);
            break;
        case 0xD0:
            SetChannelPressure (data1);
            break;
        case 0xE0:
            SetPitchBend (data1, data2);
            break;
        default: // polyphonic aftertouch, program change, system messages
            break;
    }
}

void Nyx_Player::SetModulationWheel (int value) noexcept
{
    modulation.modWheel = Nyx::ControllerSource (value, data.header.modWheelAmount);
}

void Nyx_Player::SetExpression (int value) noexcept
{
    modulation.expression = Nyx::ControllerSource (value, data.header.expressionAmount);
}

void Nyx_Player::SetChannelPressure (int value) noexcept
{
    // Smoothed at the control tick.
    modulation.pressure = Nyx::ControllerSource (value, data.header.pressureAmount);
}

void Nyx_Player::SetPitchBend (int data1, int data2) noexcept
{
    modulation.bend = Nyx::PitchBend (data1, data2);

    // Free voices too: a voice keeps the offset until it is started again, when it takes the
    // current one.
    const double offset = Nyx::BendOffset (modulation.bend, globals.bendUpRange, globals.bendDownRange);
    for (auto& voice : voices)
        voice->bendOffset = offset;
}

void Nyx_Player::SetSustainPedal (int value) noexcept
{
    const Nyx::SustainPedalPlan plan = Nyx::PlanSustainPedal (data.header, pedalDown, value, globals.pedalVelocity);
    if (! plan.changed)
        return;
    pedalDown = plan.down;

    if (plan.moveDampers)
        resonance->SetPedal (plan.down);

    const auto keyIsDown = [this] (int32_t note) { return note >= 0 && note < 128 && keyDown[static_cast<size_t> (note)]; };

    if (plan.recatchUnheld)
    {
        // A voice whose envelope has already ended is only waiting to be freed at its next
        // sample; sent back to decay it would sound again at its sustain level.
        for (auto& voice : voices)
            if (voice->note >= 0 && ! keyIsDown (voice->note) && voice->ampEnv.stage != CAHDSRenv::idle)
                voice->Recatch();
    }

    if (plan.releaseUnheldMono)
    {
        for (auto& voice : voices)
            if (voice->note >= 0 && ! keyIsDown (voice->note))
                voice->Release();
    }

    if (plan.releaseUnheldPoly)
        LiftPedalPolyphonic();

    if (plan.pedalSampleTrigger != 0)
        PlayVoice (-1, plan.pedalSampleVelocity, plan.pedalSampleTrigger);
}

void Nyx_Player::LiftPedalPolyphonic() noexcept
{
    const auto count = static_cast<int32_t> (voices.size());
    std::array<bool, voiceCount> unowned {};
    for (int32_t v = 0; v < count && v < voiceCount; ++v)
        unowned[static_cast<size_t> (v)] = true;

    for (int key = 0; key < 128; ++key)
    {
        auto& list = voicesPerKey[static_cast<size_t> (key)];
        if (keyDown[static_cast<size_t> (key)])
        {
            for (int32_t i = 0; i < list.size(); ++i)
                if (list[i] >= 0 && list[i] < voiceCount)
                    unowned[static_cast<size_t> (list[i])] = false;
            continue;
        }

        if (! list.empty())
        {
            const int32_t last = list.back();
            if (last >= 0 && last < count)
            {
                const float level = voices[static_cast<size_t> (last)]->level;
                PlayVoice (key, Nyx::PedalReleaseVelocity (level), 1);
            }
        }
        list.clear();
    }

    for (int32_t v = 0; v < count && v < voiceCount; ++v)
    {
        Nyx_Voice& voice = *voices[static_cast<size_t> (v)];
        if (unowned[static_cast<size_t> (v)] && voice.trigger == 0)
            voice.Release();
    }
}

void Nyx_Player::ReleaseForStop() noexcept
{
    // The pedal-up step with the pedal forced up, whatever the header's modes: no release or
    // pedal samples, only the dampers.
    pedalDown = false;
    resonance->SetPedal (false);

    for (int note = 0; note < 128; ++note)
        NoteOff (note, 0);
}

void Nyx_Player::StreamingQueueFunctionThread()
{
    // The request queue is new and empty when the thread starts, and a rebuild drops what waits
    // in it. Emptying it here as well would drop the requests the audio thread queued after the
    // first load whenever this thread gets going only later: those voices would never get
    // their next chunk.
    while (streamingRun.load (std::memory_order_acquire))
    {
        streamingPause.Checkpoint();
        if (! streamingRun.load (std::memory_order_acquire))
            break;

        if (! ServeNextRequest() && ! ServeNextCompletion())
            streamingPause.Idle();
    }

    streamingPause.WorkerStopped();
}

bool Nyx_Player::ServeNextRequest() noexcept
{
    Nyx::ChunkRequest request;
    if (! requestQueue->pop (request))
        return false;
    Nyx::ServeChunkRequest (request, streamSource, &chunkCache);
    return true;
}

int Nyx_Player::ServePendingRequests() noexcept
{
    if (streamingThread.joinable())
        return 0;

    int served = 0;
    while (ServeNextRequest() || ServeNextCompletion())
        ++served;
    return served;
}

void Nyx_Player::RequestCompletion (Nyx::SingleSampleStruct& record, size_t recordIndex) noexcept
{
    // Marked at once so only the first start asks; a full queue leaves it for a later start.
    record.wholeInMemory = 1;
    if (! preloadQueue->push (static_cast<int32_t> (recordIndex)))
        record.wholeInMemory = 0;
}

bool Nyx_Player::ServeNextCompletion() noexcept
{
    int32_t index = -1;
    if (! preloadQueue->pop (index))
        return false;

    const auto i = static_cast<size_t> (index);
    if (index < 0 || i >= completedSampleCount || i >= data.samples.size())
        return true;
    const Nyx::SingleSampleStruct& record = data.samples[i];
    const auto b = static_cast<size_t> (record.bufferIndex);
    Nyx::CompletedSample& completion = completedSamples[i];
    if (b < data.preloadBuffers.size() && completion.Whole() == nullptr)
    {
        // Allocation and file reads, on the streaming thread; a failure to allocate leaves
        // the sample as it was preloaded.
        try
        {
            Nyx::ContinuePreloading (record, data.preloadBuffers[b], streamSource, completion);
        }
        catch (const std::exception&)
        {
        }
    }
    return true;
}

size_t Nyx_Player::ForceDiskCache (const std::string& path)
{
    std::FILE* f = path.empty() ? nullptr : std::fopen (path.c_str(), "rb");
    if (f == nullptr)
        return 0;

    // One block: the loop goes on only while the position before a read is at most 1.
    std::vector<char> scratch (65536);
    size_t total = 0;
    while (ftello (f) <= 1)
    {
        const size_t got = std::fread (scratch.data(), 1, scratch.size(), f);
        total += got;
        if (got == 0)
            break;
    }
    std::fclose (f);
    return total;
}
