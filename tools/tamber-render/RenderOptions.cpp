#include "RenderOptions.h"

#include <cstdlib>
#include <cstring>

const char* renderUsage()
{
    return "usage: tamber-render --midi IN.mid --out OUT.wav [--rate 44100] [--block 512] [--seconds S] [--loop] [--bits 16|24|32]";
}

std::optional<RenderOptions> parseRenderOptions (int argc, const char* const* argv, std::string& error)
{
    RenderOptions o;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto value = [&] () -> const char* {
            if (i + 1 >= argc)
            {
                error = arg + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };

        if (arg == "--loop")
        {
            o.loop = true;
            continue;
        }

        const char* v = nullptr;
        if (arg == "--midi" || arg == "--out" || arg == "--rate" || arg == "--block" || arg == "--seconds" || arg == "--bits")
            if ((v = value()) == nullptr)
                return std::nullopt;

        if (arg == "--midi")             o.midiPath = v;
        else if (arg == "--out")         o.outPath = v;
        else if (arg == "--rate")        o.rate = std::atof (v);
        else if (arg == "--block")       o.block = std::atoi (v);
        else if (arg == "--seconds")     o.seconds = std::atof (v);
        else if (arg == "--bits")        o.bits = std::atoi (v);
        else
        {
            error = "unknown argument " + arg;
            return std::nullopt;
        }
    }

    if (o.midiPath.empty() || o.outPath.empty())
        error = "--midi and --out are required";
    else if (o.rate < 8000.0 || o.rate > 384000.0)
        error = "--rate must be between 8000 and 384000";
    else if (o.block < 1 || o.block > 65536)
        error = "--block must be between 1 and 65536";
    else if (o.bits != 16 && o.bits != 24 && o.bits != 32)
        error = "--bits must be 16, 24 or 32";
    else if (o.loop && o.seconds <= 0.0)
        error = "--loop needs --seconds";

    if (! error.empty())
        return std::nullopt;
    return o;
}
