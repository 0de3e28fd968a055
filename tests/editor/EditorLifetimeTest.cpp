// The editor's lifetime towards the processor (listener, flag, trigger lists) and the timer's
// hand-over of the trigger lists from the render call.
#include "EditorFixture.h"

#include <array>
#include <atomic>
#include <thread>

namespace
{
    // Counts what reaches the editor: messages, and the entries the timer takes from the
    // trigger lists.
    class RecordingEditor : public TamberAudioProcessorEditor
    {
    public:
        using TamberAudioProcessorEditor::TamberAudioProcessorEditor;

        void actionListenerCallback (const juce::String& message) override
        {
            messages.add (message);
            TamberAudioProcessorEditor::actionListenerCallback (message);
        }

        void FlashModulePad (int module) override
        {
            ++modules[(size_t) module];
            ++taken;
        }

        juce::StringArray messages;
        std::array<int, 6> modules {};
        std::atomic<int> taken { 0 };
    };

    struct ProbeListener : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { messages.add (message); }
        juce::StringArray messages;
    };
}

TEST_F (EditorTest, TheEditorIsTheProcessorsOnlyListenerUntilItIsDeleted)
{
    ProbeListener earlier;
    processor->addActionListener (&earlier);

    auto first = std::make_unique<RecordingEditor> (*processor);
    EXPECT_TRUE (processor->editorIsOpen.load());
    processor->sendActionMessage ("ProgramChanged");
    EXPECT_TRUE (guitest::pumpUntil ([&] { return first->messages.contains ("ProgramChanged"); }));
    EXPECT_TRUE (earlier.messages.isEmpty());

    // Entries the render call left behind are dropped with the editor.
    processor->triggeredModules.add (2);
    processor->triggeredNotes.add (38);
    first.reset();

    EXPECT_FALSE (processor->editorIsOpen.load());
    EXPECT_TRUE (processor->triggeredModules.isEmpty());
    EXPECT_TRUE (processor->triggeredNotes.isEmpty());

    // Nobody listens now: the message is lost (and reaches no deleted editor).
    processor->sendActionMessage ("UpdateParameter=3");
    guitest::pumpMessages (50);
    EXPECT_TRUE (earlier.messages.isEmpty());

    RecordingEditor second (*processor);
    processor->sendActionMessage ("UpdateParameter=4");
    EXPECT_TRUE (guitest::pumpUntil ([&] { return second.messages.contains ("UpdateParameter=4"); }));
    EXPECT_FALSE (second.messages.contains ("UpdateParameter=3"));
    EXPECT_TRUE (earlier.messages.isEmpty());
}

TEST_F (EditorTest, TheTimerTakesEveryTriggerOnceWhileTheRenderCallKeepsAdding)
{
    RecordingEditor e (*processor);
    constexpr int perModule = 5000;
    constexpr int outsideTheTable[] = { -1, 6, 99 };
    std::atomic<int> pushedInRange { 0 };
    std::atomic<bool> done { false };

    // The render call's side: appends as fast as the list has room (never more than it holds,
    // so nothing is dropped and every entry must come out exactly once).
    std::thread renderCall ([&]
    {
        for (int i = 0; i < perModule * 6; ++i)
        {
            while (pushedInRange.load() - e.taken.load() > 900)
                std::this_thread::yield();
            processor->triggeredModules.add (i % 6);
            processor->triggeredNotes.add (36 + i % 24);
            ++pushedInRange;
            if (i % 1000 == 0)
                processor->triggeredModules.add (outsideTheTable[(i / 1000) % 3]);
        }
        done = true;
    });

    // The timer, ticking on the message thread the whole time.
    while (! done.load())
        e.runTimerTickForTesting();
    renderCall.join();
    e.runTimerTickForTesting();

    EXPECT_EQ (e.taken.load(), perModule * 6);
    for (int m = 0; m < 6; ++m)
        EXPECT_EQ (e.modules[(size_t) m], perModule) << "module " << m;
    EXPECT_TRUE (processor->triggeredModules.isEmpty());
    // The notes are taken every tick, also without a pad board.
    EXPECT_TRUE (processor->triggeredNotes.isEmpty());

    // The editor's own 33 ms timer does the same (woken, if it rests, as the render call wakes
    // it after filling the lists).
    processor->triggeredModules.add (4);
    processor->triggeredNotes.add (40);
    processor->WakeEditorAnimationIfAtRest();
    EXPECT_TRUE (guitest::pumpUntil ([&] { return e.modules[4] == perModule + 1; }));
    EXPECT_TRUE (guitest::pumpUntil ([&] { return processor->triggeredNotes.isEmpty(); }));
}

TEST_F (EditorTest, KeysAreNotConsumedByTheEditor)
{
    auto& e = openEditor();
    for (const auto& key : { juce::KeyPress ('a'), juce::KeyPress (juce::KeyPress::spaceKey),
                             juce::KeyPress (juce::KeyPress::escapeKey) })
        EXPECT_FALSE (guitest::sendKey (e, key)) << key.getTextDescription();
}
