// Renders a standard MIDI file through the instrument, block by block, into a stereo WAV of the
// main bus, and reports how much CPU time the rendering took per second of audio.
#include "PluginProcessor.h"
#include "RenderOptions.h"
#include "SafeFileWriter.h"
#include "PublishedDataFile.h"
#include "MidiChannel.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Ticks per second of a division in SMPTE time (its top byte negative): minus the frame
    // rate in the top byte, ticks per frame in the low one. The reader would take -29, which
    // stands for the 29.97 frames of drop-frame time, as 29, and divide by zero ticks per frame.
    double smpteTicksPerSecond (int division, const std::string& name)
    {
        const auto bits = (juce::uint16) division;
        const int framesPerSecond = 256 - (bits >> 8);
        const int ticksPerFrame = bits & 0xff;

        double frameRate = 0.0;
        switch (framesPerSecond)
        {
            case 24: case 25: case 30: frameRate = framesPerSecond; break;
            case 29:                   frameRate = 30000.0 / 1001.0; break;
            default:
                throw std::runtime_error ("the MIDI file " + name + " counts time in " + std::to_string (framesPerSecond)
                                          + " frames a second, which is not a SMPTE frame rate (24, 25, 29 or 30)");
        }
        if (ticksPerFrame == 0)
            throw std::runtime_error ("the MIDI file " + name + " has a division of 0 ticks per SMPTE frame");
        return frameRate * ticksPerFrame;
    }

    // All tracks of the file in one sequence, in seconds.
    juce::MidiMessageSequence readMidi (const juce::File& file, double& lengthSeconds)
    {
        const auto name = file.getFullPathName().toStdString();
        juce::FileInputStream in (file);
        juce::MidiFile midiFile;
        if (! in.openedOk() || ! midiFile.readFrom (in))
            throw std::runtime_error ("cannot read the MIDI file " + name);

        // Chunks of other types are skipped: a file of nothing else has nothing to play.
        if (midiFile.getNumTracks() == 0)
            throw std::runtime_error ("the MIDI file " + name + " has no tracks");

        // Ticks per quarter note, with the tempo map, or ticks of SMPTE frames. A division of
        // 0 ticks per quarter note would leave every time in ticks, each taken for a second.
        const int division = midiFile.getTimeFormat();
        if (division == 0)
            throw std::runtime_error ("the MIDI file " + name + " has a division of 0 ticks per quarter note");
        const double smpteTicks = division < 0 ? smpteTicksPerSecond (division, name) : 0.0;
        if (division > 0)
            midiFile.convertTimestampTicksToSeconds();

        juce::MidiMessageSequence all;
        for (int t = 0; t < midiFile.getNumTracks(); ++t)
            all.addSequence (*midiFile.getTrack (t), 0.0);
        if (smpteTicks > 0.0)
            for (auto* event : all)
                event->message.setTimeStamp (event->message.getTimeStamp() / smpteTicks);
        all.updateMatchedPairs();

        lengthSeconds = all.getEndTime();
        return all;
    }

    double processCpuSeconds()
    {
        timespec ts {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &ts);
        return (double) ts.tv_sec + (double) ts.tv_nsec * 1e-9;
    }

    // The process's kernel time so far: the sample engine's file reads show up here.
    double processSystemSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_stime.tv_sec + (double) usage.ru_stime.tv_usec * 1e-6;
    }

    bool sameFile (const juce::File& a, const juce::File& b)
    {
        struct stat sa {}, sb {};
        if (::stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0)
            return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
        return a == b;
    }

    // Before any work: the output must be a file (not a folder, not the MIDI input) in a folder
    // where a file can be made, and not write-protected.
    void checkOutput (const juce::File& out, const juce::File& midi)
    {
        const auto path = out.getFullPathName().toStdString();
        if (out.isDirectory())
            throw std::runtime_error ("the output " + path + " is a folder");
        if (sameFile (out, midi))
            throw std::runtime_error ("the output " + path + " is the MIDI input");

        const auto target = out.isSymbolicLink() ? out.getLinkedTarget() : out;
        struct stat info {};
        if (::stat (target.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & 0222) == 0)
            throw std::runtime_error ("the output " + path + " is write-protected");

        const auto probe = target.getParentDirectory().getChildFile (".tamber-render-probe-" + juce::String (::getpid()));
        const int fd = ::open (probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw std::runtime_error ("cannot write " + path + ": " + std::strerror (errno));
        ::close (fd);
        ::unlink (probe.getFullPathName().toRawUTF8());
    }

    // Why the render will have no cymbals, or nothing when the data file loaded.
    juce::String dataFileProblem (TamberAudioProcessor& processor)
    {
        // Without a usable HOME the instrument has no data folder, so no path to name.
        if (processor.dataFilePath.isEmpty())
            return "there is no data folder (HOME is unset or not an absolute path)";
        const juce::File file (processor.dataFilePath);
        const auto path = file.getFullPathName();
        if (! file.exists())
            return "there is no data file " + path;
        if (! file.existsAsFile())
            return path + " is not a file";
        if ((juce::uint64) file.getSize() != Nyx::PublishedDataFile::byteSize)
            return path + " has " + juce::String (file.getSize()) + " bytes, not the "
                   + juce::String (Nyx::PublishedDataFile::byteSize) + " of the published data file";
        if (! processor.sampler->loaded)
            return path + " cannot be loaded (damaged or unreadable)";
        return {};
    }

    // The MIDI channel option as it acts: one channel, or (a damaged value) none.
    juce::String channelOptionText (int setting)
    {
        if (Tamber::MidiChannel::isSingleChannel (setting))
            return "MIDI channel " + juce::String (setting) + " only";
        return "MIDI channel " + juce::String (setting) + ", which lets no channel through";
    }

    // The options stored on the SETTINGS page that change what is played, as the processor took
    // them from the data folder; empty when every one is at its default. The render is made with
    // them, as the application would play, so the user is told which.
    juce::String optionsInEffect (const TamberAudioProcessor& processor)
    {
        juce::StringArray named;
        const int channel = processor.midiChannel.load();
        if (! Tamber::MidiChannel::receivesEveryChannel (channel))
            named.add (channelOptionText (channel));
        if (const int shift = processor.octaveShift.load(); shift != 0)
            named.add (shift < 0 ? "octave shift one octave down" : "octave shift one octave up");
        if (! processor.receiveMidiPC.load())
            named.add ("program changes ignored");
        return named.joinIntoString (", ");
    }

    // The file's note-ons that the MIDI channel option keeps from the instrument, by the
    // processor's own rule.
    int noteOnsFilteredOut (const juce::MidiMessageSequence& sequence, int channelSetting)
    {
        int count = 0;
        for (const auto* event : sequence)
            if (event->message.isNoteOn() && ! Tamber::MidiChannel::receives (channelSetting, event->message.getChannel()))
                ++count;
        return count;
    }

    int run (const RenderOptions& o)
    {
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        const auto midiFile = cwd.getChildFile (o.midiPath);
        const auto outFile = cwd.getChildFile (o.outPath);
        checkOutput (outFile, midiFile);

        double midiLength = 0.0;
        const auto sequence = readMidi (midiFile, midiLength);
        const double seconds = o.seconds > 0.0 ? o.seconds : midiLength + 2.0;
        const double loopLength = juce::jmax (midiLength, 1.0 / o.rate);

        std::string sizeError;
        const auto memory = (juce::uint64) juce::SystemStats::getMemorySizeInMegabytes() * 1048576u / 2u;
        const auto totalSamples = (juce::int64) renderFrames (seconds, o.rate, o.bits, memory, sizeError);
        if (totalSamples < 0)
            throw std::runtime_error (sizeError);

        // Rendering runs faster than real time and runs no message loop, so the sample engine's
        // chunk requests and a program change's recall are served here after every block.
        TamberAudioProcessor processor (Nyx_Player::StreamingThread::servedByCaller);
        processor.disableNonMainBuses();
        processor.setRateAndBufferSizeDetails (o.rate, o.block);
        processor.prepareToPlay (o.rate, o.block);

        const auto problem = dataFileProblem (processor);
        if (problem.isNotEmpty())
            std::fprintf (stderr, "tamber-render: warning: rendering without cymbals: %s\n", problem.toRawUTF8());

        const auto options = optionsInEffect (processor);
        if (options.isNotEmpty())
            std::fprintf (stderr, "tamber-render: warning: the options set on SETTINGS (%sTamber.globals) apply: %s\n",
                          processor.dataFolder.toRawUTF8(), options.toRawUTF8());

        const int channelSetting = processor.midiChannel.load();
        if (const int ignored = noteOnsFilteredOut (sequence, channelSetting); ignored > 0)
            std::fprintf (stderr, "tamber-render: warning: %d note-on%s of the MIDI file ignored, on other channels than the options allow (%s)\n",
                          ignored, ignored == 1 ? "" : "s", channelOptionText (channelSetting).toRawUTF8());

        juce::AudioBuffer<float> block (2, o.block);
        juce::AudioBuffer<float> output (2, (int) totalSamples);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        // Touch every page of the output now: first-touch page faults would otherwise be counted
        // as the instrument's CPU time.
        for (int c = 0; c < output.getNumChannels(); ++c)
            juce::FloatVectorOperations::clear (output.getWritePointer (c), output.getNumSamples());

        const double cpuStart = processCpuSeconds();
        const double systemStart = processSystemSeconds();

        for (juce::int64 start = 0; start < totalSamples; start += o.block)
        {
            const int n = (int) juce::jmin<juce::int64> (o.block, totalSamples - start);
            const double t0 = (double) start / o.rate, t1 = (double) (start + n) / o.rate;

            midi.clear();
            auto addEventsBetween = [&] (double from, double to, double offset) {
                for (int i = sequence.getNextIndexAtTime (from); i < sequence.getNumEvents(); ++i)
                {
                    const auto& m = sequence.getEventPointer (i)->message;
                    if (m.getTimeStamp() >= to)
                        break;
                    if (! m.isMetaEvent())
                        midi.addEvent (m, (int) ((m.getTimeStamp() + offset - t0) * o.rate));
                }
            };

            if (o.loop)
            {
                // The window [t0, t1) may wrap around the end of the loop.
                const double base = std::floor (t0 / loopLength) * loopLength;
                addEventsBetween (t0 - base, juce::jmin (t1 - base, loopLength), base);
                if (t1 - base > loopLength)
                    addEventsBetween (0.0, t1 - base - loopLength, base + loopLength);
            }
            else
            {
                addEventsBetween (t0, t1, 0.0);
            }

            block.setSize (2, n, false, false, true);
            processor.processBlock (block, midi);
            processor.ServeHandOvers();
            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, (int) start, block, c, 0, n);
        }

        const double cpu = processCpuSeconds() - cpuStart;
        const double system = processSystemSeconds() - systemStart;
        processor.releaseResources();

        // The whole file is made in memory and replaces the output in one step, so a failed
        // write leaves whatever was there.
        juce::MemoryBlock encoded;
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (encoded, false),
                                                                                  o.rate, 2, (unsigned int) o.bits, {}, 0));
            if (writer == nullptr)
                throw std::runtime_error ("cannot create the WAV writer");
            if (! writer->writeFromAudioSampleBuffer (output, 0, output.getNumSamples()))
                throw std::runtime_error ("cannot encode the WAV file");
        } // the writer completes the header and the stream as it goes

        juce::String error;
        if (! Tamber::WriteFileSafely (outFile, encoded.getData(), encoded.getSize(), &error))
            throw std::runtime_error (error.toStdString());

        std::printf ("wrote %s: %lld frames (%.3f s), %d Hz, %d-bit%s, stereo\n", outFile.getFullPathName().toRawUTF8(),
                     (long long) totalSamples, (double) totalSamples / o.rate, (int) o.rate, o.bits, o.bits == 32 ? " float" : "");
        std::printf ("cpu_seconds_per_audio_second=%.6f\n", cpu / seconds);
        std::printf ("of which in the kernel: %.6f\n", system / seconds);
        return 0;
    }
}

int main (int argc, char* argv[])
{
    std::string error;
    const auto options = parseRenderOptions (argc, argv, error);
    if (! options)
    {
        std::fprintf (stderr, "tamber-render: %s\n%s\n", error.c_str(), renderUsage());
        return 2;
    }

    if (options->help)
    {
        std::printf ("%s\n%s\n", renderUsage(), renderHelp());
        return 0;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    try
    {
        return run (*options);
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "tamber-render: %s\n", e.what());
        return 1;
    }
}
