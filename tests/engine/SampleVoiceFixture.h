#pragma once

#include "NyxDataFixture.h"

#include "Nyx_Player.h"

#include <functional>
#include <string>

// Small data sets for the sample voice tests: zones that play samples as they are, samples
// whose frames are given by a function, and a player loaded with them.
namespace voicetest
{
    // Keys keyLow..keyHigh, all velocities; no envelope (mode 3), level 1, velocity does not
    // lower the level, no filter, centre pan with a sample pan of 0.5, normal key tracking.
    Nyx::KeyZoneStruct PlainZone (int32_t keyLow = 0, int32_t keyHigh = 127);

    // Magic, the published identity, scrambled data, 0 dB, the given voice mode.
    Nyx::HeaderStruct PlainHeader (int32_t voiceMode = 0);

    // A sample for keys keyLow..keyHigh at rootKey 60 whose frame i of channel c (0 or 1) is
    // value (c, i); sample pan 0.5, trigger 0, no groups, no loop.
    Nyx::SampleSource Sample (int32_t channels, int32_t frames, float sampleRate,
                              const std::function<float (int channel, int frame)>& value,
                              int32_t keyLow = 0, int32_t keyHigh = 127);

    // A sample of frames held at value: short enough to be held whole at 1 kHz.
    Nyx::SampleSource Constant (float value = 0.25f, int32_t frames = 100, int32_t keyLow = 0, int32_t keyHigh = 127);

    // A player with its data file in a temp folder.
    struct LoadedPlayer
    {
        explicit LoadedPlayer (Nyx_Player::StreamingThread streaming = Nyx_Player::StreamingThread::servedByCaller)
            : player (streaming) {}

        // Writes content as "name", prepares the player for rate and loads the file.
        void Load (Nyx::DataFileContent& content, float rate, const std::string& name = "Cymbals.bin");

        // One output sample; in servedByCaller mode the chunk requests are then served at once.
        void Render (float& left, float& right);
        void Render (int samples);

        // Index of the sample record a voice plays, -1 when free.
        int RecordOf (int voice) const;
        Nyx_Voice& Voice (int voice) { return *player.voices[static_cast<size_t> (voice)]; }
        // Voices with a note whose amplitude envelope has not been released or stopped.
        int HeldVoices() const;

        nyxtest::TempFolder folder;
        Nyx_Player player;
        bool serveAfterEachSample = true;
    };

    // Eight samples of seeded noise, 3000 frames at 1 kHz, mono and stereo in turn, all keys;
    // the first four share round-robin group 1. `mark (index, record)` adds what a test needs.
    void AddNoiseSamples (Nyx::DataFileContent& content,
                          const std::function<void (int index, Nyx::SingleSampleStruct& record)>& mark);

    // A dense pattern under the real-time check: 300 blocks of 32 output samples, each after
    // `events (block)`; expects that none of it allocated, locked or waited.
    void ExpectDensePatternRealtimeSafe (Nyx_Player& player, const std::function<void (int block)>& events);

    // The engine's soft clip of a voice sum, for expected outputs.
    float SoftClip (float sum);
}
