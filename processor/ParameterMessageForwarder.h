#pragma once

#include "MessageThreadWaker.h"
#include "SpscQueue.h"

#include <juce_events/juce_events.h>

#include <atomic>

// Sending an action message allocates and locks, which the render call must not do. Parameter
// changes made on the audio thread (MIDI controllers) leave their index here instead and wake
// the message thread, which sends one "UpdateParameter=" message per index, in the order they
// came. Nothing runs while no index waits.
class ParameterMessageForwarder
{
public:
    explicit ParameterMessageForwarder (juce::ActionBroadcaster& target);
    ~ParameterMessageForwarder();

    // Audio thread.
    void post (int parameterIndex) noexcept;

    // Message thread: sends everything waiting now (run by the wake a post gives).
    void flush();

    // Indices that could not be queued because the editor's messages fell far behind.
    int droppedCount() const noexcept { return dropped.load (std::memory_order_relaxed); }

    static juce::String messageFor (int parameterIndex);

private:
    juce::ActionBroadcaster& broadcaster;
    SpscQueue<int, 16384> pending;
    std::atomic<int> dropped { 0 };
    MessageThreadWaker waker { [this] { flush(); } };
};
