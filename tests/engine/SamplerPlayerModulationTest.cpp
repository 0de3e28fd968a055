// The sample engine's modulation as a whole: MIDI messages reaching their sources, pitch bend
// and the modulation matrix moving a rendered voice, the LFOs and the glide, the string
// resonance in the output, the user parameters handed over from another thread, low sample
// rates, and the audio thread's rules over a cymbal pattern with controllers.
#include "SampleVoiceFixture.h"

#include "support/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

using namespace voicetest;

namespace
{
    constexpr float rate = 1000.0f;

    double Semitones (double ratio) { return 12.0 * std::log2 (ratio); }

    // A long quiet sample held whole in memory, so any increment can be read off the voice.
    Nyx::DataFileContent LongSet (Nyx::HeaderStruct header)
    {
        Nyx::DataFileContent c;
        c.header = header;
        c.zones = { PlainZone() };
        c.samples = { Sample (1, 20000, 1000.0f, [] (int, int frame) { return 0.1f + 0.0001f * static_cast<float> (frame % 7); }) };
        return c;
    }

    struct ModulatedPlayer : LoadedPlayer
    {
        explicit ModulatedPlayer (const Nyx::HeaderStruct& header, float sampleRate = rate)
        {
            player.preloadSeconds = 30.0f;
            auto c = LongSet (header);
            Load (c, sampleRate);
        }

        // The voice's pitch relative to its unmodulated pitch, in semitones, read from how far
        // it moves in one sample.
        double PitchOf (int voice)
        {
            Nyx_Voice& v = Voice (voice);
            const double before = v.position;
            Render (1);
            return Semitones ((v.position - before) / v.baseIncrement);
        }
    };
}

TEST (SamplerMidi, MessagesReachTheirSourcesAndNothingElse)
{
    auto h = PlainHeader();
    h.modWheelAmount = 1.0f;
    h.expressionAmount = 0.5f;
    h.pressureAmount = 2.0f;
    h.bendUp = 2;
    h.bendDown = 12;

    struct Case
    {
        const char* what;
        int status, data1, data2;
        std::function<void (Nyx_Player&)> check;
    };
    const Case cases[] = {
        { "modulation wheel, any channel", 0xB5, 1, 127, [] (Nyx_Player& p) { EXPECT_EQ (p.modulation.modWheel, 1.0f); } },
        { "expression", 0xB0, 11, 127, [] (Nyx_Player& p) { EXPECT_EQ (p.modulation.expression, 0.5f); } },
        { "channel pressure takes data1", 0xD0, 127, 0, [] (Nyx_Player& p) { EXPECT_EQ (p.modulation.pressure, 2.0f); } },
        { "sustain", 0xB0, 64, 64, [] (Nyx_Player& p) { EXPECT_TRUE (p.pedalDown); } },
        { "pitch bend, every voice", 0xE0, 127, 127, [] (Nyx_Player& p) {
              EXPECT_FLOAT_EQ (p.modulation.bend, 16383.0f / 16384.0f - 0.5f);
              for (auto& v : p.voices)
                  EXPECT_DOUBLE_EQ (v->bendOffset, static_cast<double> (p.modulation.bend * (2.0f / 12.0f)));
          } },
        { "bend down uses the down range", 0xE0, 0, 0, [] (Nyx_Player& p) {
              EXPECT_EQ (p.modulation.bend, -0.5f);
              EXPECT_DOUBLE_EQ (p.voices[5]->bendOffset, -0.5);
          } },
        { "note-on", 0x90, 60, 100, [] (Nyx_Player& p) { EXPECT_EQ (p.voices[1]->note, 60); EXPECT_TRUE (p.keyDown[60]); } },
        { "note-on of velocity 0 is a note-off", 0x90, 64, 0, [] (Nyx_Player& p) { EXPECT_FALSE (p.keyDown[64]); } },
        { "note-off", 0x80, 64, 10, [] (Nyx_Player& p) { EXPECT_FALSE (p.keyDown[64]); } },
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        LoadedPlayer p;
        auto content = LongSet (h);
        p.Load (content, rate);
        p.player.NoteOn (64, 100);
        p.player.HandleMidiMessage (c.status, c.data1, c.data2);
        c.check (p.player);
    }

    // Other controllers, polyphonic aftertouch, program change and system messages change
    // nothing the engine holds.
    LoadedPlayer p;
    auto content = LongSet (h);
    p.Load (content, rate);
    for (const auto& m : { std::vector<int> { 0xB0, 7, 127 }, { 0xB0, 2, 127 }, { 0xA0, 60, 127 }, { 0xC0, 3, 0 }, { 0xF8, 0, 0 } })
        p.player.HandleMidiMessage (m[0], m[1], m[2]);
    EXPECT_EQ (p.player.modulation.modWheel, 0.0f);
    EXPECT_EQ (p.player.modulation.expression, 0.0f);
    EXPECT_EQ (p.player.modulation.pressure, 0.0f);
    EXPECT_EQ (p.player.modulation.bend, 0.0f);
    EXPECT_FALSE (p.player.pedalDown);
    EXPECT_EQ (p.player.voices[0]->note, -1);

    // An engine without loaded data ignores everything.
    Nyx_Player unloaded (Nyx_Player::StreamingThread::servedByCaller);
    unloaded.Prepare (rate);
    EXPECT_FALSE (unloaded.IsPlayable());
    unloaded.HandleMidiMessage (0xB0, 1, 127);
    unloaded.HandleMidiMessage (0x90, 60, 100);
    EXPECT_EQ (unloaded.modulation.modWheel, 0.0f);
    EXPECT_FALSE (unloaded.keyDown[60]);
}

TEST (SamplerMidi, FullBendRaisesARenderedVoiceByItsRange)
{
    auto h = PlainHeader();
    h.bendUp = 2;
    h.bendDown = 12;

    // Bent while sounding: the next control tick retunes the voice.
    ModulatedPlayer p (h);
    p.player.NoteOn (60, 100);
    p.Render (4);
    EXPECT_NEAR (p.PitchOf (0), 0.0, 1e-9);
    p.player.HandleMidiMessage (0xE0, 127, 127);
    p.Render (p.player.controlPeriod);
    const double up = p.PitchOf (0);
    EXPECT_LT (up, 2.0); // bend reaches 0.49994, and (1 + x/256)^256 is a little under exp
    EXPECT_GT (up, 1.98);

    p.player.HandleMidiMessage (0xE0, 0, 0);
    p.Render (p.player.controlPeriod);
    EXPECT_NEAR (p.PitchOf (0), -12.0, 0.02);

    // A voice started after the bend takes it at once.
    p.player.NoteOn (72, 100);
    EXPECT_DOUBLE_EQ (p.Voice (1).bendOffset, -0.5);
    p.Render (1);
    EXPECT_NEAR (p.PitchOf (1), -12.0, 0.02);
}

TEST (SamplerMidi, ThePitchSumIsClampedToTwoOctaves)
{
    // The wheel routed to pitch with an amount of 5 asks for far more than two octaves.
    for (const float amount : { 5.0f, -5.0f })
    {
        SCOPED_TRACE (amount);
        auto h = PlainHeader();
        h.modWheelAmount = amount;
        h.pitchSourceA = Nyx::modWheelSource;
        h.bendUp = 12;
        ModulatedPlayer p (h);
        p.player.NoteOn (60, 100);
        p.player.HandleMidiMessage (0xB0, 1, 127);
        p.player.HandleMidiMessage (0xE0, 127, 127);
        p.Render (p.player.controlPeriod);
        EXPECT_NEAR (p.PitchOf (0), amount > 0 ? 24.0 : -24.0, 0.07);
    }
}

TEST (SamplerMidi, HeaderLfoAndAmplitudeRoutingMoveTheVoices)
{
    // A 1 Hz square on LFO 1, depth 1, routed to pitch: half a cycle an octave up, half an
    // octave down. Expression routed to amplitude scales the voice by 1 + expression.
    auto h = PlainHeader();
    h.lfo1Wave = CLfoGen::square;
    h.lfo1Rate = 1.0f;
    h.lfo1Depth = 1.0f;
    h.pitchSourceA = Nyx::lfo1Source;
    h.expressionAmount = -0.5f;
    h.ampSourceB = Nyx::expressionSource;
    ModulatedPlayer p (h);
    p.player.NoteOn (60, 100);

    p.Render (250);
    EXPECT_NEAR (p.PitchOf (0), 12.0, 0.02);
    p.Render (500);
    EXPECT_NEAR (p.PitchOf (0), -12.0, 0.02);

    EXPECT_FLOAT_EQ (p.Voice (0).ampMod, 1.0f);
    p.player.HandleMidiMessage (0xB0, 11, 127);
    p.Render (p.player.controlPeriod);
    EXPECT_FLOAT_EQ (p.Voice (0).ampMod, 0.5f);
}

TEST (SamplerMidi, MonophonicGlideStartsFromNoteZeroAndNoteZeroItselfStaysFinite)
{
    auto h = PlainHeader (2);
    h.portamentoTime = 0.1f;
    ModulatedPlayer p (h);

    // The first note after a rebuild glides up from note 0.
    p.player.NoteOn (60, 100);
    p.Render (1);
    const double start = p.Voice (0).increment / p.Voice (0).baseIncrement;
    EXPECT_LT (start, 0.2);
    p.Render (200);
    EXPECT_NEAR (p.Voice (0).increment / p.Voice (0).baseIncrement, 1.0, 0.01);

    // Note 0 has no ratio of note numbers: its factor is 1.
    p.player.NoteOn (0, 100);
    p.Render (10);
    for (const auto& v : p.player.voices)
        if (v->note == 0)
        {
            EXPECT_TRUE (std::isfinite (v->increment));
            EXPECT_DOUBLE_EQ (v->increment, v->baseIncrement);
        }
}

TEST (SamplerResonance, OutputCarriesTheStringsLeftAtOnceRightSevenMillisecondsLater)
{
    // Two engines play the same note, one with the resonance: their difference is the
    // resonance alone.
    auto plain = PlainHeader();
    auto resonant = PlainHeader();
    resonant.resonanceMode = 2;
    ModulatedPlayer a (plain, 44100.0f), b (resonant, 44100.0f);
    a.player.NoteOn (60, 100);
    b.player.NoteOn (60, 100);

    int firstLeft = -1, firstRight = -1;
    for (int n = 0; n < 2000; ++n)
    {
        float la, ra, lb, rb;
        a.Render (la, ra);
        b.Render (lb, rb);
        if (firstLeft < 0 && lb != la)
            firstLeft = n;
        if (firstRight < 0 && rb != ra)
            firstRight = n;
    }
    EXPECT_GE (firstLeft, 0);
    EXPECT_LT (firstLeft, 20);
    EXPECT_GE (firstRight, 308); // truncate (0.007 x 44100)
    EXPECT_LT (firstRight, 308 + 20);

    // All sounds off clears the strings.
    b.player.AllSoundsOff();
    for (const auto& s : b.player.resonance->strings)
        for (float x : s.buffer)
            ASSERT_EQ (x, 0.0f);
    EXPECT_EQ (b.player.resonance->lowLeft, 0.0f);
}

TEST (SamplerMidi, LowSampleRatesRenderSafely)
{
    // Below about 16.8 kHz the top strings would get no delay at all; every rate here renders
    // the whole keyboard with the resonance, pedal, bend and LFOs without leaving its buffers.
    for (const float sampleRate : { 8000.0f, 11025.0f, 16000.0f, 22050.0f })
    {
        SCOPED_TRACE (sampleRate);
        auto h = PlainHeader();
        h.resonanceMode = 2;
        h.bendUp = 24;
        h.bendDown = 24;
        h.lfo1Wave = CLfoGen::sampleAndHold;
        h.lfo1Rate = 400.0f;
        h.lfo1Depth = 1.0f;
        h.pitchSourceA = Nyx::lfo1Source;
        h.filterSourceA = Nyx::lfo1Source;
        ModulatedPlayer p (h, sampleRate);

        bool finite = true;
        for (int note = 0; note < 128; note += 3)
        {
            p.player.HandleMidiMessage (0x90, note, 100);
            p.player.HandleMidiMessage (0xE0, note % 128, note % 2 == 0 ? 127 : 0);
            if (note % 12 == 0)
                p.player.HandleMidiMessage (0xB0, 64, note % 24 == 0 ? 127 : 0);
            for (int n = 0; n < 200; ++n)
            {
                float l, r;
                p.Render (l, r);
                finite = finite && std::isfinite (l) && std::isfinite (r);
            }
            p.player.HandleMidiMessage (0x80, note, 0);
        }
        EXPECT_TRUE (finite);
    }
}

TEST (SamplerUserParameters, ChangesReachTheEngineAtItsNextSampleOrMessage)
{
    auto h = PlainHeader();
    h.userSlots[0] = { 0, Nyx::FourCharCode ("uzal"), {} };
    h.userSlots[1] = { 0, Nyx::FourCharCode ("upbu"), {} };
    h.userSlots[2] = { 0, Nyx::FourCharCode ("upsr"), {} };
    h.userSlots[3] = { 1, Nyx::FourCharCode ("uzal"), {} }; // one zone only: ignored
    h.userSlots[4] = { 0, Nyx::FourCharCode ("uzkt"), {} };
    ModulatedPlayer p (h);
    p.player.NoteOn (60, 100);
    float before = 0.0f, r = 0.0f;
    p.Render (before, r);

    p.player.setUserParameter (0, 0.9f);
    p.player.setUserParameter (0, 0.5f); // the latest value wins
    p.player.setUserParameter (3, 0.0f);
    EXPECT_EQ (p.player.data.zones[0].level, 1.0f) << "handed over, not written from this call";

    p.Render (1);
    EXPECT_EQ (p.player.data.zones[0].level, 0.5f);
    p.Render (p.player.controlPeriod + 4);
    float after = 0.0f;
    p.Render (after, r);
    EXPECT_NEAR (before, SoftClip (0.1003f), 3e-4f);
    EXPECT_NEAR (after, SoftClip (0.05015f), 2e-4f);

    // Bend range: "upbu" 2.7 is 2 semitones, in time for the bend message that follows.
    p.player.setUserParameter (1, 2.7f);
    p.player.HandleMidiMessage (0xE0, 0, 96);
    EXPECT_EQ (p.player.data.header.bendUp, 2);
    EXPECT_FLOAT_EQ (p.player.globals.bendUpRange, 2.0f / 12.0f);
    p.Render (p.player.controlPeriod);
    EXPECT_NEAR (p.PitchOf (0), 1.0, 0.01);

    // Resonance amount: the input gain at once.
    p.player.setUserParameter (2, 0.2f);
    p.Render (1);
    EXPECT_FLOAT_EQ (p.player.resonance->inputGain, 0.00025f);

    // Transpose: the next voice started in the zone.
    p.player.setUserParameter (4, -12.9f);
    p.player.HandleMidiMessage (0x90, 72, 100);
    EXPECT_NEAR (p.Voice (1).baseIncrement, 1.0, 1e-6) << "72 - 12 plays at the root key's pitch";

    // A rebuild and load bring the file's values back until the processor sends its own.
    p.player.Prepare (rate);
    p.player.LoadDataFile (p.folder.file ("Cymbals.bin"));
    EXPECT_EQ (p.player.data.zones[0].level, 1.0f);
    EXPECT_EQ (p.player.data.zones[0].transpose, 0);
    EXPECT_FLOAT_EQ (p.player.resonance->inputGain, 0.000625f);
}

// Meant for the ThreadSanitizer build: the message thread posts user parameters while the
// audio thread renders; pairs written by one code are never seen torn.
TEST (SamplerUserParametersThreads, PostsFromAnotherThreadWhileRendering)
{
    auto h = PlainHeader();
    h.userSlots[0] = { 0, Nyx::FourCharCode ("ucps"), {} };
    h.userSlots[1] = { 0, Nyx::FourCharCode ("upbd"), {} };
    h.userSlots[2] = { 0, Nyx::FourCharCode ("uzfc"), {} };
    h.pressureAmount = 1.0f;
    ModulatedPlayer p (h);

    std::atomic<bool> done { false };
    std::thread message ([&]
    {
        for (int i = 0; ! done.load(); ++i)
        {
            p.player.setUserParameter (0, static_cast<float> (i % 100) / 100.0f);
            p.player.setUserParameter (1, static_cast<float> (i % 25));
            p.player.setUserParameter (2, static_cast<float> (i % 10) / 10.0f);
            std::this_thread::yield();
        }
    });

    int torn = 0;
    for (int block = 0; block < 400; ++block)
    {
        p.player.HandleMidiMessage (0x90, 40 + block % 40, 100);
        p.player.HandleMidiMessage (0xD0, block % 128, 0);
        p.player.HandleMidiMessage (0xE0, 0, 0);
        for (int n = 0; n < 16; ++n)
        {
            p.Render (1);
            const auto& g = p.player.globals;
            if (g.pressureSmoothing.complement != 1.0f - g.pressureSmoothing.coefficient
                || g.pressureSmoothing.coefficient != Nyx::PressureSmoothingFor (g.pressureSmoothingAmount).coefficient
                || g.bendDownRange != Nyx::BendRange (p.player.data.header.bendDown))
                ++torn;
        }
    }
    done = true;
    message.join();
    EXPECT_EQ (torn, 0);
}

TEST (SamplerRealtime, ControllersPedalAndBendOverACymbalPatternNeitherAllocateNorLock)
{
    if (! rtcheck::available())
        GTEST_SKIP() << "the real-time check is compiled out in sanitizer builds";

    LoadedPlayer p (Nyx_Player::StreamingThread::run);
    Nyx::DataFileContent content;
    content.header = PlainHeader();
    content.header.resonanceMode = 2;
    content.header.modWheelAmount = 0.5f;
    content.header.expressionAmount = 1.0f;
    content.header.pressureAmount = 1.0f;
    content.header.bendUp = 2;
    content.header.bendDown = 2;
    content.header.lfo1Wave = CLfoGen::sampleAndHold;
    content.header.lfo1Rate = 6.0f;
    content.header.lfo1Depth = 0.1f;
    content.header.lfo2Wave = CLfoGen::sine;
    content.header.lfo2Rate = 0.5f;
    content.header.lfo2Depth = 0.2f;
    content.header.pitchSourceA = Nyx::modWheelSource;
    content.header.pitchSourceB = Nyx::lfo1Source;
    content.header.ampSourceA = Nyx::expressionSource;
    content.header.filterSourceA = Nyx::pressureSource;
    content.header.lfo2RateSource = Nyx::lfo1Source;
    content.header.userSlots[0] = { 0, Nyx::FourCharCode ("uzal"), {} };
    content.header.userSlots[1] = { 0, Nyx::FourCharCode ("uzct"), {} };
    auto zone = PlainZone();
    zone.ampEnvMode = 0;
    zone.ampRelease = 0.05f;
    zone.filterType = 1;
    content.zones = { zone };
    AddNoiseSamples (content, [] (int s, Nyx::SingleSampleStruct& record) { record.trigger = s == 6 ? 1 : s == 7 ? 2 : 0; });
    p.player.preloadSeconds = 0.02f;
    p.Load (content, 1000.0f);

    ExpectDensePatternRealtimeSafe (p.player, [&] (int block)
    {
        const int note = 36 + block % 24;
        p.player.HandleMidiMessage (0x99, note, 20 + block % 100);
        if (block % 3 == 0)
            p.player.HandleMidiMessage (0x89, note - 5, 64);
        p.player.HandleMidiMessage (0xB9, 1, block % 128);
        p.player.HandleMidiMessage (0xB9, 11, 127 - block % 128);
        p.player.HandleMidiMessage (0xD9, (block * 7) % 128, 0);
        p.player.HandleMidiMessage (0xE9, block % 128, (block / 3) % 128);
        if (block % 16 == 0)
            p.player.HandleMidiMessage (0xB9, 64, block % 32 == 0 ? 127 : 0);
        p.player.setUserParameter (block % 2, static_cast<float> (block % 10) / 10.0f);
    });
}
