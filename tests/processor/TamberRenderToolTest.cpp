// The offline renderer end to end: a MIDI file with one note per drum module becomes a WAV in
// which each note is heard at its time.
#include "support/TempHome.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <vector>

class TamberRenderTool : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        const juce::File bin (TAMBER_BINARY_DIR "/tools/tamber-render");
        render = bin.getChildFile ("tamber-render");
        makePattern = bin.getChildFile ("tamber-make-pattern");
        if (! render.existsAsFile())
            GTEST_SKIP() << "tamber-render is not built";
    }

    // Runs the renderer with `arguments`; its exit code, and its output in `output`.
    int run (const juce::StringArray& arguments, juce::String& output, int timeoutMs = 60000)
    {
        juce::StringArray command { render.getFullPathName() };
        command.addArray (arguments);
        juce::ChildProcess child;
        if (! child.start (command))
            return -1;
        output = child.readAllProcessOutput();
        if (! child.waitForProcessToFinish (timeoutMs))
        {
            child.kill();
            return -2;
        }
        return (int) child.getExitCode();
    }

    juce::File pattern (const char* kind)
    {
        const auto mid = juce::File (home).getChildFile (juce::String (kind) + ".mid");
        juce::ChildProcess make;
        EXPECT_TRUE (make.start (juce::StringArray { makePattern.getFullPathName(), kind, mid.getFullPathName() }));
        make.waitForProcessToFinish (20000);
        return mid;
    }

    juce::File render, makePattern;
};

TEST_F (TamberRenderTool, RendersEachModuleAtItsTime)
{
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

    // Without a data file it says so, and it names what it wrote before the timing lines.
    EXPECT_TRUE (output.contains ("warning: rendering without cymbals: there is no data file")) << output;
    const auto wrote = output.indexOf ("wrote " + wav.getFullPathName() + ": ");
    EXPECT_GE (wrote, 0) << output;
    EXPECT_LT (wrote, output.indexOf ("cpu_seconds_per_audio_second=")) << output;
    EXPECT_TRUE (output.contains ("44100 Hz, 24-bit")) << output;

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

TEST_F (TamberRenderTool, RefusesEveryOptionThatIsNotWhollyValidBeforeRendering)
{
    const auto mid = pattern ("modules");
    const auto wav = juce::File (home).getChildFile ("out.wav");

    const std::vector<juce::StringArray> cases = {
        { "--seconds", "0" }, { "--seconds", "-3" }, { "--seconds", "abc" }, { "--seconds", "nan" },
        { "--seconds", "inf" }, { "--seconds", "97402" }, { "--seconds", "86400" }, { "--seconds", "1e12" },
        { "--rate", "44100abc" }, { "--rate", "" }, { "--rate", "7999" }, { "--block", "12x" }, { "--block", "0" },
        { "--bits", "24.0" }, { "--bits", "8" }, { "--seconds", "6000", "--rate", "384000" }, { "--frobnicate" },
        { "--loop" }, { "--seconds" },
    };
    for (const auto& extra : cases)
    {
        SCOPED_TRACE (extra.joinIntoString (" "));
        juce::StringArray arguments { "--midi", mid.getFullPathName(), "--out", wav.getFullPathName() };
        arguments.addArray (extra);
        juce::String output;
        EXPECT_EQ (run (arguments, output), 2) << output;
        EXPECT_TRUE (output.contains ("usage: tamber-render")) << output;
        EXPECT_FALSE (wav.exists());
    }
}

TEST_F (TamberRenderTool, HelpDescribesTheOptions)
{
    juce::String output;
    EXPECT_EQ (run ({ "--help" }, output), 0) << output;
    for (auto* option : { "--midi", "--out", "--rate", "--block", "--seconds", "--loop", "--bits" })
        EXPECT_TRUE (output.contains (option)) << option;
}

TEST_F (TamberRenderTool, RefusesAnOutputItCannotOrMustNotWriteBeforeRendering)
{
    const auto mid = pattern ("modules");
    const auto midBytes = mid.loadFileAsString();
    const auto emptyFolder = juce::File (home).getChildFile ("empty folder");
    ASSERT_TRUE (emptyFolder.createDirectory());

    struct Case { juce::String out; const char* says; };
    const Case cases[] = {
        { mid.getFullPathName(), "is the MIDI input" },
        { emptyFolder.getFullPathName(), "is a folder" },
        { juce::File (home).getChildFile ("no such folder/out.wav").getFullPathName(), "cannot write" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.out);
        juce::String output;
        // An hour of audio: a check made only after rendering would not end in time.
        EXPECT_EQ (run ({ "--midi", mid.getFullPathName(), "--out", c.out, "--seconds", "3600", "--loop" }, output, 30000), 1) << output;
        EXPECT_TRUE (output.contains (c.says)) << output;
    }

    EXPECT_EQ (mid.loadFileAsString(), midBytes);
    EXPECT_TRUE (emptyFolder.isDirectory());
}

TEST_F (TamberRenderTool, SaysWhyItRendersWithoutTheCymbals)
{
    const auto mid = pattern ("silence");
    const auto wav = juce::File (home).getChildFile ("out.wav");
    const juce::File data (dataFolder() + "Cymbals.bin");
    ASSERT_TRUE (data.getParentDirectory().createDirectory());
    ASSERT_TRUE (data.replaceWithText ("cut off"));

    juce::String output;
    ASSERT_EQ (run ({ "--midi", mid.getFullPathName(), "--out", wav.getFullPathName(), "--seconds", "0.5" }, output), 0) << output;
    EXPECT_TRUE (output.contains ("warning: rendering without cymbals: " + data.getFullPathName() + " has 7 bytes")) << output;
    EXPECT_TRUE (output.contains ("wrote " + wav.getFullPathName() + ": 22050 frames (0.500 s), 44100 Hz, 24-bit")) << output;
}
