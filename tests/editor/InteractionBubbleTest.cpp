// The value bubble at a press and the numeric value entry of a long press, on the real editor.

#include "EditorFixture.h"

#include "ZelLongPressSlider.h"

class InteractionBubbleTest : public EditorTest
{
protected:
    // An entry overlay focuses its field 250 ms after it opens; that call must run before the
    // process ends, or it is left behind as a leak.
    void TearDown() override
    {
        if (editor != nullptr && editor->textEntry != nullptr)
            guitest::pumpMessages (300);
        EditorTest::TearDown();
    }

    juce::AudioProcessorParameter& parameter (const juce::String& id)
    {
        return *processor->getParameters()[Tamber::FindParameterIndex (id)];
    }

    ZelLongPressSlider& slider (const juce::String& id)
    {
        auto* s = dynamic_cast<ZelLongPressSlider*> (widget ("MAIN", id));
        EXPECT_NE (s, nullptr) << id;
        return *s;
    }
};

TEST_F (InteractionBubbleTest, PressOnAControlPointsTheBubbleThereAndShowsOnlyParameterValues)
{
    openEditor();
    guitest::ScopedOnDesktop onDesktop (*editor);

    // A switch is a parameter but no continuous control: the target moves, no bubble shows.
    auto* limiter = widget ("MAIN", "btn_Limiter_OnOff");
    ASSERT_NE (limiter, nullptr);
    guitest::peerPress (*limiter, limiter->getLocalBounds().getCentre().toFloat());
    guitest::peerRelease (*limiter, limiter->getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (editor->bubbleTarget, limiter->getBounds());
    EXPECT_FALSE (editor->bubble->isVisible());

    // A knob shows its value at the press, before any drag.
    auto& knob = slider ("sld_Pitch_2");
    parameter ("sld_Pitch_2").setValueNotifyingHost (0.5f);
    guitest::peerPress (knob, knob.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (editor->bubbleTarget, knob.getBounds());
    EXPECT_TRUE (editor->bubble->isVisible());
    EXPECT_FLOAT_EQ (parameter ("sld_Pitch_2").getValue(), 0.5f);  // the press itself changed nothing
    guitest::peerRelease (knob, knob.getLocalBounds().getCentre().toFloat());

    // It goes away by itself after a second.
    EXPECT_TRUE (guitest::pumpUntil ([&] { return ! editor->bubble->isVisible(); }, 10000));
}

TEST_F (InteractionBubbleTest, ValueEntryTakesTheLeadingNumberLimitedToTheKnobsRange)
{
    openEditor();
    auto& knob = slider ("sld_Volume");

    const std::pair<const char*, float> cases[] = { { "7", 1.0f }, { "-3", 0.0f }, { ".", 0.0f }, { ".25", 0.25f } };

    for (const auto& c : cases)
    {
        const auto typed = c.first;
        const float expected = c.second;   // a copy: lambdas may not capture structured bindings

        // Start each entry away from the expected value, so that every entry is a change.
        parameter ("sld_Volume").setValueNotifyingHost (0.5f);
        guitest::pumpMessages (20);
        ASSERT_DOUBLE_EQ (knob.getValue(), 0.5);

        editor->SliderValueEnterForm (&knob);
        auto& entry = *editor->textEntry;
        EXPECT_EQ (editor->textEntry->getParentComponent(), editor->pluginUI.get());
        EXPECT_EQ (editor->pluginUI->getChildren().getLast(), editor->textEntry.get());  // on top
        EXPECT_EQ (entry.getBounds(), editor->pluginUI->getLocalBounds());
        EXPECT_EQ (entry.titleLabel.getText(), "Enter a value between 0 and 1: ");
        EXPECT_EQ (entry.field.getText(), "0.5");

        entry.field.setText ({}, false);
        entry.field.insertTextAtCaret (typed);
        entry.ConfirmChange();

        // Set asynchronously: the skin hears of it on the next turn, then the control handler.
        EXPECT_TRUE (guitest::pumpUntil ([&] { return parameter ("sld_Volume").getValue() == expected; }, 10000)) << typed;
        EXPECT_EQ (parameter ("sld_Volume").getValue(), expected) << typed;
    }

    EXPECT_TRUE (editor->bubble->isVisible());
}

TEST_F (InteractionBubbleTest, ValueEntryAcceptsFiveCharactersOfDigitsPointAndMinus)
{
    openEditor();
    auto& knob = slider ("sld_Volume");

    editor->SliderValueEnterForm (&knob);
    auto* first = editor->textEntry.get();
    auto& field = first->field;
    field.setText ({}, false);
    field.insertTextAtCaret ("a-1.2x34567");
    EXPECT_EQ (field.getText(), "-1.23");

    // A second long press replaces the overlay.
    juce::Component::SafePointer<juce::Component> old (first);
    editor->SliderValueEnterForm (&knob);
    EXPECT_EQ (old.getComponent(), nullptr);
    EXPECT_NE (editor->textEntry, nullptr);
}

TEST_F (InteractionBubbleTest, LongPressOnAKnobOpensTheEntry)
{
    openEditor();
    guitest::ScopedOnDesktop onDesktop (*editor);
    auto& knob = slider ("sld_Decay_3");

    guitest::peerPress (knob, knob.getLocalBounds().getCentre().toFloat());
    EXPECT_TRUE (guitest::pumpUntil ([&] { return editor->textEntry != nullptr; }, 10000));
    guitest::peerRelease (knob, knob.getLocalBounds().getCentre().toFloat());

    ASSERT_NE (editor->textEntry, nullptr);
    EXPECT_EQ (editor->textEntry->titleLabel.getText(), "Enter a value between 0 and 1: ");
}
