/*
 * Parses tamber-render's command line into RenderOptions and checks that the requested length can
 * be rendered. parseRenderOptions reads each option and its value, checking its range as it goes,
 * then calls renderFrames with an unlimited byte budget so that only the frame count is tested.
 * renderFrames turns seconds and rate into a frame count and refuses one below a single frame, one
 * beyond an int index, or one whose buffers exceed the bytes it is given. Failures come back as a
 * message in `error`, and readNumber and readInteger refuse any text that is not wholly a number.
 */
#include "RenderOptions.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>

namespace
{
    // The whole text is one finite decimal number.
    bool readNumber (const char* text, double& value)
    {
        // strtod and strtol skip leading white space themselves, so it is refused here to keep "
        // 5" from passing as a whole number.
        if (text == nullptr || *text == 0 || std::strchr (" \t\n", *text) != nullptr)
            return false;
        char* end = nullptr;
        errno = 0;
        value = std::strtod (text, &end);
        // errno catches values out of range, such as 1e999 or an underflow, and isfinite refuses
        // "inf" and "nan", which strtod accepts.
        return errno == 0 && end != text && *end == 0 && std::isfinite (value);
    }

    // Seconds as a person writes them: "1e-300", "0.5", "97402".
    std::string secondsText (double seconds)
    {
        char text[32];
        // %g keeps six significant digits and switches to an exponent for very small or very large
        // values.
        std::snprintf (text, sizeof (text), "%g", seconds);
        return text;
    }

    // The whole text is a decimal integer within int.
    bool readInteger (const char* text, int& value)
    {
        if (text == nullptr || *text == 0 || std::strchr (" \t\n", *text) != nullptr)
            return false;
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol (text, &end, 10);
        // The INT_MIN and INT_MAX test matters where long is wider than int; where both have the
        // same width, errno reports the overflow instead.
        if (errno != 0 || end == text || *end != 0 || n < INT_MIN || n > INT_MAX)
            return false;
        value = (int) n;
        return true;
    }
}

const char* renderUsage()
{
    return "usage: tamber-render --midi IN.mid --out OUT.wav [--rate 44100] [--block 512] [--seconds S] [--loop] [--bits 16|24|32]";
}

const char* renderHelp()
{
    return "Renders a standard MIDI file through the instrument into a stereo WAV file.\n"
           "  --midi IN.mid     the MIDI file to play (all tracks)\n"
           "  --out OUT.wav     the WAV file to write (not the MIDI file, not a folder)\n"
           "  --rate R          sample rate in whole Hz, 8000 to 384000 (default 44100)\n"
           "  --block N         samples per processing block, 1 to 65536 (default 512)\n"
           "  --seconds S       length in seconds, one sample frame or more (default: the MIDI file plus 2 s)\n"
           "  --loop            repeat the MIDI file until --seconds is reached\n"
           "  --bits 16|24|32   16 or 24 bit integer, or 32 bit float samples (default 24)\n"
           "  --help            this text\n"
           "The cymbals come from Cymbals.bin in ~/.config/Corvane/Tamber; without a valid one\n"
           "only the drum modules and the effects are heard, as a warning on standard error says.\n"
           "The options set on the SETTINGS page (MIDI channel, octave shift, program changes) apply\n"
           "as stored there; a warning names those that change what is played, and the note-ons\n"
           "the MIDI channel option leaves out.\n"
           "On success it names the file it wrote, then the CPU time spent per second of audio.";
}

std::optional<RenderOptions> parseRenderOptions (int argc, const char* const* argv, std::string& error)
{
    RenderOptions o;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];

        // Arguments after --help are not looked at, while an error in one before it has already
        // been reported.
        if (arg == "--help" || arg == "-h")
        {
            RenderOptions help;
            help.help = true;
            return help;
        }

        if (arg == "--loop")
        {
            o.loop = true;
            continue;
        }

        // Only these six take a value; anything else, a stray file name included, is an error.
        if (arg != "--midi" && arg != "--out" && arg != "--rate" && arg != "--block" && arg != "--seconds" && arg != "--bits")
        {
            error = "unknown argument " + arg;
            return std::nullopt;
        }

        if (i + 1 >= argc)
        {
            error = arg + " needs a value";
            return std::nullopt;
        }

        // The next argument is taken as the value even when it looks like an option: "--midi
        // --out" makes "--out" the MIDI file name.
        const char* v = argv[++i];
        bool ok = true;

        // Paths accept any text here; "--rate 44100.5" passes readNumber but fails the
        // whole-number test below.
        if (arg == "--midi")             o.midiPath = v;
        else if (arg == "--out")         o.outPath = v;
        else if (arg == "--rate")        ok = readNumber (v, o.rate) && o.rate >= 8000.0 && o.rate <= 384000.0
                                              && o.rate == std::floor (o.rate);   // the WAV header holds whole Hz
        else if (arg == "--block")       ok = readInteger (v, o.block) && o.block >= 1 && o.block <= 65536;
        else if (arg == "--seconds")     ok = readNumber (v, o.seconds) && o.seconds > 0.0;
        else if (arg == "--bits")        ok = readInteger (v, o.bits) && (o.bits == 16 || o.bits == 24 || o.bits == 32);

        if (! ok)
        {
            static const char* const ranges[][2] = {
                { "--rate", "a whole number of Hz from 8000 to 384000" },
                { "--block", "a whole number from 1 to 65536" },
                { "--seconds", "a number of seconds above 0" },
                { "--bits", "16, 24 or 32" },
            };
            // Each option whose check can fail has a row, so "--block 0" gives "--block 0: must be
            // a whole number from 1 to 65536".
            const char* wanted = "";
            for (const auto& r : ranges)
                if (arg == r[0])
                    wanted = r[1];
            error = arg + " " + v + ": must be " + wanted;
            return std::nullopt;
        }

        // Checked only after the value has been stored; an empty name ends the parse either way.
        if ((arg == "--midi" || arg == "--out") && *v == 0)
        {
            error = arg + " needs a file name";
            return std::nullopt;
        }
    }

    // Because --seconds refuses values not above 0, a seconds value that is not above 0 here can
    // only be the starting one, meaning no length was given.
    if (o.midiPath.empty() || o.outPath.empty())
        error = "--midi and --out are required";
    else if (o.loop && o.seconds <= 0.0)
        error = "--loop needs --seconds";
    else if (o.seconds > 0.0)
        renderFrames (o.seconds, o.rate, o.bits, UINT64_MAX, error); // a frame or more, in an int-indexed buffer

    if (! error.empty())
        return std::nullopt;
    return o;
}

int64_t renderFrames (double seconds, double rate, int bits, uint64_t availableBytes, std::string& error)
{
    // Partial frames are dropped: 0.5 s at 44100 Hz is 22050 frames, while 0.00001 s is 0.441
    // frames, floored to 0.
    const double frames = std::floor (seconds * rate);

    // A WAV file without a single frame would be reported as a render.
    if (frames == 0.0)
    {
        error = "a render of " + secondsText (seconds) + " s at " + std::to_string ((int) rate)
                + " Hz is shorter than one sample frame (" + secondsText (1.0 / rate) + " s)";
        return -1;
    }

    // The output buffer is indexed by int.
    if (! (frames >= 0.0) || frames > (double) INT_MAX)
    {
        error = "a render of " + secondsText (seconds) + " s at " + std::to_string ((int) rate)
                + " Hz has more samples than it can hold (at most " + std::to_string ((int64_t) INT_MAX / (int64_t) rate) + " s)";
        return -1;
    }

    // Two channels of float samples, then the file's bytes, both in memory at once.
    const double bytes = frames * 2.0 * (4.0 + bits / 8.0);
    if (bytes > (double) availableBytes)
    {
        error = "a render of " + secondsText (seconds) + " s at " + std::to_string ((int) rate) + " Hz needs "
                + std::to_string ((int64_t) (bytes / 1048576.0)) + " MB of memory; "
                + std::to_string ((int64_t) (availableBytes / 1048576)) + " MB may be used";
        return -1;
    }

    // The count fits in an int by now, though it is returned as int64_t.
    return (int64_t) frames;
}
