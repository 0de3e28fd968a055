// The control handler on the real editor: application identifiers reach their pages, options
// and calls; every other identifier is a parameter.

#include "EditorFixture.h"

#include "ZelHtmlTextEdit.h"

namespace
{
    // Drives the editor's control handler with identifiers and checks where each one lands: page
    // tabs, stored global options, processor flags, parameters, the value bubble, the pad-board
    // height and the help search overlay. Each test opens the editor through the shared fixture,
    // then sends changes through change(), which hands the "TMBR" prefix and the identifier to
    // HandleControlChange as a widget would. MessageLog records the processor's action messages so
    // a test can count them, and currentPage reads the shown tab by name. TearDown waits out an
    // open entry overlay's delayed focus call before the fixture closes the editor.
    struct MessageLog : public juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { messages.add (message); }
        juce::StringArray messages;
    };

    juce::String currentPage (TamberAudioProcessorEditor& editor)
    {
        return editor.pluginUI->tabs->getCurrentTabName();
    }
}

class InteractionControlsTest : public EditorTest
{
protected:
    // An entry overlay focuses its field 250 ms after it opens; that call must run before the
    // process ends, or it is left behind as a leak.
    void TearDown() override
    {
        // Only an open entry overlay has that pending call, so other tests skip the wait; 300 ms
        // is enough to cover the 250 ms delay.
        if (editor != nullptr && editor->textEntry != nullptr)
            guitest::pumpMessages (300);
        EditorTest::TearDown();
    }

    void change (const juce::String& id, double value) { editor->HandleControlChange ("TMBR", id, value); }
};

TEST_F (InteractionControlsTest, ApplicationIdsSwitchPagesStoreOptionsOrDoNothing)
{
    openEditor();

    struct Case { const char* from; const char* id; double value; const char* page; const char* key; const char* text; };
    // Rows run in order on one editor, so each row sees the options stored by earlier rows, and
    // the checks after the loop rely on that. MidiChannel ends at 3 because the row with 3 follows
    // the row with 17. cmb_OctaveShift item 3 is stored as "2", and the processor then holds a
    // shift of 12. File menu item 11 maps to ShowAbout and would open the about screen that every
    // row checks is absent.
    const Case cases[] = {
        { "MAIN",     "btn_Settings",               0, "SETTINGS",        nullptr, nullptr },
        { "MAIN",     "btn_OpenDeviceSettings",     0, "MAIN",            nullptr, nullptr },  // that page is the application's
        { "HELP",     "btn_Settings_close",         0, "MAIN",            nullptr, nullptr },  // whatever page is showing
        { "SETTINGS", "btn_CloseAudioMidiSettingsPanel", 0, "MAIN",       nullptr, nullptr },
        { "MAIN",     "btn_Help",                   0, "HELP",            nullptr, nullptr },
        { "HELP",     "btn_Help_close",             0, "MAIN",            nullptr, nullptr },
        { "MAIN",     "cmb_FileMenu",              10, "HELP",            nullptr, nullptr },
        { "SETTINGS", "cmb_MidiChannel",           17, "SETTINGS",        "MidiChannel",    "17" },
        { "SETTINGS", "cmb_MidiChannel",            3, "SETTINGS",        "MidiChannel",    "3" },
        { "SETTINGS", "btn_ReceiveMidiPC",          0, "SETTINGS",        "ReceiveMidiPC",  "0" },
        { "SETTINGS", "cmb_OctaveShift",            3, "SETTINGS",        "OctaveShift",    "2" },
        { "SETTINGS", "btn_ResetAllPhases",         1, "SETTINGS",        "ResetAllPhases", "1" },
        { "MAIN",     "cmb_FileMenu",               0, "MAIN",            nullptr, nullptr },  // the separator
        { "MAIN",     "cmb_FileMenu",               4, "MAIN",            nullptr, nullptr },
        { "MAIN",     "cmb_FileMenu",               9, "MAIN",            nullptr, nullptr },
        { "MAIN",     "cmb_FileMenu",              12, "MAIN",            nullptr, nullptr },
        { "MAIN",     "btn_OpenMenu",               0, "MAIN",            nullptr, nullptr },
    };

    // The bank text is read once before the loop, so each row can show that it changed no program.
    const auto bankFile = juce::File (processor->programManager->BankFilePath);
    const auto bank = bankFile.loadFileAsString();

    for (const auto& c : cases)
    {
        // Setting the start page first tells a row that does nothing apart from one that returns
        // to MAIN; for example, btn_Settings_close starts on HELP.
        editor->pluginUI->setCurrentTabByName (c.from);
        change (c.id, c.value);

        EXPECT_EQ (currentPage (*editor), juce::String (c.page)) << c.id << " " << c.value;
        if (c.key != nullptr)
            EXPECT_EQ (processor->GetGlobalOption (c.key, "none"), juce::String (c.text)) << c.id << " " << c.value;

        // Nothing else happened: no question, no about screen, no program change.
        EXPECT_FALSE (editor->dialog->isVisible()) << c.id << " " << c.value;
        EXPECT_EQ (editor->aboutScreen, nullptr) << c.id << " " << c.value;
        EXPECT_EQ (bankFile.loadFileAsString(), bank) << c.id;
    }

    // The options that act at once did: channel 3, program changes off, an octave up, phases reset.
    EXPECT_EQ (processor->midiChannel.load(), 3);
    EXPECT_FALSE (processor->receiveMidiPC.load());
    EXPECT_EQ (processor->octaveShift.load(), 12);
    EXPECT_TRUE (processor->resetAllPhases.load());
}

TEST_F (InteractionControlsTest, PhaseResetSwitchSurvivesAnEngineRebuild)
{
    openEditor();

    change ("btn_ResetAllPhases", 1);
    // The option is set before prepareToPlay builds the engine again, so the new drum synth must
    // take the flag from the stored option; the second round turns it off the same way at another
    // sample rate.
    processor->prepareToPlay (48000.0, 256);
    EXPECT_TRUE (processor->drumSynth->resetAllPhases);

    change ("btn_ResetAllPhases", 0);
    processor->prepareToPlay (44100.0, 256);
    EXPECT_FALSE (processor->drumSynth->resetAllPhases);
    EXPECT_EQ (processor->GetGlobalOption ("ResetAllPhases", "none"), "0");
}

TEST_F (InteractionControlsTest, KnobChangeSetsItsParameterAndSendsOneUpdate)
{
    openEditor();
    // The listener is attached before the change so that every message the change causes is
    // caught; the exact one-element array fails on a missing or a second update.
    MessageLog log;
    processor->addActionListener (&log);
    const int volume = Tamber::FindParameterIndex ("sld_Volume");

    change ("sld_Volume", 0.25);
    // The update reaches the listener as a posted message, so messages are pumped for 50 ms before
    // anything is checked.
    guitest::pumpMessages (50);

    EXPECT_FLOAT_EQ (processor->getParameters()[volume]->getValue(), 0.25f);
    EXPECT_EQ (log.messages, juce::StringArray ("UpdateParameter=" + juce::String (volume)));
    EXPECT_TRUE (editor->bubble->isVisible());
    EXPECT_DOUBLE_EQ (shownValue (widget ("MAIN", "sld_Volume")), 0.25);  // back through the message

    // The log lives on the stack, so it must be detached before it goes out of scope.
    processor->removeActionListener (&log);
}

TEST_F (InteractionControlsTest, LimiterSwitchSetsItsParameterWithoutABubble)
{
    openEditor();
    const int limiter = Tamber::FindParameterIndex ("btn_Limiter_OnOff");

    for (const double value : { 1.0, 0.0 })
    {
        change ("btn_Limiter_OnOff", value);
        // The switch values are 0 and 1, so the float comparison can be exact.
        EXPECT_EQ (processor->getParameters()[limiter]->getValue(), (float) value);
        EXPECT_FALSE (editor->bubble->isVisible());
    }
}

TEST_F (InteractionControlsTest, UnknownIdChangesNoParameter)
{
    openEditor();
    // Every parameter's value is kept, so a change at any index shows up, not just at the volume.
    juce::Array<float> before;
    for (auto* p : processor->getParameters())
        before.add (p->getValue());

    change ("sld_NoSuchKnob", 0.7);
    change ("sld_volume", 0.7);   // identifiers are compared exactly

    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ (processor->getParameters()[i]->getValue(), before[i]) << i;
    EXPECT_FALSE (editor->bubble->isVisible());
}

TEST_F (InteractionControlsTest, PadBoardSwitchResizesTheEditorAndOffWinsOverTheOpeningAnimation)
{
    openEditor();
    ASSERT_EQ (editor->getHeight(), 512);

    change ("btn_AlwaysShowPads", 1);
    EXPECT_EQ (editor->editorHeight, 768);
    EXPECT_TRUE (editor->alwaysShowPads);
    // editorHeight takes the target at once, while getHeight grows over an animation, so the
    // height is polled for up to 10 seconds.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return editor->getHeight() == 768; }, 10000));
    EXPECT_EQ (processor->GetGlobalOption ("AlwaysShowPads", "none"), "1");

    // Off at once, and off again in the middle of the next opening.
    change ("btn_AlwaysShowPads", 0);
    // Turning the option off skips the animation: the height is 512 right after the call, with no
    // messages pumped.
    EXPECT_EQ (editor->getHeight(), 512);

    change ("btn_AlwaysShowPads", 1);
    // After 60 ms the opening animation is partway through when the switch goes off; the 400 ms
    // afterwards give any leftover step time to run, so the bounds check proves it did not grow
    // the editor again.
    guitest::pumpMessages (60);
    change ("btn_AlwaysShowPads", 0);
    guitest::pumpMessages (400);

    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1024, 512));
    EXPECT_EQ (editor->editorHeight, 512);
    EXPECT_FALSE (editor->alwaysShowPads);
    EXPECT_EQ (processor->GetGlobalOption ("AlwaysShowPads", "none"), "0");
}

TEST_F (InteractionControlsTest, HelpSearchEntryStartsWithThePreviousSearchAndSearchesTheHelpView)
{
    openEditor();
    // The help view is taken before the search so that its search text can be read after the
    // overlay confirms.
    auto* view = editor->helpBrowser.view;
    ASSERT_NE (view, nullptr);

    change ("btn_Help_search", 0);
    ASSERT_NE (editor->textEntry, nullptr);
    EXPECT_EQ (editor->textEntry->titleLabel.getText(), "Search in this page: ");
    EXPECT_EQ (editor->textEntry->field.getText(), "");
    EXPECT_EQ (editor->textEntry->getParentComponent(), editor->pluginUI.get());
    // The overlay is a child of the plugin UI, not of the editor, and it sets its own label
    // background colour.
    EXPECT_EQ (editor->textEntry->findColour (juce::Label::backgroundColourId), juce::Colour (0xf02a2a2a));

    editor->textEntry->field.setText ("cymbal", false);
    // ConfirmChange passes the typed text to the help view's search, which keeps it as
    // lastSearchText.
    editor->textEntry->ConfirmChange();
    EXPECT_EQ (view->lastSearchText, "cymbal");

    // Opening the search a second time fills the field with the last search instead of the empty
    // text shown the first time.
    change ("btn_Help_search", 0);
    EXPECT_EQ (editor->textEntry->field.getText(), "cymbal");
}
