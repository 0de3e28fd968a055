// Writes drum patterns as standard MIDI files, for tests and benchmarks of tamber-render.
//   tamber-make-pattern dense OUT.mid [seconds]   sixteenth notes on every module and cymbal
//   tamber-make-pattern modules OUT.mid           notes 36, 38, 48, 45, 41, 37 one second apart
//   tamber-make-pattern silence OUT.mid           nothing but one note-off
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>

namespace
{
    // 960 ticks to the quarter note; the file carries no tempo event, so players take the standard
    // default of 120 beats per minute, which quarterSeconds matches.
    constexpr int ticksPerQuarter = 960;
    constexpr double quarterSeconds = 0.5; // 120 beats per minute

    // Truncates toward zero: 0.05 s becomes 0.05 / 0.5 × 960 = 96 ticks, and one sixteenth, 0.125
    // s, becomes 240.
    int ticksAt (double seconds) { return (int) (seconds / quarterSeconds * ticksPerQuarter); }

    void addNote (juce::MidiMessageSequence& track, int note, int velocity, double seconds)
    {
        // Channel 10 is the General MIDI drum channel; each note lasts 50 ms, so its note-off
        // follows the note-on by 96 ticks.
        track.addEvent (juce::MidiMessage::noteOn (10, note, (juce::uint8) velocity), ticksAt (seconds));
        track.addEvent (juce::MidiMessage::noteOff (10, note), ticksAt (seconds + 0.05));
    }

    juce::MidiMessageSequence densePattern (double seconds)
    {
        juce::MidiMessageSequence track;
        const double sixteenth = quarterSeconds / 4.0;
        // The default 60 seconds give 60 / 0.125 = 480 steps, 30 bars of 16 sixteenths; a
        // fractional last step is dropped.
        const int steps = (int) (seconds / sixteenth);

        for (int s = 0; s < steps; ++s)
        {
            const double t = s * sixteenth;
            const int inBar = s % 16;
            // The hi-hat plays on every step, its velocity cycling through 70, 85, 100 and 115
            // across each beat.
            addNote (track, 42, 70 + (s % 4) * 15, t);                    // closed hi-hat
            if (inBar % 4 == 0)            addNote (track, 36, 120, t);  // kick
            if (inBar == 4 || inBar == 12) addNote (track, 38, 110, t);  // snare
            if (inBar == 6)                addNote (track, 37, 90, t);   // percussion
            if (inBar == 10)               addNote (track, 48, 100, t);  // toms
            if (inBar == 13)               addNote (track, 45, 100, t);
            if (inBar == 14)               addNote (track, 41, 100, t);
            if (inBar == 15)               addNote (track, 46, 90, t);   // open hi-hat
            // Only every fourth bar opens with a crash: s % 64 == 0 holds on steps 0, 64, 128 and
            // so on.
            if (inBar == 0 && s % 64 == 0) addNote (track, 49, 115, t);  // crash
            if (inBar == 8)                addNote (track, 51, 90, t);   // ride
        }
        return track;
    }

    juce::MidiMessageSequence modulePattern()
    {
        juce::MidiMessageSequence track;
        // One full-velocity hit each, at 0.5, 1.5, 2.5, 3.5, 4.5 and 5.5 seconds.
        const int notes[] = { 36, 38, 48, 45, 41, 37 };
        for (int i = 0; i < 6; ++i)
            addNote (track, notes[i], 127, 0.5 + i * 1.0);
        return track;
    }
}

int main (int argc, char* argv[])
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: tamber-make-pattern dense|modules|silence OUT.mid [seconds]\n");
        return 2;
    }

    const juce::String kind (argv[1]);
    juce::MidiMessageSequence track;
    if (kind == "dense")
        track = densePattern (argc > 3 ? std::atof (argv[3]) : 60.0);
    else if (kind == "modules")
        track = modulePattern();
    else if (kind == "silence")
        track.addEvent (juce::MidiMessage::noteOff (10, 36), 0);
    else
    {
        std::fprintf (stderr, "tamber-make-pattern: unknown pattern %s\n", argv[1]);
        return 2;
    }

    // Links each note-on to its note-off within the sequence before it goes into the file.
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (track);

    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    // Deleting first matters because a FileOutputStream on an existing file writes from its end
    // instead of truncating it.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    if (! stream.openedOk() || ! file.writeTo (stream))
    {
        std::fprintf (stderr, "tamber-make-pattern: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
