/*
 * Tests the single-producer single-consumer queue: on one thread, that it returns values in push
 * order and refuses pushes once full; then across two threads, that retried pushes and pops hand
 * over every value once, in order.
 */
#include "SpscQueue.h"

#include <gtest/gtest.h>

#include <thread>

TEST (SpscQueue, KeepsOrderAndRefusesWhenFull)
{
    SpscQueue<int, 4> q;
    int v = 0;
    EXPECT_FALSE (q.pop (v));

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (q.push (i));
    // The fifth push fails with four values held, so the ring holds exactly its capacity.
    EXPECT_FALSE (q.push (99));

    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE (q.pop (v));
        EXPECT_EQ (v, i);
    }
    EXPECT_TRUE (q.empty());
}

// Run under ThreadSanitizer in CI: every value arrives exactly once, in order.
TEST (SpscQueue, HandsOverEveryValueBetweenTwoThreads)
{
    SpscQueue<int, 64> q;
    constexpr int count = 200000;

    // With 200000 values through a ring of 64, both threads must repeatedly wait on full and
    // empty.
    std::thread producer ([&] {
        for (int i = 0; i < count; ++i)
            while (! q.push (i))
                std::this_thread::yield();
    });

    int expected = 0, v = 0;
    while (expected < count)
    {
        if (q.pop (v))
        {
            ASSERT_EQ (v, expected);
            ++expected;
        }
        else
        {
            std::this_thread::yield();
        }
    }

    producer.join();
    EXPECT_TRUE (q.empty());
}
