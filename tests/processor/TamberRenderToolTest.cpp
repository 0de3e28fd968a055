// The offline renderer end to end: MIDI files become WAVs in which each note is heard at its time.
#include "support/TempHome.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <cmath>

class TamberRenderTool : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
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

    const juce::File bin { TAMBER_BINARY_DIR "/tools/tamber-render" };
    const juce::File render = bin.getChildFile ("tamber-render");
};

TEST_F (TamberRenderTool, RendersEachModuleAtItsTime)
{
    const auto makePattern = bin.getChildFile ("tamber-make-pattern");
    const auto mid = juce::File (home).getChildFile ("modules.mid");

    juce::ChildProcess make;
    ASSERT_TRUE (make.start (juce::StringArray { makePattern.getFullPathName(), "modules", mid.getFullPathName() }));
    make.waitForProcessToFinish (20000);
    ASSERT_EQ (make.getExitCode(), 0u);

    const auto audio = renderFile (mid, { "--block", "256" });
    ASSERT_GT (audio.getNumSamples(), (int) (6 * 44100));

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
