// tamber-kick-check RECORDING.wav SECONDS
// Passes (exit 0) when the recording is silent for its first SECONDS and then holds a kick drum:
// a sound peaking above -30 dBFS with most of its energy below 200 Hz. Prints what it measured.
#include "KickCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <cstdlib>

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: tamber-kick-check RECORDING.wav SECONDS_OF_SILENCE\n");
        return 2;
    }

    char* end = nullptr;
    const double silentSeconds = std::strtod (argv[2], &end);
    if (end == argv[2] || *end != 0 || ! (silentSeconds >= 0.0))
    {
        std::fprintf (stderr, "tamber-kick-check: %s is not a number of seconds\n", argv[2]);
        return 2;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (juce::String::fromUTF8 (argv[1]))));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > (1 << 28))
    {
        std::fprintf (stderr, "tamber-kick-check: cannot read %s as audio\n", argv[1]);
        return 2;
    }

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    const auto report = KickCheck::Analyse (audio, reader->sampleRate, silentSeconds);
    std::printf ("%s: %.2f s at %.0f Hz; peak before %.2f s: %.1f dBFS; sound from %.3f s, peak %.1f dBFS, "
                 "%.0f %% of its energy below 200 Hz\n",
                 argv[1], audio.getNumSamples() / reader->sampleRate, reader->sampleRate, silentSeconds,
                 report.peakBeforeDb, report.onsetSeconds, report.peakAfterDb, 100.0 * report.lowShare);

    const auto problem = KickCheck::Judge (report, silentSeconds);
    if (! problem.empty())
    {
        std::printf ("no kick: %s\n", problem.c_str());
        return 1;
    }
    std::printf ("kick found\n");
    return 0;
}
