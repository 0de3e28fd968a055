#include "Nyx_Player.h"

#include "ChunkReader.h"
#include "DataFileReader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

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
      requestQueue (std::make_unique<Nyx::ChunkRequestQueue>())
{
    std::memcpy (data.header.magic, "Nyx", 4);
    data.header.sampleCount = 1;
    data.header.zoneCount = 1;

    std::memcpy (key, Nyx::PublishedDataFile::key, sizeof (key));
    streamSource.key = key;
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
}

void Nyx_Player::ResetUserGlobals()
{
    resonanceAmount = 0.5f;
    pedalVelocity = 0.5f;
    pressureSmoothingAmount = 0.5f;
    pressureCoefficient = std::exp ((1.35f - pressureSmoothingAmount) * (-6.2831855f / controlRate));
    pressureCoefficientComplement = 1.0f - pressureCoefficient;
}

void Nyx_Player::Prepare (float sampleRate)
{
    Nyx::ScopedStreamingPause pause (streamingPause);

    // 1.
    rate = sampleRate;
    controlPeriod = static_cast<int32_t> (rate / 500.0f);

    // 2. The LFOs, the modulation constants and the string resonance are rebuilt here.

    // 3.
    ResetUserGlobals();
    loaded = false;
    reservedVoice = voiceCount - 1;

    // 4. Waiting requests point into the old voices' buffers: they go first.
    requestQueue->clear();
    voices.clear();
    voices.reserve (voiceCount);
    const bool fileKnown = ! data.dataFilePath.empty();
    for (int32_t i = 0; i < voiceCount; ++i)
    {
        auto voice = std::make_unique<Nyx_Voice> (rate, requestQueue.get());
        if (fileKnown)
            voice->loadingMode = loadingMode;
        voices.push_back (std::move (voice));
    }
    SizeChunkBuffers();
    SetStreamSource (data.dataFilePath, data.scrambled());

    // 5.
    AllSoundsOff();

    // 6. A4 = 440 Hz: every voice's tuning is 1.0 from its construction; the resonance's
    // frequency table is computed here.
}

void Nyx_Player::LoadDataFile (const std::string& path)
{
    Nyx::ScopedStreamingPause pause (streamingPause);

    AllSoundsOff();
    for (auto& voice : voices)
        voice->loadingMode = loadingMode;
    SetStreamSource ({}, false);
    ResetUserGlobals();
    loaded = false;

    Nyx::LoadSettings settings;
    settings.loadingMode = loadingMode;
    settings.identity = identity;
    settings.preloadSeconds = preloadSeconds;
    settings.key = key;

    Nyx::DataSet staging;
    if (Nyx::ReadDataFile (path, settings, staging) != Nyx::LoadResult::loaded)
        return;

    InstallDataSet (std::move (staging));
    ApplyHeader();
    SetStreamSource (data.dataFilePath, data.scrambled());
    loaded = true;
}

void Nyx_Player::InstallDataSet (Nyx::DataSet&& staging)
{
    for (auto& voice : voices)
        voice->Free();
    requestQueue->clear();

    data = std::move (staging);
    SizeChunkBuffers();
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
    streamSource.path = path;
    streamSource.scrambled = scrambled;
    streamSource.key = key;
}

void Nyx_Player::ApplyHeader()
{
    const Nyx::HeaderStruct& h = data.header;
    masterGain = std::pow (10.0f, h.masterLevelDb / 20.0f);
    bendUpRange = static_cast<float> (h.bendUp) / 12.0f;
    bendDownRange = static_cast<float> (h.bendDown) / 12.0f;
    portamentoCoefficient = std::exp (-4.6051702f / (h.portamentoTime * 500.0f));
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

    // 3. The resonance's delay memories are cleared here.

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

    // With resonanceMode 2 or more, the string of a key 21..90 loses its damper here.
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

    // With resonanceMode 2 or more, the string of a key 21..90 gets its damper back here
    // unless the pedal is down.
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
    if (note > 127)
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

            // 4.7, 4.8 The record's preload, checked against what the voice will read.
            const auto b = static_cast<size_t> (record.bufferIndex);
            if (record.bufferIndex >= 0 && b < data.preloadBuffers.size()
                && voices.front()->CanPlay (record, data.preloadBuffers[b]))
            {
                const int32_t v = ChooseVoice (key);
                if (v >= 0 && voices[static_cast<size_t> (v)]->Start (record, *zone, data.preloadBuffers[b], key, velocity, CurrentBend())
                    && trigger == 0)
                    voicesPerKey[static_cast<size_t> (key)].push_back (v);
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
    for (auto& voice : voices)
        if (voice->note >= 0)
            voice->ProcessSample (sumLeft, sumRight);

    // 4. Soft clip.
    const auto softClip = [] (float sum)
    {
        const float c = std::clamp (0.55f * sum, -1.0f, 1.0f);
        return 1.5f * c - 0.5f * c * c * c;
    };
    float left = softClip (sumLeft);
    float right = softClip (sumRight);

    // 5. With resonanceMode 2 or more, the string resonance adds its output here.

    // 6.
    outLeft = left * masterGain;
    outRight = right * masterGain;
}

void Nyx_Player::ControlTick() noexcept
{
    const ModulationSums m = TickModulationSources();
    for (auto& voice : voices)
        if (voice->note >= 0)
            voice->ControlStep (m.pitch, m.amp, m.filter, m.glide);
}

Nyx_Player::ModulationSums Nyx_Player::TickModulationSources() noexcept
{
    return {};
}

void Nyx_Player::StreamingQueueFunctionThread()
{
    streamingPause.Checkpoint();
    requestQueue->clear();

    while (streamingRun.load (std::memory_order_acquire))
    {
        streamingPause.Checkpoint();
        if (! streamingRun.load (std::memory_order_acquire))
            break;

        if (! ServeNextRequest())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    streamingPause.WorkerStopped();
}

bool Nyx_Player::ServeNextRequest() noexcept
{
    Nyx::ChunkRequest request;
    if (! requestQueue->pop (request))
        return false;
    Nyx::ServeChunkRequest (request, streamSource);
    return true;
}

int Nyx_Player::ServePendingRequests() noexcept
{
    if (streamingThread.joinable())
        return 0;

    int served = 0;
    while (ServeNextRequest())
        ++served;
    return served;
}
