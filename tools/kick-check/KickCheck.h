#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>

// Looks at a recording in which a kick drum should start some time after the recording began:
// where the first sound starts, how loud the recording was before the moment it should have
// started and after it, and how much of the sound's energy lies below 200 Hz.
namespace KickCheck
{
    struct Report
    {
        double onsetSeconds = -1.0;   // first sample above the silence level; -1 when none
        double peakBeforeDb = -200.0; // loudest sample before the expected start
        double peakAfterDb = -200.0;  // loudest sample from the onset on
        double lowShare = 0.0;        // energy below 200 Hz / all energy, in half a second from the onset
    };

    constexpr double silenceDb = -60.0;
    constexpr double lowLimitHz = 200.0;
    constexpr double windowSeconds = 0.5;

    // `soundAfterSeconds`: the moment before which the recording must be silent.
    Report Analyse (const juce::AudioBuffer<float>& audio, double sampleRate, double soundAfterSeconds);

    // The pass conditions: silent before the expected start, a sound after it that peaks above
    // `minPeakDb` with more than half of its energy below 200 Hz. Empty when all hold, else why not.
    std::string Judge (const Report& report, double soundAfterSeconds, double minPeakDb = -30.0);
}
