#pragma once

#include "DataSet.h"
#include "PublishedDataFile.h"

#include <cstdint>
#include <string>

// The cymbal sample engine. It holds the contents of one data file (header, key zones,
// sample records and their preloads) and the engine settings the file's header sets.
// Loading and rebuilding run on the message thread while the render call is not running.
class Nyx_Player
{
public:
    static constexpr int32_t streamingMode = 4;

    Nyx_Player();

    // Silences everything, loads the data file at path into a staging set and, only when
    // the whole load succeeds, puts that set in place of the current one and applies its
    // header. On any failure (unopenable, no magic, foreign identity, unusable header,
    // truncated tables, read error) the current set stays exactly as it was, and loaded
    // stays false until the next rebuild finds it again.
    void LoadDataFile (const std::string& path);

    // Silences every sound. loaded becomes whether sample records are held, so a rebuild
    // whose data-file check fails keeps playing the last successful load.
    void AllSoundsOff();

    // Loading: mode 4 (streaming) in this product; modes 0..3 keep more in memory.
    int32_t loadingMode = streamingMode;
    // A file whose identity word differs from this (when above 0) is refused.
    int32_t identity = Nyx::PublishedDataFile::identity;
    float preloadSeconds = 0.2f;
    bool warmDiskCache = false;
    // The engine may play.
    bool loaded = false;

    // The current data set: header, zones, samples, preloadBuffers and dataFilePath.
    // Before the first load the header is zero apart from the magic "Nyx" and counts of 1,
    // and the record sequences are empty; use samples.size() and zones.size() as counts.
    Nyx::DataSet data;

    // The scrambling key, as text, for the voices' chunk reads.
    char key[Nyx::PublishedDataFile::keyLength + 1];
    int32_t keyLength = Nyx::PublishedDataFile::keyLength;

    float rate = 44100.0f;
    float controlRate = 500.0f;

    // Settings taken from the header at each load.
    float masterGain = 1.0f;    // 10^(masterLevelDb / 20)
    float bendUpRange = 0.0f;   // octaves
    float bendDownRange = 0.0f; // octaves
    float portamentoCoefficient = 0.0f;

    // User-adjustable globals, back to their defaults at every load.
    float resonanceAmount = 0.5f;
    float pedalVelocity = 0.5f;
    float pressureSmoothingAmount = 0.5f;
    float pressureCoefficient = 0.0f;
    float pressureCoefficientComplement = 0.0f; // 1 - pressureCoefficient

private:
    void ResetUserGlobals();
    void ApplyHeader();

    // The one place where a loaded set replaces the current one. Voices, the request queue
    // and the streaming thread refer into the current set, so this runs only while the
    // render call is not running and the streaming thread serves no request.
    void InstallDataSet (Nyx::DataSet&& staging);
};
