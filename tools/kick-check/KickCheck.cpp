/*
 * Measures a rendered kick sound and judges it. Analyse finds the first sample above the silence
 * threshold, the peak levels before the expected start and after the onset, and, from an FFT of
 * the channel sum starting at the onset, the share of energy below lowLimitHz. Judge turns that
 * Report into an empty string when it passes, or a sentence naming the first check that fails.
 */
#include "KickCheck.h"

#include <cmath>
#include <complex>
#include <vector>

namespace KickCheck
{
    namespace
    {
        double toDb (float gain)
        {
            // Zero gain maps to -200 dB instead of the negative infinity that log10(0) gives.
            return gain > 0.0f ? 20.0 * std::log10 ((double) gain) : -200.0;
        }

        // In-place radix-2 transform; the size is a power of two.
        void fft (std::vector<std::complex<double>>& a)
        {
            const size_t n = a.size();
            // First the elements are put in bit-reversed index order; for n = 8, index 1 (001)
            // swaps with 4 (100) and 3 (011) with 6 (110).
            for (size_t i = 1, j = 0; i < n; ++i)
            {
                size_t bit = n >> 1;
                for (; (j & bit) != 0; bit >>= 1)
                    j ^= bit;
                j ^= bit;
                if (i < j)
                    std::swap (a[i], a[j]);
            }
            // Then butterflies combine blocks of 2, 4, ... n, with w stepping through each block's
            // roots of unity.
            for (size_t length = 2; length <= n; length <<= 1)
            {
                const double angle = -2.0 * juce::MathConstants<double>::pi / (double) length;
                const std::complex<double> step (std::cos (angle), std::sin (angle));
                for (size_t start = 0; start < n; start += length)
                {
                    std::complex<double> w (1.0, 0.0);
                    for (size_t k = 0; k < length / 2; ++k)
                    {
                        const auto u = a[start + k];
                        const auto v = a[start + k + length / 2] * w;
                        a[start + k] = u + v;
                        a[start + k + length / 2] = u - v;
                        w *= step;
                    }
                }
            }
        }

        float peakOf (const juce::AudioBuffer<float>& audio, int from, int to)
        {
            float peak = 0.0f;
            for (int c = 0; c < audio.getNumChannels(); ++c)
                for (int i = from; i < to; ++i)
                    peak = std::max (peak, std::abs (audio.getSample (c, i)));
            return peak;
        }
    }

    Report Analyse (const juce::AudioBuffer<float>& audio, double sampleRate, double soundAfterSeconds)
    {
        Report report;
        const int length = audio.getNumSamples();
        const int channels = audio.getNumChannels();
        if (length == 0 || channels == 0 || sampleRate <= 0.0)
            return report;

        const auto silence = (float) juce::Decibels::decibelsToGain (silenceDb);
        int onset = -1;
        // The outer loop stops at the first sample where any channel exceeds the threshold.
        for (int i = 0; i < length && onset < 0; ++i)
            for (int c = 0; c < channels; ++c)
                if (std::abs (audio.getSample (c, i)) > silence)
                    onset = i;

        // The expected start is clamped to the buffer, so a start past the end makes peakBeforeDb
        // measure the whole buffer.
        const int expected = juce::jlimit (0, length, (int) std::lround (soundAfterSeconds * sampleRate));
        report.peakBeforeDb = toDb (peakOf (audio, 0, expected));
        if (onset < 0)
            return report;

        report.onsetSeconds = onset / sampleRate;
        report.peakAfterDb = toDb (peakOf (audio, onset, length));

        // The channels' sum over half a second from the onset (zero-padded to a power of two).
        size_t size = 1;
        // For example, a 0.5 s window at 48000 Hz needs 24000 samples, so size grows to 32768; a
        // window running past the buffer's end leaves the rest zero.
        while ((double) size < windowSeconds * sampleRate)
            size <<= 1;
        std::vector<std::complex<double>> spectrum (size);
        const int windowLength = std::min<int> ((int) (windowSeconds * sampleRate), length - onset);
        for (int i = 0; i < windowLength; ++i)
        {
            double sum = 0.0;
            for (int c = 0; c < channels; ++c)
                sum += audio.getSample (c, onset + i);
            spectrum[(size_t) i] = sum;
        }
        fft (spectrum);

        double low = 0.0, all = 0.0;
        // Bin 0, the constant offset, is left out; bin k lies at k * sampleRate / size Hz, about
        // 1.46 Hz apart at 32768 points and 48000 Hz.
        for (size_t k = 1; k <= size / 2; ++k)
        {
            const double energy = std::norm (spectrum[k]);
            all += energy;
            if ((double) k * sampleRate / (double) size < lowLimitHz)
                low += energy;
        }
        // A window with no energy gives 0 instead of dividing by zero.
        report.lowShare = all > 0.0 ? low / all : 0.0;
        return report;
    }

    std::string Judge (const Report& report, double soundAfterSeconds, double minPeakDb)
    {
        if (report.onsetSeconds < 0.0)
            return "no sound at all";
        if (report.onsetSeconds < soundAfterSeconds)
            return "sound at " + std::to_string (report.onsetSeconds) + " s, before the expected start at "
                   + std::to_string (soundAfterSeconds) + " s";
        if (report.peakAfterDb <= minPeakDb)
            return "the sound peaks at " + std::to_string (report.peakAfterDb) + " dBFS, not above "
                   + std::to_string (minPeakDb);
        if (report.lowShare <= 0.5)
            return "only " + std::to_string (100.0 * report.lowShare) + " % of the energy lies below 200 Hz";
        // The checks run in order and only the first failure is reported; an empty string means
        // the report passed all four.
        return {};
    }
}
