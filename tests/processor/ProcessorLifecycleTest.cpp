/*
 * Checks the processor apart from parameter laws: its identity and data folder, its eight output
 * buses and accepted layouts, stepping of values to their grids, and pad-board notes queued on
 * uiMidiBuffer. It also covers the data file check and its remembered verdict, editor
 * registration, and the parameter announcements on prepare. CountingEditor stands in for the
 * application's editor. Once installCountingEditor gives the processor a factory, createEditor
 * builds one that calls EditorOpened when built, calls EditorClosed when destroyed, and counts the
 * action messages it hears.
 */
#include "ProcessorFixture.h"

#include "PublishedDataFile.h"

#include <unistd.h>

namespace
{
    // An editor as the application's factory builds one: it opens itself to the processor at
    // the end of its construction and closes first thing in its destruction.
    struct CountingEditor : juce::AudioProcessorEditor, juce::ActionListener
    {
        explicit CountingEditor (TamberAudioProcessor& p) : juce::AudioProcessorEditor (p), tamber (p)
        {
            // Registering last means the editor is fully built before the processor can send it
            // messages.
            tamber.EditorOpened (*this);
        }

        ~CountingEditor() override { tamber.EditorClosed (*this); }

        void actionListenerCallback (const juce::String&) override { ++messagesReceived; }

        TamberAudioProcessor& tamber;
        int messagesReceived = 0;
    };

    void installCountingEditor (TamberAudioProcessor& processor)
    {
        // The factory returns a raw pointer; whoever calls createEditor owns the editor, as the
        // unique_ptrs in the editor test do.
        processor.SetEditorFactory ([] (TamberAudioProcessor& p) { return new CountingEditor (p); });
    }
}

TEST_F (ProcessorTest, IdentifiesItselfAndCreatesTheDataFolder)
{
    EXPECT_EQ (processor->getName(), "Tamber");
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_FALSE (processor->hasEditor()) << "no editor until the application gives a factory";
    // With no factory, createEditor gives nullptr rather than a default editor.
    EXPECT_EQ (processor->createEditor(), nullptr);
    installCountingEditor (*processor);
    EXPECT_TRUE (processor->hasEditor());

    EXPECT_EQ (processor->dataFolder.toStdString(), dataFolder());
    EXPECT_EQ (processor->dataFilePath.toStdString(), dataFolder() + "Cymbals.bin");
    EXPECT_TRUE (juce::File (processor->dataFolder).isDirectory());
    // Both the folder and the globals file exist straight after construction, before any prepare.
    EXPECT_TRUE (juce::File (processor->dataFolder + "Tamber.globals").existsAsFile());
}

TEST_F (ProcessorTest, HasEightNamedStereoOutputBusesAndNoInput)
{
    const char* names[] = { "Stereo Mix", "Kick", "Snare", "Tom 1", "Tom 2", "Tom 3", "Perc/FX", "Cymbals" };
    ASSERT_EQ (processor->getBusCount (false), 8);
    EXPECT_EQ (processor->getBusCount (true), 0);
    for (int b = 0; b < 8; ++b)
    {
        EXPECT_EQ (processor->getBus (false, b)->getName(), names[b]);
        EXPECT_EQ (processor->getChannelCountOfBus (false, b), 2);
    }
}

TEST_F (ProcessorTest, AcceptsOnlyMainBusesOfTwoOrSixteenChannels)
{
    struct Case { int mainChannels; bool accepted; };
    for (auto c : { Case { 2, true }, Case { 16, true }, Case { 1, false }, Case { 4, false }, Case { 8, false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (juce::AudioChannelSet::discreteChannels (c.mainChannels));
        // The second bus is mono in every case, so only the main bus's channel count decides
        // acceptance.
        layout.outputBuses.add (juce::AudioChannelSet::mono());
        EXPECT_EQ (processor->isBusesLayoutSupported (layout), c.accepted) << c.mainChannels;
    }

    // An empty layout has no main bus and is refused.
    EXPECT_FALSE (processor->isBusesLayoutSupported ({}));
}

TEST_F (ProcessorTest, StepsParametersToTheirGrid)
{
    auto* limiterSwitch = processor->parameter (Tamber::ParamIndex::LimiterOnOff);
    limiterSwitch->setValueNotifyingHost (0.4f);
    // A two-state switch rounds to its nearer end: 0.4 gives 0 and 0.6 gives 1.
    EXPECT_EQ (limiterSwitch->getValue(), 0.0f);
    limiterSwitch->setValueNotifyingHost (0.6f);
    EXPECT_EQ (limiterSwitch->getValue(), 1.0f);

    auto* volume = processor->parameter (Tamber::ParamIndex::Volume);
    volume->setValueNotifyingHost (0.5039f);
    // The volume steps to 0.504, the nearest thousandth of 0.5039.
    EXPECT_NEAR (volume->getValue(), 0.504f, 1e-6);
}

TEST_F (ProcessorTest, PadBoardNotesAreQueuedToSoundTheirOwnNote)
{
    struct Case { int channelOption; int shift; int note; float velocity; uint8_t status, byte1, byte2; int module; };
    // The status carries the channel option minus one (5 gives 0x94), and option 17 sends on the
    // first channel. The queued note is the note minus the shift (36 - 12 = 24, 5 + 12 = 17).
    // Velocity 0.5 gives 63 and 1.0 gives 127. The pad's own note decides the module: 36 is 0, 38
    // is 1, and 5 sounds no module (-1).
    const Case cases[] = {
        { 5, 12, 36, 1.0f, 0x94, 24, 127, 0 },    // channel 5, octave up: queued as 24, plays 36
        { 17, 0, 38, 0.5f, 0x90, 38, 63, 1 },     // every channel: the board's channel 1
        { 17, -12, 5, 1.0f, 0x90, 17, 127, -1 },
    };

    for (const auto& c : cases)
    {
        processor->midiChannel = c.channelOption;
        processor->octaveShift = c.shift;
        // The first call is only popped from the queue; the render below never sees it.
        processor->handleNoteOn (nullptr, 1, c.note, c.velocity);

        TamberAudioProcessor::PadBoardEvent e;
        ASSERT_TRUE (processor->uiMidiBuffer.pop (e));
        EXPECT_EQ (e.bytes[0], c.status);
        EXPECT_EQ (e.bytes[1], c.byte1);
        EXPECT_EQ (e.bytes[2], c.byte2);

        // Queued again and rendered, it reaches the drum map as the pad's own note.
        processor->handleNoteOn (nullptr, 1, c.note, c.velocity);
        // The second queued copy is consumed by this render, which sets lastModule.
        render (0);
        EXPECT_EQ (processor->drumSynth->lastModule, c.module) << c.note;
    }
}

TEST_F (ProcessorTest, DataFileCheckWantsAFileOfThePublishedSize)
{
    const juce::File file (processor->dataFilePath);
    EXPECT_FALSE (processor->CheckDataFile());                       // missing

    ASSERT_TRUE (file.createDirectory());
    EXPECT_FALSE (processor->CheckDataFile());                       // a folder in its place
    ASSERT_TRUE (file.deleteRecursively());

    const auto size = (int64_t) Nyx::PublishedDataFile::byteSize;
    for (int64_t s : { size - 1, size + 1 })
    {
        // Skips a negative size, which would only arise if the published size were 0.
        if (s < 0)
            continue;
        // Empties the file left by the previous size; the first time there is no file, so truncate
        // fails with -1.
        ASSERT_EQ (truncate (file.getFullPathName().toRawUTF8(), 0), file.existsAsFile() ? 0 : -1);
        file.create();
        ASSERT_EQ (truncate (file.getFullPathName().toRawUTF8(), s), 0);
        EXPECT_FALSE (processor->CheckDataFile()) << s;
        // The sampler's availability follows each failed check.
        EXPECT_FALSE (processor->samplerAvailable.load());
    }

    // The right size is not enough: zeros of the published size are no data file the engine
    // takes, so the check fails like a missing file, and so does the rebuild's load.
    ASSERT_EQ (truncate (file.getFullPathName().toRawUTF8(), size), 0);
    EXPECT_FALSE (processor->CheckDataFile());
    EXPECT_FALSE (processor->samplerAvailable.load());
    prepare();
    // Preparing loads the file for the engine, and the all-zero file of the right size is not
    // loaded.
    EXPECT_FALSE (processor->sampler->loaded);
    EXPECT_FALSE (processor->CheckDataFile());

    const juce::File publishedFile (TAMBER_BINARY_DIR "/Cymbals.bin");
    if (! publishedFile.existsAsFile())
        GTEST_SKIP() << "the build has not made Cymbals.bin";
    ASSERT_TRUE (file.deleteFile());
    // A symlink to the file the build produced lets the check read real data without copying it.
    ASSERT_EQ (symlink (publishedFile.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (processor->CheckDataFile());
    EXPECT_TRUE (processor->samplerAvailable.load());
}

// The check does not read the whole file again when the engine has just loaded it: the
// verdict of the last load stands while the file is the same, unchanged one. A file changed
// since is read anew.
TEST_F (ProcessorTest, DataFileCheckTakesTheLoadsVerdictForAnUnchangedFile)
{
    const juce::File publishedFile (TAMBER_BINARY_DIR "/Cymbals.bin");
    if (! publishedFile.existsAsFile())
        GTEST_SKIP() << "the build has not made Cymbals.bin";

    const juce::File file (processor->dataFilePath);
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_EQ (symlink (publishedFile.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);
    prepare();
    ASSERT_TRUE (processor->sampler->loaded);
    EXPECT_TRUE (processor->CheckDataFile());

    // A verdict planted for the same, unchanged file is what the check answers: it read nothing.
    const auto path = file.getFullPathName().toStdString();
    // The stamp is taken from the same, unchanged path, so the planted false verdict matches and
    // is returned as is.
    processor->dataFileVerdict.Remember (Nyx::DataFileStamp::OfPath (path), false);
    EXPECT_FALSE (processor->CheckDataFile());

    // The same verdict for a file that has changed since counts for nothing.
    auto stale = Nyx::DataFileStamp::OfPath (path);
    // Any difference in the change time makes the stamp not match, so the file is read again and
    // passes.
    stale.changedNanoseconds += 1;
    processor->dataFileVerdict.Remember (stale, false);
    EXPECT_TRUE (processor->CheckDataFile());
}

TEST_F (ProcessorTest, OnlyTheNewestEditorHearsMessages)
{
    prepare();
    installCountingEditor (*processor);
    std::unique_ptr<juce::AudioProcessorEditor> first (processor->createEditor());
    // The second editor replaces the first as the one registered with the processor.
    std::unique_ptr<juce::AudioProcessorEditor> second (processor->createEditor());
    EXPECT_TRUE (processor->editorIsOpen.load());

    auto* a = dynamic_cast<juce::ActionListener*> (first.get());
    auto* b = dynamic_cast<juce::ActionListener*> (second.get());
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    processor->parameter (5)->setValueNotifyingHost (0.25f);
    pumpMessages();

    EXPECT_EQ (dynamic_cast<CountingEditor*> (first.get())->messagesReceived, 0);
    // Only the newest editor hears the single message for parameter 5.
    EXPECT_EQ (dynamic_cast<CountingEditor*> (second.get())->messagesReceived, 1);

    // Closing leaves no listener and empty trigger lists behind.
    render (64, { { 0x90, 38, 100 } });
    EXPECT_FALSE (processor->triggeredModules.isEmpty());
    second.reset();
    // Closing the registered editor clears the open flag and both trigger lists.
    EXPECT_FALSE (processor->editorIsOpen.load());
    EXPECT_TRUE (processor->triggeredModules.isEmpty());
    EXPECT_TRUE (processor->triggeredNotes.isEmpty());
    processor->parameter (5)->setValueNotifyingHost (0.5f);
    pumpMessages();
    // After the newest editor closes, the first is still not registered, so a further change
    // reaches neither.
    EXPECT_EQ (dynamic_cast<CountingEditor*> (first.get())->messagesReceived, 0);
}

TEST_F (ProcessorTest, PreparingKeepsValuesAndAnnouncesEveryParameter)
{
    // The pump lets the message for this change pass before the log starts listening.
    processor->parameter (Tamber::ParamIndex::DelayTime)->setValueNotifyingHost (0.25f);
    pumpMessages();

    MessageLog log;
    processor->addActionListener (&log);
    prepare (48000.0);
    pumpMessages();
    processor->removeActionListener (&log);

    // Preparing posts exactly one message per parameter, in index order.
    EXPECT_EQ (log.messages.size(), Tamber::NumParameters);
    for (int i = 0; i < Tamber::NumParameters; ++i)
        EXPECT_EQ (log.messages[i], "UpdateParameter=" + juce::String (i));

    EXPECT_NEAR (processor->parameter (Tamber::ParamIndex::DelayTime)->getValue(), 0.25f, 1e-6);
    render (0);
    EXPECT_NEAR (processor->masterChain->pingPongDelay->time, 0.25f, 1e-6);
    // The filter's rate scale follows the new sample rate: 44100 / 48000 = 0.91875.
    EXPECT_FLOAT_EQ (processor->drumSynth->modules[0]->filter.rateScale, 44100.0f / 48000.0f);
}
