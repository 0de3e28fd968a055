// The processor's and the editor's own action messages.
#include "EditorFixture.h"

#include "TamberParameters.h"
#include "ZelCustomComboBox.h"

namespace
{
    // The value row `index` shows for a normalised value (no row of the table is a "cmb" row).
    double displayValue (int index, float normalised)
    {
        // The table's row turns a normalised value into what the widget shows, linearly between
        // Min and Max: for a row from -1 to 1, 0.8 gives 0.8 * 2 - 1 = 0.6.
        const auto& row = Tamber::Parameters[index];
        return normalised * (row.Max - row.Min) + row.Min;
    }
}

// The number after "=" is read from its leading digits, and an empty number gives row 0. The
// prefix must match with its case. An index past the table, such as 78 or -1, touches no widget.
TEST_F (EditorTest, UpdateParameterShowsTheValueOfThatRowAndIgnoresIndicesOutsideTheTable)
{
    auto& e = openEditor();
    auto* pan6 = widget ("MAIN", "sld_Pan_6");
    auto* volume = widget ("MAIN", "sld_Volume");
    ASSERT_EQ (Tamber::Parameters[12].ID, "sld_Pan_6");
    ASSERT_NE (pan6, nullptr);
    ASSERT_NE (volume, nullptr);

    // Whether the message should make each widget show its parameter's value; false means the
    // widget keeps the 0 it was given.
    struct Case { const char* message; bool pan6Shown; bool volumeShown; };
    const Case cases[] = {
        { "UpdateParameter=12", true, false },
        { "UpdateParameter=", false, true },     // no digits: row 0
        { "UpdateParameter=78", false, false },
        { "UpdateParameter=-1", false, false },
        { "UpdateParameter=12x", true, false },  // leading digits
        { "updateparameter=12", false, false },  // case matters
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        // The parameters change without telling anybody; the widgets show something else.
        processor->parameter (12)->setValue (0.8f);
        // setValue sends no message, so the widgets learn of these values only from the call under
        // test.
        processor->parameter (0)->setValue (0.3f);
        // The widgets are forced to 0 so that a shown parameter value can only come from the
        // message.
        e.pluginUI->Update ("sld_Pan_6", 0.0);
        e.pluginUI->Update ("sld_Volume", 0.0);

        // The callback is called directly, so it runs at once and no messages need pumping.
        e.actionListenerCallback (c.message);

        EXPECT_NEAR (shownValue (pan6), c.pan6Shown ? displayValue (12, 0.8f) : 0.0, 1e-6);
        EXPECT_NEAR (shownValue (volume), c.volumeShown ? displayValue (0, 0.3f) : 0.0, 1e-6);
    }
}

TEST_F (EditorTest, AParameterChangeReachesTheSkinThroughTheProcessorsMessage)
{
    auto& e = openEditor();
    auto* decay = widget ("MAIN", "sld_Decay_3");
    const int index = Tamber::FindParameterIndex ("sld_Decay_3");
    ASSERT_NE (decay, nullptr);
    ASSERT_GE (index, 0);

    // The processor turns this host notification into an action message, which arrives
    // asynchronously, so the check polls.
    processor->parameter (index)->setValueNotifyingHost (0.25f);

    EXPECT_TRUE (guitest::pumpUntil ([&] { return std::abs (shownValue (decay) - displayValue (index, 0.25f)) < 1e-6; }));
    juce::ignoreUnused (e);
}

TEST_F (EditorTest, UpdateUIShowsEveryParameter)
{
    auto& e = openEditor();
    // Every parameter is set halfway without notifying, so only "UpdateUI" can bring the values to
    // the skin.
    for (int i = 0; i < Tamber::NumParameters; ++i)
        processor->parameter (i)->setValue (0.5f);

    e.actionListenerCallback ("UpdateUI");

    for (int i = 0; i < Tamber::NumParameters; ++i)
    {
        SCOPED_TRACE (Tamber::Parameters[i].ID.toStdString());
        juce::Component* shown = nullptr;
        // A parameter's widget sits on MAIN or on SETTINGS; MAIN is searched first.
        for (const auto* page : { "MAIN", "SETTINGS" })
            if (shown == nullptr)
                shown = widget (page, Tamber::Parameters[i].ID);
        ASSERT_NE (shown, nullptr);

        // A button shows 1 for any positive display value: a row from 0 to 1 at 0.5 gives 0.5,
        // shown as 1.
        if (dynamic_cast<juce::Button*> (shown) != nullptr)
            EXPECT_EQ (shownValue (shown), displayValue (i, 0.5f) > 0.0 ? 1.0 : 0.0);
        else
        {
            auto* slider = dynamic_cast<juce::Slider*> (shown);
            ASSERT_NE (slider, nullptr);
            // Shown as the slider takes it: kept in its range, on its steps.
            EXPECT_NEAR (slider->getValue(), juce::jlimit (slider->getMinimum(), slider->getMaximum(), displayValue (i, 0.5f)),
                         slider->getInterval() + 1e-6);
        }
    }
}

TEST_F (EditorTest, ProgramChangedSelectsTheCurrentProgramOrShowsEmptyProgramPastTheEnd)
{
    auto& e = openEditor();
    auto* combo = dynamic_cast<ZelCustomComboBox*> (e.programCombo);
    ASSERT_NE (combo, nullptr);
    const int count = processor->programManager->GetProgramList().size();
    ASSERT_GT (count, 2);

    // The items are rebuilt with known labels, and each ID is the program index plus 1, so index 1
    // selects ID 2, "Program 2".
    combo->items.clear();
    for (int i = 0; i < count; ++i)
        combo->addItem ("Program " + juce::String (i + 1), i + 1, true, juce::Colours::white);

    int reports = 0;
    // Counts the change reports, which must stay at 0 because the program is only shown.
    combo->onChange = [&] { ++reports; };

    processor->programManager->CurrentProgramIndex = 1;
    e.actionListenerCallback ("ProgramChanged");
    EXPECT_EQ (combo->selectedId, 2);
    EXPECT_EQ (combo->shownText, "Program 2");
    EXPECT_TRUE (combo->items[1]->isSelected);

    // A count or more, and any negative index, all fall past the end.
    for (int pastTheEnd : { count, count + 5, -1 })
    {
        SCOPED_TRACE (pastTheEnd);
        processor->programManager->CurrentProgramIndex = pastTheEnd;
        e.actionListenerCallback ("ProgramChanged");
        EXPECT_EQ (combo->shownText, "Empty Program");
        EXPECT_EQ (combo->selectedId, 2);               // the previous selection stays marked
        EXPECT_TRUE (combo->items[1]->isSelected);
    }

    processor->programManager->CurrentProgramIndex = count - 1;
    e.actionListenerCallback ("ProgramChanged");
    EXPECT_EQ (combo->shownText, "Program " + juce::String (count));
    EXPECT_FALSE (combo->items[1]->isSelected);
    EXPECT_EQ (reports, 0);  // shown, never reported as a user's choice
}

TEST_F (EditorTest, TheDownloadQuestionIsAskedOnceWhateverTheAnswer)
{
    downloadQuestionAnswered = false;
    auto& e = openEditor();
    guitest::ScopedOnDesktop onDesktop (e);

    e.actionListenerCallback ("AlertDownload");
    ASSERT_TRUE (e.dialog->isVisible());
    EXPECT_EQ (e.dialog->mode, ZelDialogWindow::Question);
    EXPECT_EQ (e.dialog->title, "Download samples?");
    EXPECT_EQ (e.dialog->text, "The cymbal sounds are sampled and you should download the sampleset in order to play them.\n"
                               "Do you want to start the download now?\n"
                               "You can start the download at any time from the Settings page.");
    // The answer is stored only once the question is answered, so nothing is written while it is
    // open.
    EXPECT_EQ (processor->GetGlobalOption ("DownloadAlert", "absent"), "absent");

    // Cancel (Escape) answers too.
    e.dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), e.dialog.get());
    EXPECT_TRUE (guitest::pumpUntil ([&] { return processor->GetGlobalOption ("DownloadAlert", "absent") == "1"; }));
    // Cancelling stores the answer without creating a downloader.
    EXPECT_EQ (e.downloader, nullptr);
}

TEST_F (EditorTest, CloseDialogClosesTheDialogAndUnknownMessagesDoNothing)
{
    auto& e = openEditor();
    guitest::ScopedOnDesktop onDesktop (e);

    e.dialog->Open (ZelDialogWindow::Message, "Title", "Text", {});
    ASSERT_TRUE (e.dialog->isVisible());

    // Only the exact text closes the dialog; another case, a trailing space, or another name
    // leaves it open.
    for (const auto* ignored : { "", "closedialog", "CloseDialog ", "CloseDownloader", "Nothing" })
    {
        SCOPED_TRACE (ignored);
        e.actionListenerCallback (ignored);
        EXPECT_TRUE (e.dialog->isVisible());
    }

    e.actionListenerCallback ("CloseDialog");
    EXPECT_FALSE (e.dialog->isVisible());
}
