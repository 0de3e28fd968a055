/*
 * Tests FX_Reverb's ten delay lines and its state. The tests cover line lengths per sample rate
 * and size factor, resizing within the storage made at construction with the factor limited, and a
 * resize or clear that empties the lines. They also cover the held output under full damping. The
 * helpers read each line's public length and buffer, drive ProcessSample with equal left and right
 * input, and zero the damping, so two reverbs with equal lines must render identical samples.
 */
#include "FX_Reverb.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
    // The lines in the order they are sized.
    std::array<const CDelayLine*, 10> linesOf (const FX_Reverb& r)
    {
        // This order must match the order of each case's expected lengths.
        return { &r.diffuser1, &r.diffuser2, &r.diffuser3, &r.diffuser4, &r.leftAllpass1,
                 &r.leftAllpass2, &r.leftDelay, &r.rightAllpass1, &r.rightAllpass2, &r.rightDelay };
    }

    std::array<int, 10> lengthsOf (const FX_Reverb& r)
    {
        std::array<int, 10> lengths {};
        const auto lines = linesOf (r);
        for (size_t i = 0; i < lines.size(); ++i)
            lengths[i] = lines[i]->length;
        return lengths;
    }

    // Renders `input` as (x, x) and returns the left output.
    std::vector<float> render (FX_Reverb& r, const std::vector<float>& input)
    {
        std::vector<float> out;
        out.reserve (input.size());
        for (float x : input)
        {
            // ProcessSample works in place on both channels.
            float l = x, rr = x;
            r.ProcessSample (l, rr);
            out.push_back (l);
        }
        return out;
    }

    std::vector<float> impulse (size_t length)
    {
        std::vector<float> v (length, 0.0f);
        v[0] = 1.0f;
        return v;
    }

    // Without damping the reverb's only state outside its lines has no effect, so two
    // reverbs with equal lines give identical outputs.
    void undamped (FX_Reverb& r)
    {
        r.dampLeft = r.dampRight = 0.0f;
        r.undampLeft = r.undampRight = 1.0f;
        // Setting decay as well gives both reverbs in a comparison the same feedback.
        r.decay = 0.8f;
    }

    float energy (const std::vector<float>& v, size_t from, size_t to)
    {
        float e = 0.0f;
        for (size_t i = from; i < to; ++i)
            e += v[i] * v[i];
        return e;
    }
}

// One row of expected line lengths for a sample rate and size factor, in the order of linesOf.
struct ReverbLengthCase
{
    float rate;
    float factor;
    std::array<int, 10> lengths;
};

TEST (FX_Reverb, LineLengthsFollowRateAndSizeFactor)
{
    const ReverbLengthCase cases[] = {
        { 44100.0f, 0.5f, { 82, 164, 487, 777, 1329, 1530, 2101, 1450, 1248, 1981 } },
        { 44100.0f, 1.0f, { 165, 329, 975, 1555, 2658, 3060, 4203, 2901, 2497, 3963 } },
        { 44100.0f, 1.5f, { 248, 494, 1463, 2333, 3987, 4590, 6304, 4352, 3746, 5945 } },
        { 48000.0f, 0.5f, { 90, 179, 531, 846, 1446, 1665, 2287, 1579, 1359, 2156 } },
        { 48000.0f, 1.0f, { 180, 358, 1062, 1693, 2893, 3331, 4574, 3158, 2718, 4313 } },
        { 48000.0f, 1.5f, { 270, 538, 1593, 2540, 4339, 4996, 6862, 4737, 4078, 6470 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, factor " << c.factor);
        FX_Reverb r (c.rate);

        // The lengths right after construction are checked only for factor 1, which shows the
        // constructor sizes the lines for that factor.
        if (c.factor == 1.0f)
            EXPECT_EQ (lengthsOf (r), c.lengths) << "construction sizes for factor 1";

        // Resizing afterwards must land on the row's lengths.
        r.MakeRevBuffers (c.factor);
        EXPECT_EQ (lengthsOf (r), c.lengths);
    }
}

TEST (FX_Reverb, ResizingNeverReallocatesAndLimitsTheFactor)
{
    FX_Reverb r (44100.0f);
    // Records each line's storage address before any resize, to prove later that no line was
    // reallocated.
    std::array<const float*, 10> storage {};
    for (size_t i = 0; i < storage.size(); ++i)
        storage[i] = linesOf (r)[i]->buffer.data();

    // Factors 1.5 and 0.5 give the largest and smallest lengths that the checks below compare
    // against.
    r.MakeRevBuffers (1.5f);
    const auto largest = lengthsOf (r);
    r.MakeRevBuffers (0.5f);
    const auto smallest = lengthsOf (r);

    // A hand-edited program can ask for any size: the lines stay within what was allocated.
    r.MakeRevBuffers (40.0f);
    // A factor of 40 is held to the 1.5 lengths.
    EXPECT_EQ (lengthsOf (r), largest);
    r.MakeRevBuffers (0.0f);
    // A factor of 0 is held to the 0.5 lengths, and so is a NaN below.
    EXPECT_EQ (lengthsOf (r), smallest);
    r.MakeRevBuffers (std::nanf (""));
    EXPECT_EQ (lengthsOf (r), smallest);

    for (size_t i = 0; i < storage.size(); ++i)
        EXPECT_EQ (linesOf (r)[i]->buffer.data(), storage[i]) << "line " << i << " moved";
}

TEST (FX_Reverb, ResizeDuringATailRestartsEmpty)
{
    FX_Reverb tail (44100.0f);
    undamped (tail);
    const auto before = render (tail, impulse (3000));
    // Energy in the last thousand of the 3000 samples after the impulse must still be above 1e-6.
    ASSERT_GT (energy (before, 2000, 3000), 1e-6f) << "the tail must still ring when resized";

    // The size law, as the render call applies it between blocks.
    tail.SetSize (0.7f);

    FX_Reverb fresh (44100.0f);
    undamped (fresh);
    fresh.SetSize (0.7f);
    // A resized reverb and one sized at once must agree line for line.
    EXPECT_EQ (lengthsOf (tail), lengthsOf (fresh));

    const auto silence = render (tail, std::vector<float> (10000, 0.0f));
    // The energy must be exactly zero, since any leftover tail sample would add to it.
    EXPECT_EQ (energy (silence, 0, silence.size()), 0.0f) << "nothing of the old tail survives";
    // The outputs must be bitwise equal, which holds only because undamped removed the damping
    // state.
    EXPECT_EQ (render (tail, impulse (10000)), render (fresh, impulse (10000)));
}

TEST (FX_Reverb, ClearEmptiesTheLinesAndKeepsTheirLengths)
{
    // Runs once with Reset and once with a queued clear carried out by applyPendingRequests.
    for (bool viaRequest : { false, true })
    {
        SCOPED_TRACE (viaRequest ? "requestClear" : "Reset");
        FX_Reverb r (48000.0f);
        undamped (r);
        r.MakeRevBuffers (0.7f);
        const auto lengths = lengthsOf (r);
        render (r, impulse (5000));

        if (viaRequest)
        {
            r.requestClear();
            // applyPendingRequests returns true only when it carried out a pending request.
            EXPECT_TRUE (r.applyPendingRequests());
            EXPECT_FALSE (r.applyPendingRequests()) << "a request is carried out once";
        }
        else
        {
            r.Reset();
        }

        // Clearing keeps the 0.7 lengths.
        EXPECT_EQ (lengthsOf (r), lengths);
        FX_Reverb fresh (48000.0f);
        undamped (fresh);
        fresh.MakeRevBuffers (0.7f);
        EXPECT_EQ (render (r, impulse (8000)), render (fresh, impulse (8000)));
    }
}

TEST (FX_Reverb, FullDampingHoldsTheOutput)
{
    FX_Reverb r (44100.0f);
    // The impulse leaves energy in the lines, so the held value is nonzero.
    render (r, impulse (2000));

    r.dampLeft = r.dampRight = 1.0f;
    r.undampLeft = r.undampRight = 0.0f;

    float l = 0.0f, rr = 0.0f;
    // With damping 1 and undamping 0 the wet signal stops changing; the first call after the
    // switch gives the value that must be held.
    r.ProcessSample (l, rr);
    const float heldLeft = l, heldRight = rr;
    ASSERT_NE (heldLeft, 0.0f);

    for (int i = 0; i < 5000; ++i)
    {
        l = rr = (i % 7 == 0) ? 0.9f : 0.0f;   // input keeps arriving; the output ignores it
        const float dryL = l, dryR = rr;
        r.ProcessSample (l, rr);
        // Subtracting the dry input leaves the wet part, which must stay at the held value within
        // 1e-6.
        ASSERT_NEAR (l - dryL, heldLeft, 1e-6f) << "at sample " << i;
        ASSERT_NEAR (rr - dryR, heldRight, 1e-6f) << "at sample " << i;
    }
}
