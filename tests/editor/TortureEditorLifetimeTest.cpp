// The editor's whole lifetime under load: while another thread renders blocks with MIDI as an
// audio device would, editors are opened and closed many times, and each one is driven through
// pages, programs, knobs, pads, dialogs, the about screen and the pad board (switched off in the
// middle of its opening), while the engine is rebuilt under suspended processing as the shell
// does. Nothing may crash, leak or race, and the render call may never allocate or lock.
//
// The number of open/close cycles is 200; sanitizer builds stop earlier when their time budget is
// spent (at least 20 cycles). TAMBER_TORTURE_CYCLES sets another count for longer runs.
#include "EditorFixture.h"

#include "support/RealtimeCheck.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define TAMBER_TORTURE_SANITIZED 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define TAMBER_TORTURE_SANITIZED 1
 #endif
#endif

namespace
{
    // What an audio device does with the processor: under the processor's callback lock, a
    // suspended processor gets silence, any other gets a render call with the MIDI that arrived.
    // Only the render call itself is held to the real-time rules; the lock is the device's.
    class RenderThread
    {
    public:
        RenderThread (TamberAudioProcessor& p, int maxBlock) : processor (p), blockSize (maxBlock)
        {
            thread = std::thread ([this] { run(); });
        }

        ~RenderThread() { stop(); }

        void stop()
        {
            keepGoing = false;
            if (thread.joinable())
                thread.join();
        }

        std::atomic<int> blocks { 0 };
        std::atomic<int> badSamples { 0 };

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);
            juce::Random random (77);
            int block = 0;

            while (keepGoing.load())
            {
                midi.clear();
                // A drum pattern: notes on the drum and cymbal keys, now and then a controller
                // and a program change.
                if (block % 3 == 0)
                {
                    const uint8_t hit[] = { 0x90, (uint8_t) (35 + random.nextInt (25)), (uint8_t) (1 + random.nextInt (127)) };
                    midi.addEvent (hit, 3, random.nextInt (blockSize));
                }
                if (block % 50 == 0)
                {
                    const uint8_t cc[] = { 0xB0, (uint8_t) random.nextInt (128), (uint8_t) random.nextInt (128) };
                    midi.addEvent (cc, 3, 0);
                }
                if (block % 400 == 0)
                {
                    const uint8_t pc[] = { 0xC0, (uint8_t) random.nextInt (4) };
                    midi.addEvent (pc, 2, 0);
                }

                {
                    const juce::ScopedLock lock (processor.getCallbackLock());
                    if (processor.isSuspended())
                    {
                        buffer.clear();
                    }
                    else
                    {
                        rtcheck::ScopedRealtime realtime;
                        processor.processBlock (buffer, midi);
                    }
                }

                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        if (! std::isfinite (buffer.getSample (c, i)))
                            ++badSamples;

                ++blocks;
                ++block;
                // Faster than a device, but leaves the message thread its share of the cores.
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        }

        TamberAudioProcessor& processor;
        const int blockSize;
        std::atomic<bool> keepGoing { true };
        std::thread thread;
    };

    int cyclesToRun()
    {
        if (const char* text = std::getenv ("TAMBER_TORTURE_CYCLES"))
            if (const int n = std::atoi (text); n > 0)
                return n;
        return 200;
    }

#ifdef TAMBER_TORTURE_SANITIZED
    constexpr double timeBudgetSeconds = 20.0;
#else
    constexpr double timeBudgetSeconds = 1.0e9;
#endif
    constexpr int minimumCycles = 20;
}

class TortureEditorLifetimeTest : public EditorTest
{
protected:
    void change (const juce::String& id, double value) { editor->HandleControlChange ("TMBR", id, value); }

    // The engine rebuilt while the device runs on: processing suspended (which waits for a
    // render call under way to end), prepared again, resumed.
    void rebuildEngine (juce::Random& random)
    {
        static constexpr double rates[] = { 44100.0, 48000.0, 96000.0 };
        processor->suspendProcessing (true);
        if (random.nextBool())
            processor->prepareToPlay (rates[random.nextInt (3)], blockSize);
        else
            processor->ResetDSP ((float) rates[random.nextInt (3)]);
        processor->suspendProcessing (false);
    }

    // One random thing a user, a host or the shell does with an open editor.
    void act (juce::Random& random)
    {
        static const char* const pages[] = { "MAIN", "SETTINGS", "HELP" };
        static const char* const knobs[] = { "sld_Volume", "sld_DelayLevel", "sld_ReverbDecay", "sld_ReverbSize" };

        switch (random.nextInt (11))
        {
            case 0: editor->pluginUI->setCurrentTabByName (pages[random.nextInt (3)]); break;
            case 1: change ("cmb_SelectProgram", 1 + random.nextInt (4)); break;
            case 2: processor->setCurrentProgram (random.nextInt (processor->getNumPrograms() + 1)); break;
            case 3: change (knobs[random.nextInt (4)], random.nextDouble()); break;
            case 4:
            {
                auto* p = processor->getParameters()[random.nextInt (processor->getParameters().size())];
                p->setValueNotifyingHost (random.nextFloat());
                break;
            }
            case 5:
                if (! editor->smallPads.isEmpty())
                    editor->smallPads[random.nextInt (editor->smallPads.size())]->onClick();
                processor->PlayPadNote (36 + random.nextInt (24), 1 + random.nextInt (127));
                break;
            case 6:
            {
                static const int modes[] = { ZelDialogWindow::Message, ZelDialogWindow::TimedMessage,
                                             ZelDialogWindow::Error, ZelDialogWindow::Question, ZelDialogWindow::Busy };
                editor->dialog->Open (modes[random.nextInt (5)], "Title", "Text", [] (bool) {});
                break;
            }
            case 7: editor->dialog->Close(); break;
            case 8: editor->ShowAboutScreen(); break;
            case 9:
                // The pad board on, then off again while it is still opening (or already open).
                change ("btn_AlwaysShowPads", 1);
                guitest::pumpMessages (random.nextInt (80));
                change ("btn_AlwaysShowPads", random.nextBool() ? 0 : 1);
                break;
            default: rebuildEngine (random); break;
        }
    }

    static constexpr int blockSize = 256;
};

TEST_F (TortureEditorLifetimeTest, EditorsOpenAndCloseUnderLoadWithoutCrashLeakOrRace)
{
    processor->prepareToPlay (44100.0, blockSize);
    rtcheck::reset();
    RenderThread device (*processor, blockSize);

    juce::Random random (30);
    const int cycles = cyclesToRun();
    const auto start = std::chrono::steady_clock::now();
    int done = 0;

    for (; done < cycles; ++done)
    {
        const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        if (done >= minimumCycles && elapsed > timeBudgetSeconds)
            break;

        openEditor();
        // Every fourth editor gets a window of its own, so that it paints through a real peer.
        std::unique_ptr<guitest::ScopedOnDesktop> window;
        if (done % 4 == 0)
            window = std::make_unique<guitest::ScopedOnDesktop> (*editor);

        const int actions = 1 + random.nextInt (8);
        for (int a = 0; a < actions; ++a)
        {
            act (random);
            guitest::pumpMessages (random.nextInt (15));
        }

        // Closed with whatever is open: a dialog, the about screen, the pad board mid-animation.
        window.reset();
        editor.reset();
        if (random.nextInt (4) == 0)
            rebuildEngine (random);
        guitest::pumpMessages (random.nextInt (5));
    }

    // The device kept running through all of it.
    const int blocksBefore = device.blocks.load();
    EXPECT_TRUE (guitest::pumpUntil ([&] { return device.blocks.load() > blocksBefore + 5; }, 30000));
    device.stop();

    RecordProperty ("cycles", done);
    EXPECT_GE (done, std::min (cycles, minimumCycles));
    EXPECT_EQ (device.badSamples.load(), 0);
    EXPECT_FALSE (processor->editorIsOpen.load());
    if (rtcheck::available())
        EXPECT_EQ (rtcheck::violations(), 0) << rtcheck::firstViolation();

    // What the editors left on the message thread (timers, delayed calls) runs against nothing.
    guitest::pumpMessages (400);
}
