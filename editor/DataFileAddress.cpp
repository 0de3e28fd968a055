/*
 * Builds the data file's URL from the build's configured host, or from a base set by tests, with
 * the fixed path appended.
 */
#include "DataFileAddress.h"

#ifndef TAMBER_DATA_FILE_HOST
 #error "TAMBER_DATA_FILE_HOST must be defined by the build"
#endif

namespace
{
    juce::String& testBase()
    {
        // An empty base means the configured host is used.
        static juce::String base;
        return base;
    }
}

juce::URL Tamber::DataFileAddress::Get()
{
    const auto base = testBase().isNotEmpty() ? testBase()
                                              : juce::String ("https://") + TAMBER_DATA_FILE_HOST;
    return juce::URL (base + path);
}

void Tamber::DataFileAddress::SetBaseForTests (const juce::String& schemeHostAndPort)
{
    testBase() = schemeHostAndPort;
}
