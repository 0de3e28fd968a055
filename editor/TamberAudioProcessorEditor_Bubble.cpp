// The value bubble over the last pressed control, and the numeric value entry that a long
// press on a slider opens.
#include "TamberAudioProcessorEditor.h"

#include "NumberText.h"
#include "PluginProcessor.h"
#include "ValueBubbleFormat.h"
#include "ValueEntryText.h"

void TamberAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    // The editor hears every press on the skin: the bubble points at the control last pressed,
    // and a parameter control shows its value before any drag changes it.
    auto* pressed = event.eventComponent;
    if (pressed == nullptr)
        return;

    bubbleTarget = pressed->getBounds();

    const auto id = pressed->getComponentID();
    const int row = Tamber::FindParameterIndex (id);
    auto* parameter = audioProcessor.getParameters()[row];
    if (row < 0 || parameter == nullptr)
        return;

    const auto& range = Tamber::Parameters[row];
    ShowBubbleForParameter (id, (double) (parameter->getValue() * (range.Max - range.Min) + range.Min));
}

void TamberAudioProcessorEditor::ShowBubbleForParameter (const juce::String& parameterID, double value)
{
    const auto text = Tamber::BubbleTextForParameter (parameterID, value);
    if (text.isEmpty() || bubble == nullptr)
        return;

    juce::AttributedString attributed;
    attributed.append (text, juce::Font(), juce::Colours::white);
    bubble->showAt (bubbleTarget, attributed, 1000, true, false);
}

void TamberAudioProcessorEditor::SliderValueEnterForm (ZelLongPressSlider* slider)
{
    if (slider == nullptr || pluginUI == nullptr)
        return;

    auto& ui = *pluginUI;
    textEntry = std::make_unique<MobileStyleTextEditor> (Tamber::valueEntryMaxLength, Tamber::valueEntryCharacters());
    auto& entry = *textEntry;
    ui.addAndMakeVisible (entry);
    entry.toFront (false);
    entry.setBounds (ui.getLocalBounds());
    entry.setColour (juce::Label::backgroundColourId, juce::Colour (0xf02a2a2a));

    // The value is set as the user would set it by hand: the slider's listeners hear of it on the
    // next turn of the message loop, and the control handler takes it from there.
    juce::Component::SafePointer<juce::Slider> target (slider);

    if (slider->textFromValueFunction != nullptr && slider->valueFromTextFunction != nullptr)
    {
        entry.onConfirm = [target] (const juce::String& typed)
        {
            if (auto* s = target.getComponent())
                s->setValue (s->getValueFromText (typed), juce::sendNotificationAsync);
        };
        entry.ShowHide (true, slider->getHelpText(), slider->getTextFromValue (slider->getValue()), 560, 36);
        return;
    }

    entry.onConfirm = [target] (const juce::String& typed)
    {
        if (auto* s = target.getComponent())
            s->setValue (Tamber::EnteredValueInRange (typed, s->getMinimum(), s->getMaximum()), juce::sendNotificationAsync);
    };
    entry.ShowHide (true, Tamber::ValueEntryPrompt (slider->getMinimum(), slider->getMaximum()),
                    Tamber::ShortNumberText (slider->getValue()), 560, 36);
}
