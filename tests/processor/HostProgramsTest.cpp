/*
 * Drives the processor's host-facing program interface: program names and count, the binary state
 * block, renaming, host program selection and MIDI program changes. A MIDI program change is
 * handed from the render call to the message thread, which performs the recall. Until that recall
 * lands, or until a bound of rendered audio passes, the render call holds the events that follow
 * the change in the same block. The fixture prepares the processor and renders an empty block
 * before each test. settleProgramChanges alternates renders and message pumping until no change is
 * pending.
 */
#include "ProcessorFixture.h"

#include "support/RealtimeCheck.h"

#include <atomic>
#include <thread>

class HostProgramsTest : public ProcessorTest
{
protected:
    // Each test therefore starts prepared, with one render already done.
    void SetUp() override
    {
        ProcessorTest::SetUp();
        prepare();
        render (0);
    }

    juce::File bankFile() const { return juce::File (processor->programManager->BankFilePath); }

    // Pumps the message loop until the render call has no recall pending and nothing held,
    // rendering between.
    void settleProgramChanges()
    {
        // Rendering before pumping lets a change queued in the last block reach the message
        // thread; the last render plays any events that were held for the recall.
        render (0);
        pumpUntil ([this] { render (0); return ! processor->IsProgramChangePending(); });
        render (0);
    }
};

TEST_F (HostProgramsTest, ProgramNamesFollowTheList)
{
    // The factory bank holds 8 programs, so valid indices are 0 to 7.
    ASSERT_EQ (processor->getNumPrograms(), 8);
    const auto programs = processor->programManager->GetProgramList();
    EXPECT_EQ (processor->getProgramName (0), programs[0].Name);
    // One past the end gets a placeholder name, while a negative index gets an empty string.
    EXPECT_EQ (processor->getProgramName (8), "Empty Program");
    EXPECT_EQ (processor->getProgramName (-1), "");

    // An empty list: a bank file without programs.
    ASSERT_TRUE (bankFile().replaceWithText ("<Tamber/>"));
    ASSERT_TRUE (processor->programManager->LoadProgramBankFromFile());
    EXPECT_EQ (processor->getNumPrograms(), 0);
    // With no programs loaded, any index, valid or not, reports the same warning name.
    for (int i : { -1, 0, 8 })
        EXPECT_EQ (processor->getProgramName (i), "PROGRAMS NOT LOADED!");

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    auto xml = processor->getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    // The state block carries that warning name too, so a host saving now keeps no real program
    // name.
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("Name"), "PROGRAMS NOT LOADED!");
}

TEST_F (HostProgramsTest, StateRoundTripsEveryValueWhateverTheBankHolds)
{
    // A fixed seed makes the random values the same on every run.
    juce::Random random (11);
    for (int i = 0; i < Tamber::NumParameters; ++i)
        processor->parameter (i)->setValueNotifyingHost (random.nextFloat());
    // The recall overwrites the first random values; the second set then differs from every stored
    // program, so a restore that read values from the bank instead of the state would fail.
    processor->setCurrentProgram (3);   // recalls program 3 over them...
    for (int i = 0; i < Tamber::NumParameters; ++i)   // ...then the values the state will hold
        processor->parameter (i)->setValueNotifyingHost (random.nextFloat());

    std::vector<float> saved;
    for (int i = 0; i < Tamber::NumParameters; ++i)
        saved.push_back (processor->parameter (i)->getValue());

    juce::MemoryBlock state;
    processor->getStateInformation (state);

    // The block's form: magic, length, one line of XML and a zero byte.
    ASSERT_GT (state.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (state.getData()), 0x21324356u);
    // The length field counts only the text bytes. For example, 100 bytes of XML give a 109-byte
    // block whose length field reads 100.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<const char*> (state.getData()) + 4), state.getSize() - 9);
    EXPECT_EQ (static_cast<const char*> (state.getData())[state.getSize() - 1], 0);
    // The text is read up to the zero byte checked just above.
    const juce::String text (static_cast<const char*> (state.getData()) + 8);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Tamber><Program ID=\"0\" Name=\""));
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.contains ("ProgramIndex=\"3\""));

    // The bank changes under the state; the state's values still come back exactly.
    processor->programManager->ReloadFactoryBank();
    processor->setCurrentProgram (5);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    for (int i = 0; i < Tamber::NumParameters; ++i)
        EXPECT_EQ (processor->parameter (i)->getValue(), saved[(size_t) i]) << i;
    // The program index travels in the state alongside the values.
    EXPECT_EQ (processor->getCurrentProgram(), 3);
}

TEST_F (HostProgramsTest, BadStateBlocksRestoreNothingButStillAnnounce)
{
    // Every bad block must leave this value untouched.
    const float before = processor->parameter (0)->getValue();
    const char garbage[] = "VC2!\x10\x00\x00\x00<not xml at all";
    const uint8_t shortBlock[] = { 0x56, 0x43, 0x32, 0x21, 1, 0, 0, 0 };
    const uint8_t wrongMagic[] = { 0x56, 0x43, 0x32, 0x22, 5, 0, 0, 0, '<', 'a', '/', '>', 0 };
    const char otherRoot[] = "VC2!\x1e\x00\x00\x00<Other><Program ProgramIndex=\"1\"/></Other>";

    struct Case { const void* data; int size; };
    const Case cases[] = {
        { shortBlock, (int) sizeof (shortBlock) }, { wrongMagic, (int) sizeof (wrongMagic) },
        { garbage, (int) sizeof (garbage) }, { otherRoot, (int) sizeof (otherRoot) }, { nullptr, 0 },
    };

    // Draining earlier announcements first means the log counts only those caused by the five
    // blocks below.
    pumpMessages();
    MessageLog log;
    processor->addActionListener (&log);
    for (const auto& c : cases)
        processor->setStateInformation (c.data, c.size);
    pumpMessages();
    processor->removeActionListener (&log);

    // Exactly one announcement per block, the null block included, although none of them restores
    // anything.
    EXPECT_EQ (log.messages.size(), (int) std::size (cases));
    for (const auto& m : log.messages)
        EXPECT_EQ (m, "ProgramChanged");
    EXPECT_EQ (processor->parameter (0)->getValue(), before);
}

TEST_F (HostProgramsTest, AProgramIndexBeyondTheListKeepsTheCurrentOne)
{
    processor->setCurrentProgram (2);
    // Index 12 lies past the 8-entry list.
    const auto stateText = "<Tamber><Program ProgramIndex=\"12\"><Parameter ID=\"sld_Volume\" Value=\"0.25\"/></Program></Tamber>";
    juce::MemoryBlock state;
    processor->copyXmlToBinary (*juce::parseXML (stateText), state);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    // The out-of-range index is ignored, but the parameter values in the same block are still
    // applied.
    EXPECT_EQ (processor->getCurrentProgram(), 2);
    EXPECT_EQ (processor->parameter (0)->getValue(), 0.25f);
}

TEST_F (HostProgramsTest, RenamingRewritesTheBankButNotItsBackup)
{
    const juce::File backup (processor->programManager->BankFilePath + ".bak");
    const auto backupBefore = backup.loadFileAsString();

    processor->changeProgramName (1, "Renamed & <quoted>");
    EXPECT_EQ (processor->getProgramName (1), "Renamed & <quoted>");
    // The name is stored with &, < and > escaped as XML entities.
    EXPECT_TRUE (bankFile().loadFileAsString().contains ("Renamed &amp; &lt;quoted&gt;"));
    EXPECT_FALSE (bankFile().loadFileAsString().containsChar ('\t'));   // rewritten with spaces
    // Renaming writes only the bank file; the backup stays as it was.
    EXPECT_EQ (backup.loadFileAsString(), backupBefore);
}

TEST_F (HostProgramsTest, SelectingAProgramClearsTheTailsAndAnnounces)
{
    // Full delay level with high feedback makes the snare leave an echo in the left delay line.
    processor->parameter (Tamber::ParamIndex::DelayLevel)->setValueNotifyingHost (1.0f);
    processor->parameter (Tamber::ParamIndex::DelayFeedback)->setValueNotifyingHost (0.9f);
    render (0);
    render (4096, { { 0x90, 38, 127 } });
    float tail = 0.0f;
    for (auto v : processor->masterChain->pingPongDelay->lineLeft.buffer)
        tail = std::max (tail, std::abs (v));
    ASSERT_GT (tail, 0.0f) << "the delay holds an echo";

    MessageLog log;
    processor->addActionListener (&log);
    // The number is past the list; the test expects the program with ID 0 to be chosen.
    processor->setCurrentProgram (99);   // beyond the list: ID 0
    // This render lets the audio side act on the change, which is where the delay lines are
    // cleared.
    render (0);
    pumpMessages();
    processor->removeActionListener (&log);

    for (auto v : processor->masterChain->pingPongDelay->lineLeft.buffer)
        ASSERT_EQ (v, 0.0f);
    EXPECT_TRUE (log.messages.contains ("ProgramChanged"));
}

TEST_F (HostProgramsTest, MidiProgramChangesSelectByListPosition)
{
    const auto programs = processor->programManager->GetProgramList();
    struct Case { bool receive; int number; int expectedCurrent; };
    // Program 3 is selected first. Number 8 is past the list and is ignored. Number 5 is ignored
    // because reception is off. Number 0 then selects by position again.
    const Case cases[] = { { true, 3, 3 }, { true, 8, 3 }, { false, 5, 3 }, { true, 0, 0 } };

    for (const auto& c : cases)
    {
        processor->receiveMidiPC = c.receive;
        render (0, { { 0xC0, (uint8_t) c.number } });
        settleProgramChanges();
        EXPECT_EQ (processor->getCurrentProgram(), c.expectedCurrent) << c.number;
    }
}

TEST_F (HostProgramsTest, EventsAfterAProgramChangeActAfterTheRecall)
{
    processor->setCurrentProgram (0);
    render (0);
    const int delayTime = Tamber::ParamIndex::DelayTime;

    // Controller 20 sets the delay time; the recall of program 4 sets it too. The controller
    // comes after the program change, so its value must win.
    const auto factoryTime = processor->programManager->GetProgramList()[4].ParamList[delayTime].Value;
    // If program 4 already stored a time near 1.0, the final check could pass without the
    // controller's value being applied after the recall.
    ASSERT_LT (factoryTime, 0.99f) << "program 4 must not store the controller's value itself";

    // Program change 4, controller 20 at full value and a note, all in one block.
    render (0, { { 0xC0, 4 }, { 0xB0, 20, 127 }, { 0x90, 36, 100 } });
    EXPECT_EQ (processor->drumSynth->lastModule, -1) << "the note waits for the recall";

    settleProgramChanges();
    EXPECT_EQ (processor->getCurrentProgram(), 4);
    // Controller value 127 maps to the top of the range, 1.0, and the delay itself follows the
    // parameter.
    EXPECT_EQ (processor->parameter (delayTime)->getValue(), 1.0f);
    EXPECT_EQ (processor->masterChain->pingPongDelay->time, 1.0f);
    // After the recall, the held note plays module 0.
    EXPECT_EQ (processor->drumSynth->lastModule, 0);
}

TEST_F (HostProgramsTest, EventsWaitForARecallNoLongerThanABoundOfRenderedAudio)
{
    // A host that renders faster than real time, or whose message thread is busy, must not hold
    // the notes after a program change for ever: after the bound (in rendered audio) they play.
    const int block = 512;
    // The bound is counted in samples at 44100 Hz. blocksWithinBound rounds it up to whole blocks:
    // a bound of 22050 samples gives (22050 + 511) / 512 = 44 blocks.
    const int bound = (int) (ProgramChangeHandOver::maxWaitSeconds * 44100.0);
    const int blocksWithinBound = (bound + block - 1) / block;

    // The program change and a snare share the first block, so the snare is held from the start.
    render (block, { { 0xC0, 4 }, { 0x90, 38, 100 } });
    for (int b = 1; b < blocksWithinBound; ++b)
    {
        render (block);
        ASSERT_EQ (processor->drumSynth->lastModule, -1) << "block " << b << " still waits for the recall";
    }

    // With a 22050-sample bound, block 45 starts at sample 22528, past the bound, so the held
    // snare plays at its start.
    render (block);   // the bound has passed: the snare plays at this block's start
    EXPECT_EQ (processor->drumSynth->lastModule, 1);
    EXPECT_NE (moduleState (1), 0);
    // No messages were pumped, so the recall has not happened even though the held events were
    // released.
    EXPECT_NE (processor->getCurrentProgram(), 4) << "the message thread has not run yet";

    // The recall still arrives, once the message thread runs.
    settleProgramChanges();
    EXPECT_EQ (processor->getCurrentProgram(), 4);
}

TEST_F (HostProgramsTest, ProgramChangesStayRealTimeSafe)
{
    // Without the check compiled in, the test could not observe an allocation or lock, so it
    // skips.
    if (! rtcheck::available())
        GTEST_SKIP() << "the real-time check is compiled out in sanitizer builds";

    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::AudioBuffer<float> buffer (2, 128);
    rtcheck::reset();
    for (int block = 0; block < 200; ++block)
    {
        midi.clear();
        // block % 9 gives numbers 0 to 8, so one change in nine is past the 8-program list.
        const uint8_t pc[] = { 0xC0, (uint8_t) (block % 9) };
        const uint8_t note[] = { 0x99, 38, 100 };
        const uint8_t cc[] = { 0xB0, 25, (uint8_t) (block % 128) };
        midi.addEvent (pc, 2, 0);
        midi.addEvent (note, 3, 1);
        midi.addEvent (cc, 3, 2);
        {
            // Only processBlock runs inside the real-time scope; building the MIDI buffer outside
            // it is not checked.
            rtcheck::ScopedRealtime realtime;
            processor->processBlock (buffer, midi);
        }
        // Pumping every tenth block lets the message thread perform recalls, so both the waiting
        // path and the completed-recall path of the handover are exercised.
        if (block % 10 == 0)
            pumpMessages (2);
    }
    EXPECT_EQ (rtcheck::violations(), 0) << rtcheck::firstViolation();
}

// Under ThreadSanitizer: program changes from the audio thread while the message thread saves
// and recalls programs.
TEST_F (HostProgramsTest, ProgramChangesRaceMessageThreadProgramOperationsSafely)
{
    std::atomic<bool> stop { false };
    // Sends program changes 0 to 9 and a note every block, sleeping between blocks so the message
    // thread keeps running in parallel.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        int n = 0;
        while (! stop.load())
        {
            midi.clear();
            const uint8_t pc[] = { 0xC0, (uint8_t) (n++ % 10) };
            const uint8_t note[] = { 0x90, 36, 100 };
            midi.addEvent (pc, 2, 0);
            midi.addEvent (note, 3, 0);
            processor->processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    for (int i = 0; i < 40; ++i)
    {
        processor->setCurrentProgram (i % 8);
        // Every tenth iteration saves a program under one of three names, changing the list while
        // the audio thread reads it.
        if (i % 10 == 0)
            processor->programManager->SaveProgram ("Stress " + juce::String (i % 3));
        pumpMessages (3);
    }

    stop = true;
    audio.join();
    // Saving adds or replaces programs, so the list can grow but must never fall below the factory
    // 8.
    EXPECT_GE (processor->getNumPrograms(), 8);
}
