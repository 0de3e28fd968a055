/*
 * Carries parameter indices from the audio thread to the message thread, where each queued index
 * becomes one action message, sent in queue order.
 */
#include "ParameterMessageForwarder.h"

ParameterMessageForwarder::ParameterMessageForwarder (juce::ActionBroadcaster& target)
    : broadcaster (target)
{
}

ParameterMessageForwarder::~ParameterMessageForwarder() = default;

void ParameterMessageForwarder::post (int parameterIndex) noexcept
{
    // When the queue is full, the index is lost and counted, but the message thread is still
    // woken.
    if (! pending.push (parameterIndex))
        dropped.fetch_add (1, std::memory_order_relaxed);
    waker.wake();
}

void ParameterMessageForwarder::flush()
{
    int index = 0;
    while (pending.pop (index))
        broadcaster.sendActionMessage (messageFor (index));
}

juce::String ParameterMessageForwarder::messageFor (int parameterIndex)
{
    return "UpdateParameter=" + juce::String (parameterIndex);
}
