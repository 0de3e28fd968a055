/*
 * The render call queues program numbers and wakes the message thread, and buffers the MIDI events
 * that follow in a fixed array; serve runs each queued recall and counts each completion, which
 * isWaiting compares with the requests.
 */
#include "ProgramChangeHandOver.h"

ProgramChangeHandOver::ProgramChangeHandOver (std::function<void (int)> recallFunction)
    : recall (std::move (recallFunction))
{
}

ProgramChangeHandOver::~ProgramChangeHandOver() = default;

void ProgramChangeHandOver::request (int program) noexcept
{
    // Only one recall is ever outstanding: everything after a request is held until it is done.
    if (programs.push (program))
    {
        waitedSamples = 0;
        requested.fetch_add (1, std::memory_order_release);
        waker.wake();
    }
}

bool ProgramChangeHandOver::hold (const uint8_t* data, int size) noexcept
{
    // Released events are shifted out of the array only once its end is reached, which frees their
    // slots.
    if (last == capacity && first > 0)
    {
        std::memmove (held.data(), held.data() + first, (last - first) * sizeof (Event));
        last -= first;
        first = 0;
    }

    if (last == capacity)
    {
        dropped.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    Event& e = held[last++];
    std::memset (e.bytes, 0, sizeof (e.bytes));
    // At most three bytes are copied, but size keeps the real length.
    std::memcpy (e.bytes, data, (size_t) juce::jlimit (0, 3, size));
    e.size = size;
    return true;
}

void ProgramChangeHandOver::serve()
{
    int program = 0;
    while (programs.pop (program))
    {
        recall (program);
        completed.fetch_add (1, std::memory_order_release);
    }
}
