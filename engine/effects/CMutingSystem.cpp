#include "CMutingSystem.h"

#include "SilenceCheck.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <xmmintrin.h>
#endif

CMutingSystem::CMutingSystem (float sampleRate) noexcept
    : step (1.0f / (sampleRate * 0.05f)),
      delaySamples (static_cast<int> (sampleRate * 0.05f))
{
}

bool CMutingSystem::MuteQ (const Change& change) noexcept
{
    if (change.apply == nullptr)
        return false;

    return requests.tryPush (change);
}

void CMutingSystem::takeOverRequests() noexcept
{
    // Every request re-arms the countdown, so a burst is served 50 ms after its last one.
    // If the own list is full the rest stay in the hand-over queue until the next gap.
    Change change;
    while (queued < queueCapacity && requests.tryPop (change))
    {
        queue[static_cast<size_t> (queued++)] = change;
        countdown = delaySamples;
    }
}

void CMutingSystem::ProcessSample (float& left, float& right) noexcept
{
    takeOverRequests();
    Step (left, right);
}

bool CMutingSystem::Advance (int& st, float& g, int& cd, bool changesQueued) const noexcept
{
    bool due = false;
    if (st == 1)
    {
        if (g > 0.0f)
        {
            g -= step;
        }
        else
        {
            g = 0.0f;
            st = 0;
            due = changesQueued;
            changesQueued = false;   // they run at this sample
        }
    }
    else if (st == 0 && g < 1.0f)
    {
        g += step;   // may end a fraction of a step above 1
    }

    if (cd > 0)
    {
        --cd;
        if (cd == 1 && changesQueued)
            st = 1;
    }
    return due;
}

void CMutingSystem::Step (float& left, float& right) noexcept
{
    if (Advance (state, gain, countdown, queued > 0))
    {
        for (int i = 0; i < queued; ++i)
        {
            const Change& change = queue[static_cast<size_t> (i)];
            change.apply (change.context, change.index, change.value);
        }
        queued = 0;
    }
    left *= gain;
    right *= gain;
}

int CMutingSystem::SamplesThroughNextChange (int n) const noexcept
{
    // Step's course without the signal, on copies of the state.
    int st = state, cd = countdown;
    float g = gain;
    for (int i = 0; i < n; ++i)
        if (Advance (st, g, cd, queued > 0))
            return i + 1;
    return n;
}

void CMutingSystem::ProcessStretch (float* left, float* right, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        Step (left[i], right[i]);
}

bool CMutingSystem::PrepareBlock() noexcept
{
    takeOverRequests();
    return queued == 0;
}

void CMutingSystem::ProcessBlock (float* left, float* right, int n) noexcept
{
    if (queued > 0 || state != 0)
    {
        for (int i = 0; i < n; ++i)
            ProcessSample (left[i], right[i]);
        return;
    }

    // Nothing queued: no fade-out can start, so the gain only rises to 1 and then holds.
    int i = 0;
    float g = gain;
    const float s = step;
    for (; i < n && g < 1.0f; ++i)
    {
        g += s;
        left[i] *= g;
        right[i] *= g;
    }
    // Past the fade-in a finite gain that is not negative keeps silence as it is.
    if (i < n && left[i] == 0.0f && right[i] == 0.0f && g >= 0.0f && std::isfinite (g) && silence::isZero (left + i, n - i)
        && silence::isZero (right + i, n - i))
        i = n;

#if defined(__SSE2__)
    const __m128 g4 = _mm_set1_ps (g);
    for (; i + 4 <= n; i += 4)
    {
        _mm_storeu_ps (left + i, _mm_mul_ps (_mm_loadu_ps (left + i), g4));
        _mm_storeu_ps (right + i, _mm_mul_ps (_mm_loadu_ps (right + i), g4));
    }
#endif
    for (; i < n; ++i)
    {
        left[i] *= g;
        right[i] *= g;
    }
    gain = g;

    SkipSteadyBlock (n);
}

bool CMutingSystem::SteadyGain (float& g) const noexcept
{
    if (queued > 0 || state != 0 || ! (gain >= 1.0f && std::isfinite (gain)))
        return false;
    g = gain;
    return true;
}

void CMutingSystem::SkipSteadyBlock (int n) noexcept
{
    // Only the countdown moves over a block with nothing queued.
    countdown -= std::min (std::max (countdown, 0), n);
}
