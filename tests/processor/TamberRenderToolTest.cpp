// The offline renderer end to end: a MIDI file with one note per drum module becomes a WAV in
// which each note is heard at its time.
#include "support/TempHome.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

class TamberRenderTool : public TempHomeTest {};

TEST_F (TamberRenderTool, RendersEachModuleAtItsTime)
{
    const juce::File bin (TAMBER_BINARY_DIR "/tools/tamber-render");
    const auto makePattern = bin.getChildFile ("tamber-make-pattern");
    const auto render = bin.getChildFile ("tamber-render");
    if (! render.existsAsFile())
        GTEST_SKIP() << "tamber-render is not built";

    const juce::File dir (home);
    const auto mid = dir.getChildFile ("modules.mid");
    const auto wav = dir.getChildFile ("modules.wav");

    juce::ChildProcess make;
    ASSERT_TRUE (make.start (juce::StringArray { makePattern.getFullPathName(), "modules", mid.getFullPathName() }));
    make.waitForProcessToFinish (20000);
    ASSERT_EQ (make.getExitCode(), 0u);

    juce::ChildProcess run;
    ASSERT_TRUE (run.start (juce::StringArray { render.getFullPathName(), "--midi", mid.getFullPathName(),
                                                "--out", wav.getFullPathName(), "--block", "256" }));
    const auto output = run.readAllProcessOutput();
    ASSERT_EQ (run.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("cpu_seconds_per_audio_second=")) << output;

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 44100.0);

    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    // Notes at 0.5 s + k: loud in the 0.3 s after each, quiet in the 0.2 s before the first.
    EXPECT_LT (audio.getMagnitude (0, 0, (int) (0.45 * 44100)), 1e-4f);
    for (int k = 0; k < 6; ++k)
    {
        const int start = (int) ((0.5 + k) * 44100);
        EXPECT_GT (audio.getMagnitude (start, (int) (0.3 * 44100)), 0.01f) << "note " << k;
    }
}
