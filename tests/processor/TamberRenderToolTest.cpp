// The offline renderer end to end: MIDI files become WAVs in which each note is heard at its time.
#include "support/TempHome.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <utility>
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

    // Renders the MIDI file with the given further arguments and reads the WAV back; what the
    // renderer said goes to `said` when given.
    juce::AudioBuffer<float> renderFile (const juce::File& mid, const juce::StringArray& arguments = {},
                                         juce::String* said = nullptr)
    {
        const auto wav = juce::File (home).getChildFile (mid.getFileNameWithoutExtension() + ".wav");
        juce::StringArray command { render.getFullPathName(), "--midi", mid.getFullPathName(), "--out", wav.getFullPathName() };
        command.addArray (arguments);

        juce::ChildProcess run;
        EXPECT_TRUE (run.start (command));
        const auto output = run.readAllProcessOutput();
        EXPECT_EQ (run.getExitCode(), 0u) << output;
        EXPECT_TRUE (output.contains ("cpu_seconds_per_audio_second=")) << output;
        if (said != nullptr)
            *said = output;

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

    // A standard MIDI file of format 1 with the given track count and division in its header,
    // and one chunk of that type around `track` when `track` is not empty.
    juce::File writeMidi (const char* name, int numTracks, int division, const std::vector<juce::uint8>& track,
                          const char* chunkType = "MTrk")
    {
        juce::MemoryOutputStream out;
        out.write ("MThd", 4);
        out.writeIntBigEndian (6);
        out.writeShortBigEndian (1);
        out.writeShortBigEndian ((short) numTracks);
        out.writeShortBigEndian ((short) division);
        if (! track.empty())
        {
            out.write (chunkType, 4);
            out.writeIntBigEndian ((int) track.size());
            out.write (track.data(), track.size());
        }
        const auto mid = juce::File (home).getChildFile (juce::String (name) + ".mid");
        EXPECT_TRUE (mid.replaceWithData (out.getData(), out.getDataSize()));
        return mid;
    }

    // A MIDI file of one track, timed in ticks of 960 a quarter note; at the default 120 bpm
    // that is `ticksPerSecond`.
    static constexpr double ticksPerSecond = 960 * 2;
    juce::File writeSequence (const char* name, const juce::MidiMessageSequence& track)
    {
        juce::MidiFile midiFile;
        midiFile.setTicksPerQuarterNote (960);
        midiFile.addTrack (track);
        const auto mid = juce::File (home).getChildFile (juce::String (name) + ".mid");
        mid.deleteFile();
        juce::FileOutputStream out (mid);
        EXPECT_TRUE (out.openedOk());
        EXPECT_TRUE (midiFile.writeTo (out));
        return mid;
    }

    // The options the SETTINGS page stores, written as the application writes them.
    void storeOptions (const std::vector<std::pair<const char*, const char*>>& values)
    {
        juce::XmlElement root ("PROPERTIES");
        for (const auto& [name, value] : values)
        {
            auto* e = root.createNewChildElement ("VALUE");
            e->setAttribute ("name", name);
            e->setAttribute ("val", value);
        }
        const juce::File file (dataFolder() + "Tamber.globals");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (root.writeTo (file));
    }

    // A track of one snare hit on channel 10: on at `at` ticks, off `length` ticks later.
    static std::vector<juce::uint8> snareTrack (int at, int length)
    {
        std::vector<juce::uint8> bytes;
        auto delta = [&] (int ticks)
        {
            juce::uint8 groups[5];
            int n = 0;
            do { groups[n++] = (juce::uint8) (ticks & 0x7f); ticks >>= 7; } while (ticks > 0);
            while (n > 1)
                bytes.push_back ((juce::uint8) (groups[--n] | 0x80));
            bytes.push_back (groups[0]);
        };
        delta (at);
        bytes.insert (bytes.end(), { 0x99, 38, 110 });
        delta (length);
        bytes.insert (bytes.end(), { 0x89, 38, 0, 0x00, 0xff, 0x2f, 0x00 });
        return bytes;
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
        track.addEvent (juce::MidiMessage::noteOn (c.channel, 38, (juce::uint8) 110), 0.5 * ticksPerSecond);
        track.addEvent (juce::MidiMessage::noteOff (c.channel, 38), 0.6 * ticksPerSecond);

        const auto audio = renderFile (writeSequence (c.name, track), { "--block", juce::String (c.block), "--seconds", "1.5" });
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

// Nothing that would be rendered wrong is rendered at all: a MIDI file whose ticks have no
// length in time or that has nothing to play, a rate the WAV header cannot hold, a length below
// one frame. Each says why and writes nothing.
TEST_F (TamberRenderTool, RefusesMidiWithoutTimingOrTracksAndRatesOrLengthsItCannotWrite)
{
    const auto wav = juce::File (home).getChildFile ("out.wav");
    const auto snare = snareTrack (0, 100);
    const auto fine = writeMidi ("fine", 1, 960, snare);

    struct Case { juce::File mid; juce::StringArray extra; int exitCode; juce::String says; };
    const Case cases[] = {
        // Each tick would be taken for a second: 102 s of one snare hit.
        { writeMidi ("division0", 1, 0, snare), {}, 1, "has a division of 0 ticks per quarter note" },
        { writeMidi ("notracks", 0, 960, {}), {}, 1, "has no tracks" },
        { writeMidi ("otherchunk", 1, 960, snare, "MTxt"), {}, 1, "has no tracks" },
        // SMPTE time: 25 frames of 0 ticks each; 10 frames a second, which no SMPTE time has.
        { writeMidi ("smpte0", 1, 0xe700, snare), {}, 1, "has a division of 0 ticks per SMPTE frame" },
        { writeMidi ("smpte10", 1, 0xf628, snare), {}, 1, "10 frames a second, which is not a SMPTE frame rate" },
        { fine, { "--rate", "44100.5" }, 2, "--rate 44100.5: must be a whole number of Hz" },
        { fine, { "--seconds", "1e-300" }, 2, "a render of 1e-300 s at 44100 Hz is shorter than one sample frame" },
        { fine, { "--seconds", "0.00002", "--rate", "48000" }, 2, "a render of 2e-05 s at 48000 Hz is shorter than one sample frame" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mid.getFileName() + " " + c.extra.joinIntoString (" "));
        juce::StringArray arguments { "--midi", c.mid.getFullPathName(), "--out", wav.getFullPathName() };
        arguments.addArray (c.extra);
        juce::String output;
        EXPECT_EQ (run (arguments, output, 30000), c.exitCode) << output;
        EXPECT_TRUE (output.contains (c.says)) << output;
        EXPECT_FALSE (output.contains ("wrote")) << output;
        EXPECT_FALSE (wav.exists());
        wav.deleteFile();
    }

    // One frame is enough.
    juce::String output;
    EXPECT_EQ (run ({ "--midi", fine.getFullPathName(), "--out", wav.getFullPathName(), "--seconds", "0.0000227" }, output), 0) << output;
    EXPECT_TRUE (output.contains ("1 frames")) << output;
}

// In SMPTE time a tick is a fraction of a frame, whatever the tempo; -29 frames a second is
// drop-frame time, 29.97 frames a second.
TEST_F (TamberRenderTool, AnSmpteDivisionTimesNotesInFramesOfRealTime)
{
    struct Case { const char* name; int division; int ticks; double seconds; };
    const Case cases[] = {
        { "smpte25", 0xe728, 500, 0.5 },                          // 25 frames of 40 ticks
        { "smpte2997", 0xe350, 2398, 2398.0 * 1001.0 / 2400000.0 },  // 29.97 frames of 80 ticks: 1.000166 s
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto audio = renderFile (writeMidi (c.name, 1, c.division, snareTrack (c.ticks, 100)),
                                       { "--block", "64", "--seconds", "1.5" });
        const int blockStart = (int) (c.seconds * 44100) / 64 * 64;
        const int onset = firstSound (audio);
        EXPECT_GE (onset, blockStart);
        EXPECT_LT (onset, blockStart + 16);
    }
}

// Without HOME there is no data folder: the render goes on without cymbals and says why, instead
// of naming an empty path.
TEST_F (TamberRenderTool, WithoutHomeItRendersAndSaysThereIsNoDataFolder)
{
    const juce::File dir (home);
    const auto mid = dir.getChildFile ("silence.mid");
    const auto wav = dir.getChildFile ("silence.wav");

    juce::ChildProcess make;
    ASSERT_TRUE (make.start (juce::StringArray { makePattern.getFullPathName(), "silence", mid.getFullPathName(), "1" }));
    make.waitForProcessToFinish (20000);
    ASSERT_EQ (make.getExitCode(), 0u);

    juce::ChildProcess run;
    ASSERT_TRUE (run.start (juce::StringArray { "env", "-u", "HOME", render.getFullPathName(), "--midi", mid.getFullPathName(),
                                                "--out", wav.getFullPathName() }));
    const auto output = run.readAllProcessOutput();
    ASSERT_EQ (run.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("warning: rendering without cymbals: there is no data folder (HOME is unset")) << output;
    EXPECT_TRUE (wav.existsAsFile());
}

// The renderer plays with the options stored on the SETTINGS page, as the application would; it
// names those that change what is heard, and with none of them it says nothing of the options.
TEST_F (TamberRenderTool, NamesTheStoredOptionsThatChangeWhatItPlays)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (10, 38, (juce::uint8) 110), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (10, 38), 0.1 * ticksPerSecond);
    const auto mid = writeSequence ("snare", track);
    const auto wav = juce::File (home).getChildFile ("out.wav");
    const auto optionsLine = "warning: the options set on SETTINGS (" + juce::String (dataFolder()) + "Tamber.globals) apply: ";

    struct Case { std::vector<std::pair<const char*, const char*>> stored; const char* named; };
    const Case cases[] = {
        { { { "MidiChannel", "10" } }, "MIDI channel 10 only" },
        { { { "OctaveShift", "1" } }, "octave shift one octave down" },
        { { { "OctaveShift", "2" } }, "octave shift one octave up" },
        { { { "ReceiveMidiPC", "0" } }, "program changes ignored" },
        // Named as the processor reads them, not as they are written.
        { { { "OctaveShift", "7" } }, "octave shift one octave up" },
        { { { "ReceiveMidiPC", "true" } }, "program changes ignored" },
        { { { "MidiChannel", "10" }, { "OctaveShift", "2" }, { "ReceiveMidiPC", "0" } },
          "MIDI channel 10 only, octave shift one octave up, program changes ignored" },
        // The defaults, stored or not, and an option that changes nothing the renderer plays.
        { { { "MidiChannel", "17" }, { "OctaveShift", "0" }, { "ReceiveMidiPC", "1" } }, nullptr },
        { { { "ResetAllPhases", "1" } }, nullptr },
        { {}, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.named != nullptr ? c.named : "defaults");
        storeOptions (c.stored);
        juce::String output;
        ASSERT_EQ (run ({ "--midi", mid.getFullPathName(), "--out", wav.getFullPathName(), "--seconds", "0.2" }, output), 0) << output;
        if (c.named != nullptr)
            EXPECT_TRUE (output.contains (optionsLine + c.named + "\n")) << output;
        else
            EXPECT_FALSE (output.contains ("options set on SETTINGS")) << output;
        // The file's one note is on channel 10, which every case lets through.
        EXPECT_FALSE (output.contains ("of the MIDI file ignored")) << output;
    }
}

// With the MIDI channel option at one channel, notes on the others are dropped, and the render
// would be silent without a word: it counts them as the processor filters them.
TEST_F (TamberRenderTool, WarnsOfTheNotesTheMidiChannelOptionLeavesOut)
{
    // Three note-ons on channel 1, one on channel 10 at 1 s, and a note-on of velocity 0 on
    // channel 1, which is a note-off.
    juce::MidiMessageSequence track;
    for (int i = 0; i < 3; ++i)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 110), 0.2 * i * ticksPerSecond);
        track.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 0), (0.2 * i + 0.1) * ticksPerSecond);
    }
    track.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 110), 1.0 * ticksPerSecond);
    track.addEvent (juce::MidiMessage::noteOff (10, 36), 1.1 * ticksPerSecond);
    const auto mid = writeSequence ("channels", track);

    struct Case { const char* channel; const char* says; bool channel1Heard, channel10Heard; };
    const Case cases[] = {
        { "10", "warning: 3 note-ons of the MIDI file ignored, on other channels than the options allow (MIDI channel 10 only)", false, true },
        { "1", "warning: 1 note-on of the MIDI file ignored, on other channels than the options allow (MIDI channel 1 only)", true, false },
        // A damaged value at or below 16 lets no channel through, in the processor as here.
        { "0", "warning: 4 note-ons of the MIDI file ignored, on other channels than the options allow (MIDI channel 0, which lets no channel through)", false, false },
        { "17", nullptr, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channel);
        storeOptions ({ { "MidiChannel", c.channel } });
        juce::String output;
        const auto audio = renderFile (mid, { "--seconds", "1.5", "--bits", "32" }, &output);
        ASSERT_EQ (audio.getNumSamples(), (int) (1.5 * 44100));
        if (c.says != nullptr)
            EXPECT_TRUE (output.contains (juce::String (c.says) + "\n")) << output;
        else
            EXPECT_FALSE (output.contains ("of the MIDI file ignored")) << output;

        // The warning matches what is heard: each channel's notes sound only where let through.
        EXPECT_EQ (audio.getMagnitude (0, (int) (0.95 * 44100)) > 0.01f, c.channel1Heard);
        // The channel-10 kick at 1 s, which acts from the start of its block; a snare's tail may
        // reach into its window, so only where it is let through.
        if (c.channel10Heard)
            EXPECT_GT (audio.getMagnitude ((int) (0.95 * 44100), (int) (0.3 * 44100)), 0.01f);
        else if (! c.channel1Heard)
            EXPECT_EQ (audio.getMagnitude (0, audio.getNumSamples()), 0.0f);
    }
}
