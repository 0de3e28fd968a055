#pragma once

#include "SpscQueue.h"

// What the render call triggered (module indices or note numbers), waiting for the editor's
// timer. The render call appends without waiting; the editor takes everything out. When the
// editor falls behind by more than the capacity, the newest entries are dropped: they only
// flash pads.
class TriggerList
{
public:
    static constexpr size_t capacity = 1024;

    // Render call.
    void add (int value) noexcept { (void) queue.push (value); }

    // Editor (message thread): calls fn for every entry in order and empties the list.
    template <typename Fn>
    void consume (Fn&& fn)
    {
        int v = 0;
        while (queue.pop (v))
            fn (v);
    }

    // Editor (message thread).
    void clear() noexcept { queue.clear(); }

    bool isEmpty() const noexcept { return queue.empty(); }

private:
    SpscQueue<int, capacity> queue;
};
