#pragma once

#include <juce_core/juce_core.h>

// Where the cymbal data file is fetched from. The host is a build setting
// (TAMBER_DATA_FILE_HOST); an unconfigured build points at a reserved name that never
// resolves, so it honestly reports the server as unreachable instead of asking a stranger.
namespace Tamber::DataFileAddress
{
    // The fixed path of the data file on the server.
    inline constexpr const char* path = "/products/Tamber/files/Cymbals.bin";

    // "https://" + the configured host + path, or the test base + path while one is set.
    juce::URL Get();

    // Tests only: a full base address ("http://127.0.0.1:40123") used instead of the
    // configured https host; an empty text goes back to the configured one.
    void SetBaseForTests (const juce::String& schemeHostAndPort);
}
