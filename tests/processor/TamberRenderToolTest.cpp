// The offline renderer end to end: MIDI files become WAVs in which each note is heard at its time.
#include "support/TempHome.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <cmath>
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

    // Renders the MIDI file with the given further arguments and reads the WAV back.
    juce::AudioBuffer<float> renderFile (const juce::File& mid, const juce::StringArray& arguments = {})
    {
        const auto wav = juce::File (home).getChildFile (mid.getFileNameWithoutExtension() + ".wav");
        juce::StringArray command { render.getFullPathName(), "--midi", mid.getFullPathName(), "--out", wav.getFullPathName() };
        command.addArray (arguments);

        juce::ChildProcess run;
        EXPECT_TRUE (run.start (command));
        const auto output = run.readAllProcessOutput();
        EXPECT_EQ (run.getExitCode(), 0u) << output;
        EXPECT_TRUE (output.contains ("cpu_seconds_per_audio_second=")) << output;

        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
        if (reader == nullptr)
        {
            ADD_FAILURE() << "no WAV written";
            return {};
        }
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->sampleRate, 44100.0);

        juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    // The first sample index whose magnitude on either channel is above a whisper, -1 for none.
    static int firstSound (const juce::AudioBuffer<float>& audio)
    {
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (std::abs (audio.getSample (0, i)) > 1e-4f || std::abs (audio.getSample (1, i)) > 1e-4f)
                return i;
        return -1;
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

// A program change used to hold every later event until the message thread recalled the program,
// which the offline renderer never ran: the snare after it was never heard. The renderer serves
// the recall after each block, so the snare sounds in its own block, as without the change.
TEST_F (TamberRenderTool, ANoteAfterAProgramChangeSoundsInTime)
{
    struct Case { const char* name; int channel; int block; };
    for (const auto& c : { Case { "drums", 10, 512 }, Case { "first", 1, 512 }, Case { "small", 10, 64 } })
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::programChange (c.channel, 5), 0.0);
        track.addEvent (juce::MidiMessage::noteOn (c.channel, 38, (juce::uint8) 110), 0.5 * 960 * 2);
        track.addEvent (juce::MidiMessage::noteOff (c.channel, 38), 0.6 * 960 * 2);

        juce::MidiFile midiFile;
        midiFile.setTicksPerQuarterNote (960);   // at the default 120 bpm: 1920 ticks a second
        midiFile.addTrack (track);
        const auto mid = juce::File (home).getChildFile (juce::String (c.name) + ".mid");
        {
            juce::FileOutputStream out (mid);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (midiFile.writeTo (out));
        }

        const auto audio = renderFile (mid, { "--block", juce::String (c.block), "--seconds", "1.5" });
        ASSERT_EQ (audio.getNumSamples(), (int) (1.5 * 44100)) << c.name;

        // Every event acts at the start of the block it falls in; the attack takes a few samples
        // to rise above a whisper.
        const int snareBlockStart = (int) (0.5 * 44100) / c.block * c.block;
        const int onset = firstSound (audio);
        EXPECT_GE (onset, snareBlockStart) << c.name;
        EXPECT_LT (onset, snareBlockStart + 16) << c.name;
        EXPECT_GT (audio.getMagnitude (snareBlockStart, (int) (0.2 * 44100)), 0.05f) << c.name;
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
