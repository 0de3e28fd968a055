#pragma once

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
};

// Parses the command line; on failure returns nothing and fills `error`.
std::optional<RenderOptions> parseRenderOptions (int argc, const char* const* argv, std::string& error);

const char* renderUsage();
