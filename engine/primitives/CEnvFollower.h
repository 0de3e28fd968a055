#pragma once

// Peak envelope follower of the limiter: rises toward a louder input with the attack
// coefficient and falls toward a quieter one with the release coefficient.
//
// Threading: plain fields, written only by the audio thread while the render call runs.
class CEnvFollower
{
public:
    // Attack 50 ms, release 1000 ms.
    explicit CEnvFollower (float sampleRate) noexcept;

    // Follows x and returns the new envelope.
    float Process (float x) noexcept
    {
        const float c = x > envelope ? attackCoef : releaseCoef;
        envelope = (envelope - x) * c + x;
        return envelope;
    }

    // Laws: attackCoef = timeConstantCoefficient(v x 195 + 5, rate);
    // releaseCoef = timeConstantCoefficient(v x 1950 + 50, rate).
    float envelope = 0.0f;
    float attackCoef;
    float releaseCoef;
    float rate;
};
