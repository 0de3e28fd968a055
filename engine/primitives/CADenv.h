#pragma once

// Linear attack/decay envelope whose output is the square of its value, which gives the
// drums a convex, natural-sounding decay without any exp() per sample.
struct CADenv
{
    enum State { Idle = 0, Attack = 1, Decay = 2 };

    CADenv (float sampleRate, float decaySeconds) noexcept;

    float value;
    float rate;        // sample rate in Hz
    float attackStep;  // rise per sample
    float decayStep;   // fall per sample
    float peak;        // attack target, the note's level
    int state;         // one of State

    // Restarts from zero at once; a note never fades from where the last one was. The value
    // starts one step below zero so the first sample after the note yields exactly 0.
    void Trigger (float level) noexcept
    {
        peak = level;
        value = -attackStep;
        state = Attack;
    }

    // Decay value 0..1 maps to 1 ms .. 10 s on a square law, so the short end gets the resolution.
    void SetDecayFromValue (float v) noexcept
    {
        decayStep = 1.0f / ((v * v * 9.999f + 0.001f) * rate);
    }

    // Exactly n calls of Step(), writing to out[0], out[stride], ... the value each call squares
    // for its output, or 0.0f where it outputs 0: squaring what is written gives Step()'s outputs
    // bit for bit. Each stage runs as its own tight loop, so a block costs a few instructions
    // per sample.
    void RenderValues (float* out, int stride, int n) noexcept;

    float Step() noexcept
    {
        if (state == Attack)
        {
            value += attackStep;
            if (value < peak)
                return value * value;

            // Peak passed: turn to decay within this very sample.
            state = Decay;
        }

        if (state == Decay)
        {
            value -= decayStep;
            if (value > 0.0f)
                return value * value;

            state = Idle;
        }

        return 0.0f;
    }
};
