#pragma once

#include "SpscQueue.h"

#include <juce_events/juce_events.h>

#include <atomic>

// Sending an action message allocates and locks, which the render call must not do. Parameter
// changes made on the audio thread (MIDI controllers) leave their index here instead; a timer on
// the message thread sends one "UpdateParameter=" message per index, in the order they came.
class ParameterMessageForwarder : private juce::Timer
{
public:
    explicit ParameterMessageForwarder (juce::ActionBroadcaster& target);
    ~ParameterMessageForwarder() override;

    // Audio thread.
    void post (int parameterIndex) noexcept;

    // Message thread: sends everything waiting now (the timer does this every few ms).
    void flush();

    // Indices that could not be queued because the editor's messages fell far behind.
    int droppedCount() const noexcept { return dropped.load (std::memory_order_relaxed); }

    static juce::String messageFor (int parameterIndex);

private:
    void timerCallback() override { flush(); }

    juce::ActionBroadcaster& broadcaster;
    SpscQueue<int, 16384> pending;
    std::atomic<int> dropped { 0 };
};
