#include "CMutingSystem.h"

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

    if (state == 1)
    {
        if (gain > 0.0f)
        {
            gain -= step;
        }
        else
        {
            gain = 0.0f;
            for (int i = 0; i < queued; ++i)
            {
                const Change& change = queue[static_cast<size_t> (i)];
                change.apply (change.context, change.index, change.value);
            }
            queued = 0;
            state = 0;
        }
    }
    else if (state == 0 && gain < 1.0f)
    {
        gain += step;   // may end a fraction of a step above 1
    }

    if (countdown > 0)
    {
        --countdown;
        if (countdown == 1 && queued > 0)
            state = 1;
    }

    left *= gain;
    right *= gain;
}
