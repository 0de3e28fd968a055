#include "FX_Reverb.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
    // Base lengths at 32,768 Hz and factor 1.
    constexpr float diffuserBase[] = { 123.0f, 245.0f, 725.0f, 1156.0f };
    constexpr float leftAllpassBase[] = { 1975.0f, 2274.0f };
    constexpr float rightAllpassBase[] = { 2156.0f, 1856.0f };
    constexpr float leftDelayBase = 3123.0f;
    constexpr float rightDelayBase = 2945.0f;

    // The block form works in stretches no longer than this, nor than any line allows.
    constexpr int stretchLimit = 256;

    void advance (CDelayLine& line, int count) noexcept
    {
        line.writeIndex = static_cast<int> ((static_cast<long long> (line.writeIndex) + count) % line.length);
    }

    void allpassRun (float* __restrict slots, float* __restrict x, int count) noexcept
    {
        for (int k = 0; k < count; ++k)
        {
            const float y = slots[k] - 0.5f * x[k];
            slots[k] = x[k] + 0.5f * y;
            x[k] = y;
        }
    }

    // CDelayLine::Allpass over `count` <= length samples, in place on x. Each sample reads
    // the slot its own write replaces, so no read in the stretch sees a write of the stretch
    // and the samples can be taken together.
    void allpassStretch (CDelayLine& line, float* x, int count) noexcept
    {
        float* buf = line.buffer.data();
        const int first = std::min (count, line.length - line.writeIndex);
        allpassRun (buf + line.writeIndex, x, first);
        allpassRun (buf, x + first, count - first);
        advance (line, count);
    }

    // out[k] = d[k] + decay x (slot start + k), for `count` <= length slots.
    void addScaledSlots (const CDelayLine& line, int start, float decay, const float* d,
                         float* out, int count) noexcept
    {
        const float* buf = line.buffer.data();
        if (start >= line.length)
            start -= line.length;
        const int first = std::min (count, line.length - start);
        for (int k = 0; k < first; ++k)
            out[k] = d[k] + decay * buf[start + k];
        for (int k = first; k < count; ++k)
            out[k] = d[k] + decay * buf[k - first];
    }

    void writeStretch (CDelayLine& line, const float* y, int count) noexcept
    {
        float* buf = line.buffer.data();
        const int first = std::min (count, line.length - line.writeIndex);
        std::copy (y, y + first, buf + line.writeIndex);
        std::copy (y + first, y + count, buf);
        advance (line, count);
    }

    // True when (left + right) x 0.5, the reverb's input, is exactly zero throughout.
    bool monoInputIsZero (const float* left, const float* right, int count) noexcept
    {
        uint32_t bits = 0;
        for (int k = 0; k < count; ++k)
        {
            const float s = (left[k] + right[k]) * 0.5f;
            uint32_t b;
            std::memcpy (&b, &s, sizeof b);
            bits |= b & 0x7fffffffu;
        }
        return bits == 0;
    }
}

FX_Reverb::FX_Reverb (float sampleRate)
    : scale (sampleRate * (1.0f / 32768.0f)),
      diffuser1 (lengthFor (diffuserBase[0], maxSizeFactor)),
      diffuser2 (lengthFor (diffuserBase[1], maxSizeFactor)),
      diffuser3 (lengthFor (diffuserBase[2], maxSizeFactor)),
      diffuser4 (lengthFor (diffuserBase[3], maxSizeFactor)),
      leftAllpass1 (lengthFor (leftAllpassBase[0], maxSizeFactor)),
      leftAllpass2 (lengthFor (leftAllpassBase[1], maxSizeFactor)),
      rightAllpass1 (lengthFor (rightAllpassBase[0], maxSizeFactor)),
      rightAllpass2 (lengthFor (rightAllpassBase[1], maxSizeFactor)),
      leftDelay (lengthFor (leftDelayBase, maxSizeFactor)),
      rightDelay (lengthFor (rightDelayBase, maxSizeFactor))
{
    MakeRevBuffers (1.0f);
    decay = 0.425f;
    dampLeft = 0.5f;
    undampLeft = 0.5f;
    dampRight = 0.5f;
    undampRight = 0.5f;
}

int FX_Reverb::lengthFor (float base, float sizeFactor) const noexcept
{
    return std::max (1, static_cast<int> ((scale * base) * sizeFactor));
}

void FX_Reverb::MakeRevBuffers (float sizeFactor) noexcept
{
    // A hand-edited program can carry any size; the lines were allocated for 1.5 at most.
    // (Written as max then min so that even a NaN lands inside the range.)
    const float factor = std::min (maxSizeFactor, std::max (minSizeFactor, sizeFactor));

    busy.store (true, std::memory_order_relaxed);

    diffuser1.SetLength (lengthFor (diffuserBase[0], factor));
    diffuser2.SetLength (lengthFor (diffuserBase[1], factor));
    diffuser3.SetLength (lengthFor (diffuserBase[2], factor));
    diffuser4.SetLength (lengthFor (diffuserBase[3], factor));
    leftAllpass1.SetLength (lengthFor (leftAllpassBase[0], factor));
    leftAllpass2.SetLength (lengthFor (leftAllpassBase[1], factor));
    leftDelay.SetLength (lengthFor (leftDelayBase, factor));
    rightAllpass1.SetLength (lengthFor (rightAllpassBase[0], factor));
    rightAllpass2.SetLength (lengthFor (rightAllpassBase[1], factor));
    rightDelay.SetLength (lengthFor (rightDelayBase, factor));

    busy.store (false, std::memory_order_relaxed);
    zeroWrites = linesEmpty;
}

void FX_Reverb::Reset() noexcept
{
    for (auto* line : { &diffuser1, &diffuser2, &diffuser3, &diffuser4, &leftAllpass1,
                        &leftAllpass2, &leftDelay, &rightAllpass1, &rightAllpass2, &rightDelay })
        line->Clear();
    zeroWrites = linesEmpty;
}

void FX_Reverb::requestResize (float sizeFactor) noexcept
{
    // The factor is published before the flag, so whoever takes the flag sees this factor
    // or a later one.
    pendingSizeFactor.store (sizeFactor, std::memory_order_relaxed);
    pending.fetch_or (resizeRequested, std::memory_order_release);
}

void FX_Reverb::requestClear() noexcept
{
    pending.fetch_or (clearRequested, std::memory_order_release);
}

bool FX_Reverb::applyPendingRequests() noexcept
{
    const int requests = pending.exchange (0, std::memory_order_acquire);

    if ((requests & resizeRequested) != 0)
        MakeRevBuffers (pendingSizeFactor.load (std::memory_order_relaxed));   // also clears
    else if ((requests & clearRequested) != 0)
        Reset();

    return requests != 0;
}

void FX_Reverb::ProcessSample (float& left, float& right) noexcept
{
    if (isBusy())
    {
        left = 0.0f;
        right = 0.0f;
        return;
    }

    zeroWrites = 0;   // this form does not keep the count

    const float s = (left + right) * 0.5f;
    const float d = diffuser4.Allpass (diffuser3.Allpass (diffuser2.Allpass (diffuser1.Allpass (s))));

    // Each loop is fed by the other loop's oldest delayed sample.
    const float u = d + decay * rightDelay.Oldest();
    const float a = leftAllpass2.Allpass (leftAllpass1.Allpass (u));
    const float yL = a * undampLeft + dampLeftState * dampLeft;
    dampLeftState = yL;
    leftDelay.Write (yL);

    const float w = d + decay * leftDelay.Oldest();
    const float b = rightAllpass2.Allpass (rightAllpass1.Allpass (w));
    const float yR = b * undampRight + dampRightState * dampRight;
    dampRightState = yR;
    rightDelay.Write (yR);

    left += yL * level;
    right += yR * level;
}

void FX_Reverb::ProcessBlock (float* left, float* right, int n) noexcept
{
    if (n <= 0)
        return;

    if (isBusy())
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        return;
    }

    // A stretch may be as long as the shortest allpass, as the right delay (the left loop reads
    // it before the right loop writes it) and as the left delay less one (the right loop reads
    // it one slot past the left loop's write).
    int stretch = std::min ({ stretchLimit, rightDelay.length, leftDelay.length - 1 });
    int longest = std::max (leftDelay.length, rightDelay.length);
    for (const CDelayLine* line : { &diffuser1, &diffuser2, &diffuser3, &diffuser4, &leftAllpass1,
                                    &leftAllpass2, &rightAllpass1, &rightAllpass2 })
    {
        stretch = std::min (stretch, line->length);
        longest = std::max (longest, line->length);
    }

    if (stretch < 1)
    {
        for (int i = 0; i < n; ++i)
            ProcessSample (left[i], right[i]);
        return;
    }

    // With empty lines, zero damping states and finite settings, silent input gives a wet
    // output of exact zeros, which would leave the mix unchanged.
    const bool finiteSettings = std::isfinite (level) && std::isfinite (decay)
                             && std::isfinite (dampLeft) && std::isfinite (undampLeft)
                             && std::isfinite (dampRight) && std::isfinite (undampRight);

    int i = 0;
    while (i < n)
    {
        if (zeroWrites >= longest && dampLeftState == 0.0f && dampRightState == 0.0f && finiteSettings)
        {
            int silent = 0;
            while (i + silent < n)
            {
                const int count = std::min (stretchLimit, n - i - silent);
                if (! monoInputIsZero (left + i + silent, right + i + silent, count))
                    break;
                silent += count;
            }

            if (silent > 0)
            {
                for (CDelayLine* line : { &diffuser1, &diffuser2, &diffuser3, &diffuser4, &leftAllpass1,
                                          &leftAllpass2, &leftDelay, &rightAllpass1, &rightAllpass2, &rightDelay })
                    advance (*line, silent);
                zeroWrites = std::min (zeroWrites, linesEmpty - silent) + silent;
                i += silent;
                continue;
            }
        }

        const int count = std::min (stretch, n - i);
        ProcessStretch (left + i, right + i, count);
        UpdateZeroWrites (count);
        i += count;
    }
}

void FX_Reverb::ProcessStretch (float* left, float* right, int count) noexcept
{
    float d[stretchLimit], u[stretchLimit], w[stretchLimit];

    for (int k = 0; k < count; ++k)
        d[k] = (left[k] + right[k]) * 0.5f;

    allpassStretch (diffuser1, d, count);
    allpassStretch (diffuser2, d, count);
    allpassStretch (diffuser3, d, count);
    allpassStretch (diffuser4, d, count);

    // Both loop inputs come from slots this stretch has not yet written: the left loop reads
    // the right delay's next slot, the right loop the slot after the left delay's write.
    addScaledSlots (rightDelay, rightDelay.writeIndex, decay, d, u, count);
    addScaledSlots (leftDelay, leftDelay.writeIndex + 1, decay, d, w, count);

    allpassStretch (leftAllpass1, u, count);
    allpassStretch (leftAllpass2, u, count);
    allpassStretch (rightAllpass1, w, count);
    allpassStretch (rightAllpass2, w, count);

    float yL = dampLeftState, yR = dampRightState;
    const float uL = undampLeft, dL = dampLeft, uR = undampRight, dR = dampRight;
    for (int k = 0; k < count; ++k)
    {
        yL = u[k] * uL + yL * dL;
        yR = w[k] * uR + yR * dR;
        u[k] = yL;
        w[k] = yR;
    }
    dampLeftState = yL;
    dampRightState = yR;

    writeStretch (leftDelay, u, count);
    writeStretch (rightDelay, w, count);

    const float g = level;
    for (int k = 0; k < count; ++k)
    {
        left[k] += u[k] * g;
        right[k] += w[k] * g;
    }
}

void FX_Reverb::UpdateZeroWrites (int count) noexcept
{
    // Delays first: on a sounding reverb their newest slot ends the look-back at once.
    int run = count;
    for (const CDelayLine* line : { &leftDelay, &rightDelay, &leftAllpass2, &rightAllpass2, &leftAllpass1,
                                    &rightAllpass1, &diffuser4, &diffuser3, &diffuser2, &diffuser1 })
    {
        run = std::min (run, line->TrailingZeroWrites (run));
        if (run == 0)
            break;
    }

    zeroWrites = run == count ? std::min (zeroWrites, linesEmpty - count) + count : run;
}
