/*
 * Generates one stereo cymbal take from an instrument's timbre, a velocity layer and a take
 * number. SynthesiseTake derives a seed with TakeSeed and draws the partial bank once with
 * makePartials. It then renders each channel with synthesiseChannel from the same partials, a
 * shared random stream and a stream of the channel's own, and finally scales both channels
 * together to a peak set by the layer. Every random value comes from seeded RandomSource streams
 * drawn in a fixed order, so changing the order or number of draws changes every sample that
 * follows.
 */
#include "CymbalSynth.h"

#include "RandomSource.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    constexpr double twoPi = 6.283185307179586;

    struct Uniform
    {
        explicit Uniform (uint64_t seed) : source (seed) {}
        double operator()() { return source.next() / 2147483648.0; } // 0 .. just under 1
        RandomSource source;
    };

    // The partials of one take: the two channels share frequencies and decays (one cymbal)
    // but take their own phases and weights, which gives the pair its width.
    struct Partial
    {
        double frequency;
        double decaySeconds;
        double weight;
    };

    std::vector<Partial> makePartials (const cymbals::Timbre& t, double layerAmount, Uniform& random)
    {
        std::vector<Partial> partials (static_cast<size_t> (t.partials));
        // Ratio of the highest to the lowest partial frequency; positions 0..1 map onto it
        // exponentially.
        const double span = static_cast<double> (t.highestPartialHz) / t.lowestPartialHz;
        // Harder strokes excite the upper partials more.
        const double tilt = 0.6 - 1.5 * t.brightnessPerLayer * layerAmount;

        for (int32_t k = 0; k < t.partials; ++k)
        {
            Partial& p = partials[static_cast<size_t> (k)];
            // Partial k lands at a random point inside the k-th of t.partials equal slices of the
            // log span. With 20 partials, partial 5 lies between 5/20 and 6/20 of the way up.
            const double position = (k + random()) / t.partials; // spread evenly on a log scale
            p.frequency = t.lowestPartialHz * std::pow (span, position);
            const double ratio = t.lowestPartialHz / p.frequency;
            // Higher partials die sooner: one at four times the lowest frequency gets half the
            // base decay, which is then scaled by a random 0.7 to 1.3.
            p.decaySeconds = t.partialDecaySeconds * std::sqrt (ratio) * (0.7 + 0.6 * random());
            // With tilt 0.6 the weight falls with frequency. Harder layers lower the tilt:
            // brightnessPerLayer 0.4 at layerAmount 1 gives tilt 0 and equal base weights, and
            // below 0 the upper partials weigh more. A random factor of 0.5 to 1 follows.
            p.weight = std::pow (ratio, tilt) * (0.5 + 0.5 * random());
        }
        return partials;
    }

    // A Chamberlin state-variable band-pass for the noise.
    struct NoiseFilter
    {
        NoiseFilter (double cutoffHz, double rate)
            : f (2.0 * std::sin (3.141592653589793 * std::min (cutoffHz, rate * 0.2) / rate)) {}

        double process (double in)
        {
            low += f * band;
            const double high = in - low - 0.7 * band;
            band += f * high;
            // Returns the band-pass plus half the high-pass, with the damping fixed at 0.7.
            return band + 0.5 * high;
        }

        double f, low = 0.0, band = 0.0;
    };

    // The channels hear one cymbal from two places: they share the partials' phases up to a
    // small offset and most of the noise, so the pair is wide but still sums well to mono.
    void synthesiseChannel (const cymbals::Timbre& t, const std::vector<Partial>& partials, double layerAmount,
                            uint64_t sharedSeed, uint64_t ownSeed, int32_t frames, float* out)
    {
        Uniform shared (sharedSeed);
        Uniform random (ownSeed);
        const double rate = cymbals::sampleRate;
        const size_t n = partials.size();

        // Each partial is a complex phasor turned and shrunk by one factor per sample.
        std::vector<double> re (n), im (n), turnRe (n), turnIm (n);
        for (size_t k = 0; k < n; ++k)
        {
            // Both channels draw the same shared value, since they get the same sharedSeed, and
            // each adds its own offset of up to ±0.6 radians.
            const double phase = twoPi * shared() + 1.2 * (random() - 0.5);
            const double weight = partials[k].weight * (0.8 + 0.4 * random());
            re[k] = weight * std::cos (phase);
            im[k] = weight * std::sin (phase);
            // Per-sample factor that shrinks the amplitude by a factor of e over decaySeconds; the
            // angle turns the phasor by the partial's frequency each sample.
            const double shrink = std::exp (-1.0 / (partials[k].decaySeconds * rate));
            const double angle = twoPi * partials[k].frequency / rate;
            turnRe[k] = shrink * std::cos (angle);
            turnIm[k] = shrink * std::sin (angle);
        }

        // A sum of n partials with random phases grows about as sqrt(n), so dividing by it keeps
        // the tone level near 1 - noiseLevel whatever the partial count.
        const double partialGain = (1.0 - t.noiseLevel) / std::sqrt (static_cast<double> (n));
        NoiseFilter noiseFilter (t.noiseCutoffHz * (0.8 + 0.4 * layerAmount), rate);
        const double noiseShrink = std::exp (-1.0 / (t.noiseDecaySeconds * rate));
        const int32_t strikeFrames = std::max (1, static_cast<int32_t> (t.strikeSeconds * rate));
        const int32_t attackFrames = static_cast<int32_t> (0.0005 * rate);
        const int32_t fadeFrames = std::max (1, frames / 10);

        double noiseEnvelope = t.noiseLevel;
        for (int32_t i = 0; i < frames; ++i)
        {
            double tone = 0.0;
            for (size_t k = 0; k < n; ++k)
            {
                // The real part is read before the turn, so frame 0 plays the starting phases.
                tone += re[k];
                const double r = re[k] * turnRe[k] - im[k] * turnIm[k];
                im[k] = re[k] * turnIm[k] + im[k] * turnRe[k];
                re[k] = r;
            }

            // Both draws lie in 0..1, so this noise spans -1.4..1.4 with mean zero.
            const double white = 1.6 * shared() + 1.2 * random() - 1.4;
            double y = tone * partialGain + noiseFilter.process (white) * noiseEnvelope;
            noiseEnvelope *= noiseShrink;

            if (i < strikeFrames)
            {
                const double s = 1.0 - static_cast<double> (i) / strikeFrames;
                // The stick transient fades quadratically over strikeFrames and scales with
                // layerAmount, from 0.5 on the softest layer to 1.5 on the hardest.
                y += (1.6 * shared() + 1.2 * random() - 1.4) * s * s * (0.5 + layerAmount);
            }
            if (i < attackFrames)
                y *= static_cast<double> (i) / attackFrames;
            // With 1000 frames the fade covers the last 100: x runs from 1 at frame 900 down to
            // 0.01 at frame 999, and the gain falls from 1 to nearly 0.
            if (i >= frames - fadeFrames)
            {
                // Half a cosine to silence, so the take never ends on a step.
                const double x = static_cast<double> (frames - i) / fadeFrames;
                y *= 0.5 - 0.5 * std::cos (3.141592653589793 * x);
            }

            out[i] = static_cast<float> (y);
        }
    }
}

namespace cymbals
{
    uint64_t TakeSeed (const Instrument& instrument, int32_t layer, int32_t take) noexcept
    {
        uint64_t seed = 0x9E3779B97F4A7C15ULL;
        // Folds note, layer and take into the seed one after another with shifts, xor and a
        // multiply. Instruments are told apart only by note, so two instruments on the same note
        // with equal layer and take get the same seed.
        for (uint64_t part : { static_cast<uint64_t> (instrument.note), static_cast<uint64_t> (layer),
                               static_cast<uint64_t> (take) })
        {
            seed ^= part + 0x632BE59BD9B4E019ULL + (seed << 6) + (seed >> 2);
            seed *= 0xBF58476D1CE4E5B9ULL;
        }
        return seed;
    }

    void SynthesiseTake (const Instrument& instrument, int32_t layer, int32_t take, int32_t frames,
                         float* left, float* right)
    {
        const Timbre& t = instrument.timbre;
        // Runs from 0 on the softest layer to 1 on the hardest; with 3 layers it is 0, 0.5 and 1.
        // A single-layer instrument counts as hardest.
        const double layerAmount = instrument.velocityLayers > 1
                                     ? static_cast<double> (layer) / (instrument.velocityLayers - 1)
                                     : 1.0;

        const uint64_t seed = TakeSeed (instrument, layer, take);
        Uniform random (seed);
        const std::vector<Partial> partials = makePartials (t, layerAmount, random);

        // Both channels get the same shared seed, so their shared() draws are identical, while
        // their own seeds differ through different xor constants.
        const uint64_t sharedSeed = seed ^ 0x3333333333333333ULL;
        synthesiseChannel (t, partials, layerAmount, sharedSeed, seed ^ 0x1111111111111111ULL, frames, left);
        synthesiseChannel (t, partials, layerAmount, sharedSeed, seed ^ 0x2222222222222222ULL, frames, right);

        float peak = 0.0f;
        for (int32_t i = 0; i < frames; ++i)
            peak = std::max ({ peak, std::fabs (left[i]), std::fabs (right[i]) });

        // Softest layer about -10 dBFS, hardest about -0.5 dBFS.
        const float target = 0.32f + 0.62f * static_cast<float> (layerAmount);
        // With 3 layers the targets are 0.32, 0.63 and 0.94. A silent take gets gain 0 instead of
        // a division by zero.
        const float gain = peak > 0.0f ? target / peak : 0.0f;
        for (int32_t i = 0; i < frames; ++i)
        {
            left[i] *= gain;
            right[i] *= gain;
        }
    }
}
