// Renders a standard MIDI file through the instrument, block by block, into a stereo WAV of the
// main bus, and reports how much CPU time the rendering took per second of audio.
#include "PluginProcessor.h"
#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace
{
    // All tracks of the file in one sequence, in seconds.
    juce::MidiMessageSequence readMidi (const juce::File& file, double& lengthSeconds)
    {
        juce::FileInputStream in (file);
        juce::MidiFile midiFile;
        if (! in.openedOk() || ! midiFile.readFrom (in))
            throw std::runtime_error ("cannot read the MIDI file " + file.getFullPathName().toStdString());

        midiFile.convertTimestampTicksToSeconds();

        juce::MidiMessageSequence all;
        for (int t = 0; t < midiFile.getNumTracks(); ++t)
            all.addSequence (*midiFile.getTrack (t), 0.0);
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

    int run (const RenderOptions& o)
    {
        double midiLength = 0.0;
        const auto sequence = readMidi (juce::File::getCurrentWorkingDirectory().getChildFile (o.midiPath), midiLength);
        const double seconds = o.seconds > 0.0 ? o.seconds : midiLength + 2.0;
        const double loopLength = juce::jmax (midiLength, 1.0 / o.rate);
        const auto totalSamples = (juce::int64) (seconds * o.rate);

        // Rendering runs faster than real time and runs no message loop, so the sample engine's
        // chunk requests and a program change's recall are served here after every block.
        TamberAudioProcessor processor (Nyx_Player::StreamingThread::servedByCaller);
        processor.disableNonMainBuses();
        processor.setRateAndBufferSizeDetails (o.rate, o.block);
        processor.prepareToPlay (o.rate, o.block);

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

        const juce::File outFile = juce::File::getCurrentWorkingDirectory().getChildFile (o.outPath);
        outFile.deleteFile();
        std::unique_ptr<juce::OutputStream> stream (outFile.createOutputStream().release());
        if (stream == nullptr)
            throw std::runtime_error ("cannot write " + outFile.getFullPathName().toStdString());

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), o.rate, 2, (unsigned int) o.bits, {}, 0));
        if (writer == nullptr)
            throw std::runtime_error ("cannot create the WAV writer");
        stream.release(); // the writer owns it now
        writer->writeFromAudioSampleBuffer (output, 0, output.getNumSamples());
        writer.reset();

        std::printf ("of which in the kernel: %.6f\n", system / seconds);
        std::printf ("cpu_seconds_per_audio_second=%.6f\n", cpu / seconds);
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
