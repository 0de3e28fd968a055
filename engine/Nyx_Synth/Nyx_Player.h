#pragma once

#include "CLfoGen.h"
#include "ChunkCache.h"
#include "ChunkHandOver.h"
#include "DataFileReader.h"
#include "DataSet.h"
#include "NyxModulation.h"
#include "NyxStringResonance.h"
#include "NyxUserParameterInbox.h"
#include "NyxUserParameters.h"
#include "Nyx_Voice.h"
#include "PublishedDataFile.h"
#include "SampleCompletion.h"
#include "StreamingPause.h"
#include "VoiceIndexList.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The cymbal sample engine. It holds the contents of one data file (header, key zones,
// sample records and their preloads) and the engine settings the file's header sets, turns
// notes into sample voices and renders them, and streams the samples' later stretches from
// the data file on its own thread (which, in the in-memory loading modes, completes the
// samples loaded only in part instead).
//
// Threads: the MIDI handling, NoteOn, NoteOff, PlayVoice, ProcessSample and ProcessBlock run
// on the audio thread and never wait, allocate or lock. Prepare, LoadDataFile and ReleaseForStop run on
// another thread while the render call is not running; the first two pause the streaming
// thread around what they replace. setUserParameter may be called from any thread.
class Nyx_Player
{
public:
    static constexpr int32_t streamingMode = 4;
    static constexpr int32_t voiceCount = 64; // no more than the bits of activeVoices
    static constexpr int32_t roundRobinGroups = 4096;

    enum class StreamingThread
    {
        run,           // the streaming thread serves chunk requests (the product)
        servedByCaller // no thread: whoever drives the engine calls ServePendingRequests
    };

    explicit Nyx_Player (StreamingThread streaming = StreamingThread::run);
    ~Nyx_Player();

    // Rebuilds the engine in place for a sample rate: 64 new free voices, reserve voice 63,
    // everything silent. loaded becomes whether sample records of an earlier load are held.
    void Prepare (float sampleRate);

    // Silences everything, loads the data file at path into a staging set and, only when
    // the whole load succeeds, puts that set in place of the current one and applies its
    // header. On any failure (unopenable, no magic, foreign identity, unusable header,
    // truncated tables, read error) the current set stays exactly as it was, and loaded
    // stays false until the next rebuild finds it again.
    void LoadDataFile (const std::string& path);

    // The settings a load reads the data file with (loading mode, identity, preload, key).
    Nyx::LoadSettings CurrentLoadSettings() const noexcept;

    // Note messages of the render call (a note-on of velocity 0 is a note-off). Notes outside
    // 0..127 are ignored.
    void NoteOn (int note, int velocity) noexcept;
    void NoteOff (int note, int velocity) noexcept;

    // Starts the sample records that answer note at velocity for a trigger (0 note-on,
    // 1 release, 2 pedal down, 3 pedal up; the pedal triggers use the built-in pedal zone and
    // each record's root key). A note or release outside 0..127 plays nothing.
    void PlayVoice (int note, int velocity, int trigger) noexcept;

    // Silences every sound. loaded becomes whether sample records are held, so a rebuild
    // whose data-file check fails keeps playing the last successful load.
    void AllSoundsOff() noexcept;

    // One output sample: the engine's left and right output (0, 0 while not loaded).
    void ProcessSample (float& outLeft, float& outRight) noexcept;

    // numSamples output samples written to left and right (two separate buffers): bit for bit
    // what ProcessSample gives for each sample in turn, leaving the same state, so the two may
    // be mixed block by block. The one difference: user-parameter changes are taken at the
    // start of the block rather than at every sample. Defined in Nyx_PlayerBlock.cpp.
    void ProcessBlock (float* left, float* right, int numSamples) noexcept;

    // Whether the render call hands MIDI to this engine: loaded, with sample records.
    bool IsPlayable() const noexcept { return loaded && ! data.samples.empty(); }

    // One MIDI message of at most three bytes, after the render call's channel filter and
    // octave shift (status is the whole status byte; its channel is not looked at). Notes,
    // controllers 64 (sustain), 11 (expression) and 1 (modulation), channel pressure and pitch
    // bend; everything else is ignored, and so is every message while not IsPlayable.
    void HandleMidiMessage (int status, int data1, int data2) noexcept;

    // Controller handling, as HandleMidiMessage routes it (data bytes 0..127).
    void SetSustainPedal (int value) noexcept;
    void SetModulationWheel (int value) noexcept;
    void SetExpression (int value) noexcept;
    void SetChannelPressure (int value) noexcept;
    void SetPitchBend (int data1, int data2) noexcept;

    // Writes the field that the data file's user slot (0..6) names, with value in the
    // parameter's own range. Any thread: the change is handed to the audio thread and takes
    // effect at the next MIDI message, rendered sample or rendered block, latest value per
    // slot. The flag is not used.
    void setUserParameter (int slot, float value, bool flag = false) noexcept;

    // The processor's release when audio stops, while the render call is not running: the
    // pedal lifts (the resonance's dampers drop on every string no key holds) and every note
    // from 0 to 127 gets a note-off of velocity 0.
    void ReleaseForStop() noexcept;

    // Serves every waiting chunk request and sample completion (in-memory modes) on the
    // calling thread and returns how many were taken from the queues. Only for
    // StreamingThread::servedByCaller (tests, offline use): with the streaming thread running
    // it does nothing and returns 0.
    int ServePendingRequests() noexcept;

    // Reads the start of the data file so the operating system caches it, and returns the
    // bytes read. Run on the engine's own thread after a load when warmDiskCache is set.
    static size_t ForceDiskCache (const std::string& path);

    // Loading: mode 4 (streaming) in this product; modes 0..3 keep more in memory: 0 reads
    // every sample whole at the load, 1..3 read the preload and complete a sample on the
    // streaming thread when it first plays. Takes effect at the next load.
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

    // The scrambling key, as text, for the chunk reads.
    char key[Nyx::PublishedDataFile::keyLength + 1];
    int32_t keyLength = Nyx::PublishedDataFile::keyLength;

    float rate = 44100.0f;
    float controlRate = 500.0f;

    // 10^(masterLevelDb / 20), from the header at each load.
    float masterGain = 1.0f;

    // Bend ranges and portamento (from the header at each load) and the user-adjustable
    // resonance amount, pedal velocity and pressure smoothing (back to 0.5 at every load and
    // rebuild). Written by the user codes on the audio thread only.
    Nyx::UserGlobals globals;

    // Modulation: the controller sources, the LFOs and the glide of the monophonic modes.
    Nyx::ModulationState modulation;
    std::unique_ptr<CLfoGen> lfo1, lfo2;

    // The 88-string sympathetic resonance, heard when the header's resonanceMode is 2 or more.
    std::unique_ptr<NyxStringResonance> resonance;

    // Voices and their allocation.
    std::vector<std::unique_ptr<Nyx_Voice>> voices;
    // Bit i set for every voice i that may be sounding: a voice sets its bit when it takes a
    // note, and the per-sample walk clears the bits of voices it finds free. Every sounding
    // voice's bit is set, so walking the set bits in ascending order visits the sounding
    // voices in the same order as walking them all.
    uint64_t activeVoices = 0;
    std::array<bool, 128> keyDown {};
    std::array<Nyx::VoiceIndexList, 128> voicesPerKey {};
    int32_t reservedVoice = voiceCount - 1;
    std::array<int32_t, roundRobinGroups> roundRobinPosition {};
    Nyx::KeyZoneStruct pedalZone {};

    bool pedalDown = false;
    int32_t monoNote = -1;
    float monoNoteInverse = 0.0f;
    int32_t monoVelocity = 0;

    int32_t controlCounter = 0;
    int32_t controlPeriod = 88; // rate / 500

    // The pause Prepare and LoadDataFile take around what they replace. Holding it keeps the
    // streaming thread parked between two requests, as a slow start of that thread would.
    Nyx::StreamingPause& StreamingThreadPause() noexcept { return streamingPause; }

    Nyx_Player (const Nyx_Player&) = delete;
    Nyx_Player& operator= (const Nyx_Player&) = delete;

private:
    void ResetUserGlobals() noexcept;
    void ApplyHeader() noexcept;

    // Modulators for the current rate: the two LFOs and the string resonance.
    void BuildModulators();

    // The one place where a loaded set replaces the current one. Voices and chunk requests
    // refer into the current set, so this runs only while the render call is not running
    // and the streaming thread is paused: every voice lets go of the old set, the chunk
    // buffers are sized for the new one and waiting requests are dropped.
    void InstallDataSet (Nyx::DataSet&& staging);

    // Whether the file at path is the one the current set was read from, unchanged since, and
    // would be read with the same settings.
    bool IsUnchangedSinceLoad (const std::string& path, const Nyx::LoadSettings& settings) const noexcept;

    // Puts the current set back as its load left it, as installing a fresh read of the same
    // file would (same conditions as InstallDataSet).
    void RestoreLoadedSet();

    // In-memory modes: fresh completions for the current set.
    void ResetCompletions();

    // Rebuilding thread, streaming thread paused: chunk buffers for the current set, and
    // what the streaming thread reads from.
    void SizeChunkBuffers();
    void SetStreamSource (const std::string& path, bool scrambled);

    // Runs every controlPeriod samples and at the first sample after any PlayVoice.
    void ControlTick() noexcept;

    // Audio thread: the user-parameter changes posted since the last call.
    void ApplyPendingUserParameters() noexcept;

    // Pedal up in the polyphonic modes: release samples for the keys no longer held, then
    // every note-on voice that no held key owns is released.
    void LiftPedalPolyphonic() noexcept;
    bool ResonanceHeard() const noexcept { return data.header.resonanceMode >= 2; }

    int32_t FindCallZone (int note, int velocity, int trigger) const noexcept;
    int32_t ChooseVoice (int key) noexcept;
    void CutVoicesOfGroup (int32_t group, int32_t key, int32_t trigger) noexcept;
    void NoteOffMono (int note) noexcept;
    bool AnyKeyDown() const noexcept;
    bool IsMonophonic() const noexcept { return data.header.voiceMode == 2 || data.header.voiceMode == 3; }
    Nyx_Voice::PitchBend CurrentBend() const noexcept { return { modulation.bend, globals.bendUpRange, globals.bendDownRange }; }

    void StreamingQueueFunctionThread();
    bool ServeNextRequest() noexcept;
    bool ServeNextCompletion() noexcept;

    // Audio thread: the first start of a sample held only in part asks for the rest.
    void RequestCompletion (Nyx::SingleSampleStruct& record, size_t recordIndex) noexcept;

    // The header and records as the current set's load left them, and the settings it was
    // read with.
    struct LoadedRecords
    {
        Nyx::HeaderStruct header {};
        std::vector<Nyx::KeyZoneStruct> zones;
        std::vector<Nyx::SingleSampleStruct> samples;
    };
    LoadedRecords asLoaded;
    struct LoadedWith
    {
        bool known = false;
        int32_t loadingMode = 0;
        int32_t identity = 0;
        float preloadSeconds = 0.0f;
        char key[Nyx::PublishedDataFile::keyLength + 1] {};
    };
    LoadedWith loadedWith;

    Nyx::UserParameterInbox userParameterInbox;
    // The streaming thread sleeps on this until a request is queued (or a pause or stop).
    WakeSignal streamingWork;
    std::unique_ptr<Nyx::ChunkRequestQueue> requestQueue;

    // In-memory modes: per sample record, its completed buffers (replaced only with the data
    // set), and the requests for them. The mode the current set was loaded in.
    std::unique_ptr<Nyx::CompletedSample[]> completedSamples;
    size_t completedSampleCount = 0;
    std::unique_ptr<Nyx::PreloadRequestQueue> preloadQueue;
    int32_t dataLoadingMode = streamingMode;
    std::thread diskCacheThread;
    Nyx::ChunkSource streamSource;
    // Stretches of streamSource that chunk requests have read, lent to the slots that ask for
    // them again. Emptied whenever the source is set, so a load or a rebuild reads the file
    // and checks its floats again.
    Nyx::ChunkCache chunkCache;
    Nyx::StreamingPause streamingPause { streamingWork };
    std::atomic<bool> streamingRun { false };
    std::thread streamingThread;
};
