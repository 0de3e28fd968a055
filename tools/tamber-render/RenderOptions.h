#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct RenderOptions
{
    std::string midiPath;
    std::string outPath;
    double rate = 44100.0;
    int block = 512;
    double seconds = -1.0;  // < 0: the MIDI file's length plus a two-second tail
    bool loop = false;
    int bits = 24;  // 16 or 24 bit integer, or 32 for float samples, which compare exactly
    bool help = false;
};

// Parses the command line strictly: every number must be the whole argument and in range. On
// failure returns nothing and fills `error`. With --help only `help` is set.
std::optional<RenderOptions> parseRenderOptions (int argc, const char* const* argv, std::string& error);

// The number of sample frames of a render of `seconds`, or -1 (with `error` filled) when it
// is shorter than one frame or does not fit an int-indexed buffer or `availableBytes` of
// memory for the render's output and its encoded file.
int64_t renderFrames (double seconds, double rate, int bits, uint64_t availableBytes, std::string& error);

const char* renderUsage();
const char* renderHelp();
