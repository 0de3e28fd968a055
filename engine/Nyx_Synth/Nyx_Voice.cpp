#include "Nyx_Voice.h"

#include "ExpBySquaring.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace
{
    constexpr float maxTuneSemitones = 120.0f;

    void resetEnvelope (CAHDSRenv& env) noexcept
    {
        env.stage = CAHDSRenv::idle;
        env.value = 0.0f;
        env.scale = 0.0f;
        env.holdCounter = 0.0f;
    }

    void startEnvelope (CAHDSRenv& env, float scale) noexcept
    {
        env.scale = scale;
        env.stage = CAHDSRenv::attackStage;
        env.value = 0.0f;
        env.holdCounter = 0.0f;
    }

    // Equal bit patterns: -0 and +0 differ, a NaN equals itself.
    template <typename T>
    bool SameBits (const T& a, const T& b) noexcept
    {
        static_assert (sizeof (T) == 4 || sizeof (T) == 8);
        using Bits = std::conditional_t<sizeof (T) == 4, uint32_t, uint64_t>;
        Bits x, y;
        std::memcpy (&x, &a, sizeof x);
        std::memcpy (&y, &b, sizeof y);
        return x == y;
    }

    bool holds (const std::vector<float>& v, int64_t floats) noexcept
    {
        return floats >= 0 && static_cast<uint64_t> (v.size()) >= static_cast<uint64_t> (floats);
    }

    // count zeros: the storage kept when it has the size, zeroed in one sweep.
    void zeroFloats (std::vector<float>& v, size_t count)
    {
        if (v.size() != count)
        {
            v.clear();
            v.resize (count);
        }
        else if (count > 0)
        {
            std::memset (v.data(), 0, count * sizeof (float));
        }
    }

    // A slot's channel comes to hold the first count floats of from (no more than either
    // holds), as a copy would, without copying them.
    void borrowFloats (Nyx::ChunkSlot& slot, int channel, const std::vector<float>& from, size_t count) noexcept
    {
        const std::vector<float>& to = channel == 0 ? slot.buffer.channel1 : slot.buffer.channel2;
        const size_t n = std::min ({ count, to.size(), from.size() });
        if (n > 0)
            slot.Borrow (channel, from.data(), n);
    }
}

Nyx_Voice::Nyx_Voice (float sampleRate, Nyx::ChunkRequestQueue* requestQueue)
    : queue (requestQueue),
      rate (sampleRate),
      filter (sampleRate),
      ampEnv (sampleRate),
      filterEnv (sampleRate)
{
    // The two chunk buffers of a voice are numbered from the process-wide counter.
    const uint64_t first = Nyx::TakeUniqueSampleIDs (2);
    chunks[0].buffer.uniqueNumber = first;
    chunks[1].buffer.uniqueNumber = first + 1;
}

void Nyx_Voice::TakeChunkStorage (Nyx_Voice& from) noexcept
{
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        chunks[i].buffer.channel1 = std::move (from.chunks[i].buffer.channel1);
        chunks[i].buffer.channel2 = std::move (from.chunks[i].buffer.channel2);
        // The voice being replaced is about to go: what it borrows from the chunk cache is
        // given back now, or those entries would stay pinned for good.
        from.chunks[i].Forget (0);
        from.chunks[i].Forget (1);
    }
    // Zeros still when the old voice never streamed into them; SizeChunkBuffers sees to it
    // otherwise.
    chunksUntouched = from.chunksUntouched;
}

void Nyx_Voice::SizeChunkBuffers (int32_t frames, bool stereo)
{
    const size_t floats = static_cast<size_t> (std::max (frames, 0)) + 1;
    const size_t floats2 = stereo ? floats : 0;

    // Buffers of the right size that nothing has written since they were zeroed are zeros
    // already: a rebuild that keeps its data set, or a load right after a rebuild, need not
    // zero several megabytes again.
    const bool zeroAlready = chunksUntouched
        && std::all_of (chunks.begin(), chunks.end(), [floats, floats2] (const Nyx::ChunkSlot& slot)
                        { return slot.buffer.channel1.size() == floats && slot.buffer.channel2.size() == floats2; });
    for (auto& slot : chunks)
    {
        if (! zeroAlready)
        {
            zeroFloats (slot.buffer.channel1, floats);
            zeroFloats (slot.buffer.channel2, floats2);
        }
        slot.Forget (0);
        slot.Forget (1);
    }
    playLeft = playRight = nullptr;
    chunksUntouched = true;
}

bool Nyx_Voice::CanPlay (const Nyx::SingleSampleStruct& r, const Nyx::StereoSampleStruct& b) const noexcept
{
    if (r.channels != 1 && r.channels != 2)
        return false;
    const bool stereo = r.channels == 2;

    if (r.wholeInMemory != 0 && holds (b.channel1, r.frames) && (! stereo || holds (b.channel2, r.frames)))
        return true;

    // In the in-memory modes a sample may be held only in part: what is held is read, with
    // its interpolation guard, and the reads stop at its end.
    if (loadingMode != streamingMode)
    {
        const int64_t floats = static_cast<int64_t> (b.frameCount) + 1;
        return b.frameCount >= 0 && holds (b.channel1, floats) && (! stereo || holds (b.channel2, floats));
    }

    if (r.wholeInMemory != 0)
        return false;

    // A chunk is read up to its last frame; the guard comes from elsewhere.
    const int64_t chunkFloats = static_cast<int64_t> (b.frameCount) + 1;
    const auto& slot = chunks[0].buffer;
    return holds (b.channel1, b.frameCount) && holds (slot.channel1, chunkFloats)
        && (! stereo || (holds (b.channel2, b.frameCount) && holds (slot.channel2, chunkFloats)));
}

bool Nyx_Voice::Start (Nyx::SingleSampleStruct& r, const Nyx::KeyZoneStruct& z, const Nyx::StereoSampleStruct& b,
                       int32_t key, int32_t velocity, const PitchBend& pitchBend,
                       const Nyx::CompletedSample* completedSample) noexcept
{
    if (! CanPlay (r, b))
        return false;

    // 1.
    zone = &z;
    record = &r;
    buffers = &b;

    // 2. Read function and buffers.
    const bool stereo = r.channels == 2;
    completion = nullptr;
    if (r.wholeInMemory != 0 || loadingMode != streamingMode)
    {
        streaming = false;
        play = stereo ? &Nyx_Voice::PlayStereoSample : &Nyx_Voice::PlayMonoSample;
        ReadFrom (b);
        if (b.frameCount < r.frames)
            completion = completedSample;
    }
    else
    {
        if (! StartStream())
        {
            Free();
            return false;
        }
        play = stereo ? &Nyx_Voice::PlayStereoChunk : &Nyx_Voice::PlayMonoChunk;
    }

    // 3. Envelopes: the mode first, since the coefficients depend on it.
    ampEnv.mode = z.ampEnvMode;
    ampEnv.setValues (z.ampAttack, z.ampHold, z.ampDecay, z.ampSustain, z.ampRelease);
    filterEnv.mode = z.filterEnvMode;
    filterEnv.setValues (z.filterAttack, z.filterHold, z.filterDecay, z.filterSustain, z.filterRelease);

    // 4. Filter.
    filter.clearState();
    filter.selectOutputs (z.filterType);
    filter.process = stereo ? &StereoSVF12::CalcStereo : &StereoSVF12::CalcMono;
    filter.setResonance (z.resonance);

    // 5. The tuning is limited to ten octaves either way: a file or a hand-edited program can
    // hold any float, and an unbounded one would make the read position overflow.
    const float semitones = z.coarseTune + r.tune;
    const float boundedSemitones = std::isfinite (semitones) ? std::clamp (semitones, -maxTuneSemitones, maxTuneSemitones) : 0.0f;
    const float tuneExponent = boundedSemitones * 0.693147f * oneTwelfth;
    tuneFactor = Nyx::ExpBySquaring (static_cast<double> (tuneExponent));

    // 6. Pan: p = 1 is the centre, where both gains are 1.
    const float p = 2.0f * (z.pan + r.pan - 0.5f);
    gainRight = std::min (p, 1.0f);
    gainLeft = std::min (2.0f - p, 1.0f);

    // 7.
    rateRatio = static_cast<double> (r.sampleRate / rate);
    sampleGain = std::pow (10.0f, r.gainDb / 20.0f);

    // 8. Release and pedal samples never loop.
    trigger = r.trigger;
    exclusiveGroup = r.exclusiveGroup;
    if (trigger > 0)
        r.loopLength = 0;

    // 9.
    note = key;
    MarkActive();

    // 10.
    SetPitch (key);
    increment = baseIncrement;
    position = 0.0;

    // 11.
    velocity01 = static_cast<float> (velocity - 1) / 126.0f;
    filterKeyTrackFactor = static_cast<float> (key) * oneOver127 * z.filterKeyTrack - z.filterKeyTrack + 1.0f;
    const float curve = VelocityCurve();

    // 12.
    level = trigger == 0 ? 1.0f - z.ampVelocityAmount * (1.0f - curve) : velocity01;

    // 13.
    startEnvelope (ampEnv, level);
    startEnvelope (filterEnv, 1.0f - z.filterEnvVelocity * (1.0f - curve));

    // 14. Mode 3 gives the scale.
    amp = ampEnv.tick();
    filterEnvOut = filterEnv.tick();

    // 15.
    bendOffset = Nyx::BendOffset (pitchBend.bend, pitchBend.upRange, pitchBend.downRange);
    return true;
}

bool Nyx_Voice::StartStream() noexcept
{
    chunksUntouched = false;
    streamPosition = 0;
    chunkPosition = 0.0;

    // Take two chunk buffers for the voice. A request of an earlier start that the streaming
    // thread has not taken yet is withdrawn; at most one buffer is being filled at any time,
    // so two are always free.
    Nyx::ChunkSlot* first = nullptr;
    Nyx::ChunkSlot* second = nullptr;
    for (auto& slot : chunks)
    {
        if (! slot.Claim())
            continue;
        if (first == nullptr)
            first = &slot;
        else if (second == nullptr)
            second = &slot;
    }
    if (second == nullptr)
        return false;

    // Both start as the preload; the first swap plays one and asks for the next chunk in the
    // other. The chunks stand for the preload where it lies, so starting a voice copies
    // nothing; the one asked for is written by the streaming thread into its own floats.
    const size_t floats = static_cast<size_t> (buffers->frameCount) + 1;
    for (Nyx::ChunkSlot* slot : { first, second })
    {
        slot->buffer.frameCount = buffers->frameCount;
        slot->buffer.uniqueNumber = buffers->uniqueNumber;
        borrowFloats (*slot, 0, buffers->channel1, floats);
        if (record->channels == 2)
            borrowFloats (*slot, 1, buffers->channel2, floats);
    }

    playChunk = first;
    loadTarget = second;
    streaming = true;
    SwapChunks();
    return true;
}

void Nyx_Voice::SetPitch (int32_t key) noexcept
{
    const auto semitones = static_cast<int64_t> (zone->transpose) + key - record->rootKey;
    const float y = static_cast<float> (semitones) * std::log (1.0f + zone->pitchKeyTrack) * oneTwelfth;
    baseIncrement = static_cast<double> (tuning) * rateRatio * tuneFactor * Nyx::ExpBySquaring (static_cast<double> (y));
}

float Nyx_Voice::VelocityCurve() const noexcept
{
    // Velocity 0 gives velocity01 = -1/126, whose fractional power is not a number: the
    // curve starts at 0 there, as for velocity 1.
    return std::pow (std::max (velocity01, 0.0f), 1.0f + 5.0f * zone->velocityCurve);
}

void Nyx_Voice::Retune (int32_t key, int32_t velocity) noexcept
{
    note = key;
    MarkActive();
    SetPitch (key);
    velocity01 = static_cast<float> (velocity - 1) / 126.0f;
    filterKeyTrackFactor = static_cast<float> (key) * oneOver127 * zone->filterKeyTrack - zone->filterKeyTrack + 1.0f;

    const float sustain = 1.0f - zone->ampVelocityAmount * (1.0f - VelocityCurve());
    ampEnv.setValues (ampEnv.attack, ampEnv.hold, ampEnv.decay, sustain, ampEnv.release);
}

void Nyx_Voice::RestartStreamAfterLoop() noexcept
{
    // The chunk played next is the loop-start preload, which holds the frames from loopStart.
    // The jump lands up to one increment past loopStart, so the read position inside that
    // chunk is measured from loopStart, not restarted at the fraction of position: above an
    // increment of 1 that would play the preload whole frames late and stream on from a frame
    // the preload does not end at. A record whose jump does not land within the preload's
    // reach keeps the whole-frame restart.
    const double loopStart = static_cast<double> (record->loopStart);
    double chunkStart = std::trunc (position);
    if (position >= loopStart && position < loopStart + static_cast<double> (buffers->frameCount))
        chunkStart = loopStart;

    streamPosition = static_cast<int32_t> (chunkStart);
    chunkPosition = position - chunkStart;
    SwapChunks();
    CopyLoopStartIntoPlayChunk();
}

void Nyx_Voice::TurnChunk() noexcept
{
    const int32_t c = buffers->frameCount;
    if (c <= 0)
    {
        chunkPosition = 0.0;
        SwapChunks();
        return;
    }

    // The read position carries what it overshot the chunk's end by. Restarting it at the
    // fraction of position would replay up to a whole increment of frames at every boundary
    // and leave the chunks behind position.
    const auto length = static_cast<double> (c);
    chunkPosition -= length;
    if (chunkPosition >= length)
    {
        // More than a chunk in one step (only at extreme pitches): the chunks passed over are
        // never heard, so the next request goes to the chunk after the one now due.
        const double passed = std::floor (chunkPosition / length);
        chunkPosition -= passed * length;
        streamPosition += static_cast<int32_t> (passed) * c;
    }
    chunkPosition = std::clamp (chunkPosition, 0.0, std::nextafter (length, 0.0));
    SwapChunks();
}

void Nyx_Voice::CopyLoopStartIntoPlayChunk() noexcept
{
    // The stretch after the loop start is held in memory; the streaming thread continues
    // from there. Played where it lies.
    borrowFloats (*playChunk, 0, buffers->loopStart1, buffers->loopStart1.size());
    if (record->channels == 2)
        borrowFloats (*playChunk, 1, buffers->loopStart2, buffers->loopStart2.size());
    PointAtPlayChunk();
}

void Nyx_Voice::ControlStep (const Nyx::ControlFrame& m) noexcept
{
    // A sounding voice's modulation inputs seldom change from one tick to the next: when
    // every one has the same bits as at the last tick, so do the laws' results, and the
    // exponential and the clamps need not run again.
    const ControlInputs& last = lastControlInputs;
    const Nyx::KeyZoneStruct& z = *zone;
    const bool same = controlResultsKnown
                      && SameBits (baseIncrement, last.baseIncrement) && SameBits (bendOffset, last.bendOffset)
                      && SameBits (m.glideFactor, last.glideFactor) && SameBits (m.pitchMod, last.pitchMod)
                      && SameBits (z.pitchEnvAmount, last.pitchEnvAmount) && SameBits (filterEnvOut, last.filterEnvOut)
                      && SameBits (z.cutoff, last.zoneCutoff) && SameBits (filterKeyTrackFactor, last.filterKeyTrackFactor)
                      && SameBits (z.filterEnvAmount, last.filterEnvAmount) && SameBits (m.filterMod, last.filterMod)
                      && SameBits (filter.freqScale, last.freqScale) && SameBits (filter.quarterRate, last.quarterRate)
                      && SameBits (z.level, last.zoneLevel) && SameBits (sampleGain, last.sampleGain)
                      && SameBits (m.ampModSum, last.ampModSum);
    if (! same)
    {
        // Out of line, so that the common case does not gather the inputs ahead.
        [this, &m] () __attribute__ ((noinline))
        {
            const Nyx::KeyZoneStruct& z = *zone;
            lastControlInputs = { baseIncrement, bendOffset, m.glideFactor, m.pitchMod, z.pitchEnvAmount, filterEnvOut,
                                  z.cutoff, filterKeyTrackFactor, z.filterEnvAmount, m.filterMod, filter.freqScale, filter.quarterRate,
                                  z.level, sampleGain, m.ampModSum };
            lastIncrement = Nyx::ModulatedIncrement (baseIncrement, m.glideFactor, bendOffset, m.pitchMod, z.pitchEnvAmount, filterEnvOut);
            lastCutoff = Nyx::ModulatedCutoff (z, filterKeyTrackFactor, filterEnvOut, m.filterMod) * filter.freqScale * filter.quarterRate;
            lastAmpMod = Nyx::AmplitudeModulation (z.level, sampleGain, m.ampModSum);
            controlResultsKnown = true;
        }();
    }

    increment = lastIncrement;
    filter.cutoff = lastCutoff;
    ampMod = lastAmpMod;
    level = Nyx::FollowLevel (level, lastOutput, levelCoefficient);
}

void Nyx_Voice::Recatch() noexcept
{
    ampEnv.stage = CAHDSRenv::decayStage;
    filterEnv.stage = CAHDSRenv::decayStage;
}

void Nyx_Voice::Cut (float releaseTime) noexcept
{
    if (ampEnv.mode == CAHDSRenv::noEnvelopeMode)
    {
        resetEnvelope (ampEnv);
        resetEnvelope (filterEnv);
        return;
    }

    for (CAHDSRenv* env : { &ampEnv, &filterEnv })
    {
        env->setValues (env->attack, env->hold, env->decay, env->sustainLevel, releaseTime);
        env->stage = CAHDSRenv::releaseStage;
    }
}

void Nyx_Voice::Release() noexcept
{
    ampEnv.stage = CAHDSRenv::releaseStage;
    filterEnv.stage = CAHDSRenv::releaseStage;
}

void Nyx_Voice::Silence() noexcept
{
    resetEnvelope (ampEnv);
    resetEnvelope (filterEnv);
    filter.clearState();
    level = 0.0f;
}

void Nyx_Voice::Free() noexcept
{
    note = -1;
    level = 0.0f;

    // A chunk that nobody will play need not be read.
    if (streaming && loadTarget != nullptr)
        loadTarget->Claim();
    streaming = false;

    buffers = nullptr;
    completion = nullptr;
    record = nullptr;
    zone = nullptr;
}

void Nyx_Voice::ReadFrom (const Nyx::StereoSampleStruct& b) noexcept
{
    buffers = &b;
    size_t floats = b.channel1.size();
    if (record->channels == 2)
        floats = std::min (floats, b.channel2.size());
    readLimit = static_cast<int64_t> (floats) - 1;
}

void Nyx_Voice::AdoptCompletedSample() noexcept
{
    if (const Nyx::StereoSampleStruct* whole = completion->Whole())
    {
        ReadFrom (*whole);
        completion = nullptr;
    }
}

void Nyx_Voice::SwapChunks() noexcept
{
    if (loadTarget->Claim())
    {
        std::swap (loadTarget, playChunk);
        PointAtPlayChunk();
    }
    else
    {
        // The streaming thread is still writing the chunk that was due: the voice plays the
        // chunk it holds again and asks for the next one in its third buffer.
        loadTarget = SlotOtherThan (playChunk, loadTarget);
        if (loadTarget == nullptr || ! loadTarget->Claim())
            return;
    }

    streamPosition += buffers->frameCount;
    RequestChunk();
}

void Nyx_Voice::PointAtPlayChunk() noexcept
{
    // Chunk reads stay below the chunk's length (the guard stands in for the frame after it).
    const auto readable = static_cast<size_t> (std::max (buffers->frameCount, 1));
    playLeft = playChunk->Read (0, readable);
    playRight = record->channels == 2 ? playChunk->Read (1, readable) : nullptr;
}

Nyx::ChunkSlot* Nyx_Voice::SlotOtherThan (const Nyx::ChunkSlot* a, const Nyx::ChunkSlot* b) noexcept
{
    for (auto& slot : chunks)
        if (&slot != a && &slot != b)
            return &slot;
    return nullptr;
}

void Nyx_Voice::RequestChunk() noexcept
{
    loadTicket = ++lastTicket;

    Nyx::ChunkRequest request;
    request.slot = loadTarget;
    request.ticket = loadTicket;
    request.dataOffset = record->dataOffset;
    request.firstFrame = streamPosition;
    request.chunkLength = buffers->frameCount;
    request.frames = record->frames;
    request.channels = record->channels;

    // The slot is marked before the request can be seen; a full queue drops the request and
    // the slot stays the voice's, to be played as it is.
    loadTarget->state.store (Nyx::ChunkSlot::Word (loadTicket, Nyx::ChunkSlot::queued), std::memory_order_release);
    if (queue == nullptr || ! queue->push (request))
        loadTarget->state.store (Nyx::ChunkSlot::Word (loadTicket, Nyx::ChunkSlot::idle), std::memory_order_release);
}

void Nyx_Voice::AdoptGuard() noexcept
{
    // The first frame of the next chunk, once it has arrived; until then the guard of the
    // chunk loaded before.
    if (loadTarget != nullptr && loadTarget->IsLoaded (loadTicket))
    {
        guardLeft = loadTarget->At (0, 0);
        if (! loadTarget->buffer.channel2.empty())
            guardRight = loadTarget->At (1, 0);
    }
}

void Nyx_Voice::PlayMonoSample (float& left, float& right) noexcept
{
    if (completion != nullptr)
        AdoptCompletedSample();

    const auto i = static_cast<int32_t> (position);
    if (i >= readLimit)
    {
        left = right = 0.0f; // not loaded yet
        return;
    }
    const auto f = static_cast<float> (position - i);
    const float* d = buffers->channel1.data();
    const float a = d[i];
    left = right = a + (d[i + 1] - a) * f;
}

void Nyx_Voice::PlayStereoSample (float& left, float& right) noexcept
{
    if (completion != nullptr)
        AdoptCompletedSample();

    const auto i = static_cast<int32_t> (position);
    if (i >= readLimit)
    {
        left = right = 0.0f; // not loaded yet
        return;
    }
    const auto f = static_cast<float> (position - i);
    const float* l = buffers->channel1.data();
    const float* r = buffers->channel2.data();
    left = l[i] + (l[i + 1] - l[i]) * f;
    right = r[i] + (r[i + 1] - r[i]) * f;
}

void Nyx_Voice::PlayMonoChunk (float& left, float& right) noexcept
{
    ReadMonoChunk (left, right);
}

inline void Nyx_Voice::ReadMonoChunk (float& left, float& right) noexcept
{
    const int32_t c = buffers->frameCount;
    if (chunkPosition >= c)
        TurnChunk();

    const auto i = static_cast<int32_t> (chunkPosition);
    const auto f = static_cast<float> (chunkPosition - i);
    const float* d = playLeft;
    const float a = d[i];
    float b;
    if (i + 1 >= c)
    {
        AdoptGuard();
        b = guardLeft;
    }
    else
    {
        b = d[i + 1];
    }
    left = right = a + (b - a) * f;
    chunkPosition += increment;
}

void Nyx_Voice::PlayStereoChunk (float& left, float& right) noexcept
{
    ReadStereoChunk (left, right);
}

inline void Nyx_Voice::ReadStereoChunk (float& left, float& right) noexcept
{
    const int32_t c = buffers->frameCount;
    if (chunkPosition >= c)
        TurnChunk();

    const auto i = static_cast<int32_t> (chunkPosition);
    const auto f = static_cast<float> (chunkPosition - i);
    const float* l = playLeft;
    const float* r = playRight;
    float bl, br;
    if (i + 1 >= c)
    {
        AdoptGuard();
        bl = guardLeft;
        br = guardRight;
    }
    else
    {
        bl = l[i + 1];
        br = r[i + 1];
    }
    left = l[i] + (bl - l[i]) * f;
    right = r[i] + (br - r[i]) * f;
    chunkPosition += increment;
}

void Nyx_Voice::ProcessSample (float& sumLeft, float& sumRight) noexcept
{
    // Written so that a position that is not a number also ends the voice.
    if (! (position < static_cast<double> (record->frames - 1)) || ampEnv.stage == CAHDSRenv::idle)
    {
        Free();
        return;
    }

    if (++envelopeCounter >= envelopeDivider)
    {
        envelopeCounter = 0;
        amp = ampEnv.tick() * ampMod;
        filterEnvOut = filterEnv.tick();
    }

    float left = 0.0f, right = 0.0f;
    // The read functions called directly where they can be, so they inline.
    if (play == &Nyx_Voice::PlayStereoChunk)
        ReadStereoChunk (left, right);
    else if (play == &Nyx_Voice::PlayMonoChunk)
        ReadMonoChunk (left, right);
    else
        (this->*play) (left, right);
    position += increment;

    if (record->loopLength > 0 && position >= static_cast<double> (record->loopEnd))
    {
        position -= record->loopLength;
        if (streaming)
            RestartStreamAfterLoop();
    }

    if (zone->filterType > 0)
    {
        filter.inLeft = left;
        filter.inRight = right;
        filter.step();
        left = *filter.outLeft;
        right = *filter.outRight;
    }

    const float outLeft = left * gainLeft * amp;
    const float outRight = right * gainRight * amp;
    lastOutput = outLeft + outRight;
    sumLeft += outLeft;
    sumRight += outRight;
}
