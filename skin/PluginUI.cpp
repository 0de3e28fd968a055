/*
 * Implements the skin host. The constructor builds the tab container, colours the host's
 * look-and-feel and starts listening to the keyboard state. The listener callbacks turn each
 * slider, button, combo box and key event into an onValueChanged or onMidiMessage call, tagged
 * with productCode and the widget's component identifier. Update works the other way: it scans
 * every widget list for the identifier and sets values without notifying anyone. The destructor
 * detaches the listener and the look-and-feels before the members go.
 */
#include "PluginUI.h"
#include "PluginUI_Reader.h"

#include <cmath>

namespace
{
    using SkinReader::truncateToInt;

    // Widens to double and uses the reader's truncation, so float results, such as the needle
    // frame in Update, are truncated the same way.
    int truncateToInt (float value)
    {
        return truncateToInt ((double) value);
    }

    // Clamps to 0..1 and scales to 0..127, truncating. For example, 1.0 gives 127, 0.5 gives 63
    // (63.5 cut down) and -0.2 gives 0.
    juce::uint8 velocityByte (float velocity)
    {
        return (juce::uint8) (int) (juce::jlimit (0.0f, 1.0f, velocity) * 127.0f);
    }
}

//==============================================================================
PluginUI::ZelTabbedComponent::ZelTabbedComponent()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
}

PluginUI::ZelTabbedComponent::~ZelTabbedComponent() = default;

void PluginUI::ZelTabbedComponent::currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName)
{
    if (onCurrentTabChanged)
        onCurrentTabChanged (newCurrentTabIndex, newCurrentTabName);
}

// The match is exact and case-sensitive, and the first of several equal names wins.
juce::Component* PluginUI::ZelTabbedComponent::getTabContentComponentByTabName (const juce::String& tabName)
{
    const auto names = getTabNames();

    for (int i = 0; i < names.size(); ++i)
        if (names[i] == tabName)
            return getTabContentComponent (i);

    return nullptr;
}

//==============================================================================
PluginUI::ClickableLabel::ClickableLabel (const juce::String& name, const juce::String& text)
    : juce::Label (name, text)
{
    // The hand cursor marks the label as a link.
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PluginUI::ClickableLabel::mouseUp (const juce::MouseEvent& event)
{
    // The framework delivers the release to the component that took the press, wherever the
    // pointer is by then, so every press on the label ends in one report.
    if (onClick)
        onClick (event);
}

//==============================================================================
PluginUI::PluginUI()
{
    tabs = std::make_unique<ZelTabbedComponent>();
    addAndMakeVisible (*tabs);
    // With a transparent outline, no frame is drawn around the pages.
    tabs->setColour (juce::TabbedComponent::outlineColourId, juce::Colours::transparentBlack);
    tabs->onCurrentTabChanged = [this] (int index, const juce::String& name)
    {
        if (onTabChanged)
            onTabChanged (index, name);
    };

    // These colours live on the host's own look-and-feel, which setLookAndFeel passes to every
    // child that has none of its own.
    lookAndFeel.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xffa0a0a8));
    lookAndFeel.setColour (juce::TextButton::buttonColourId, juce::Colours::black);
    lookAndFeel.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xfa101010));
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xfa101010));
    setLookAndFeel (&lookAndFeel);

    lookAndFeel.setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xff2d0f02));
    lookAndFeel.setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xffe2dd20));
    lookAndFeel.setColour (juce::TooltipWindow::textColourId, juce::Colour (0xff101010));
    // The tooltip window is not a child of the host, so it is given the look-and-feel separately.
    tooltipWindow.setLookAndFeel (&lookAndFeel);

    // From here on, key presses and releases on the shared keyboard state reach handleNoteOn and
    // handleNoteOff.
    keyboardState.addListener (this);
}

PluginUI::~PluginUI()
{
    // The listener goes first, so no note callback reaches a host that is half destroyed.
    keyboardState.removeListener (this);

    setLookAndFeel (nullptr);
    tooltipWindow.setLookAndFeel (nullptr);

    for (auto* slider : sliders)
        slider->setLookAndFeel (nullptr);

    // The members go in reverse order of declaration from here on (see the class comment).
}

void PluginUI::paint (juce::Graphics&)
{
}

void PluginUI::resized()
{
    // A resize while the host is hidden leaves the tab container at its previous bounds.
    if (isVisible())
        tabs->setBounds (getLocalBounds());
}

//==============================================================================
void PluginUI::sliderValueChanged (juce::Slider* slider)
{
    if (onValueChanged)
        onValueChanged (productCode, slider->getComponentID(), slider->getValue());
}

void PluginUI::buttonClicked (juce::Button* button)
{
    // Buttons report their toggle state as 1.0 or 0.0, so a button whose clicks do not toggle
    // reports 0.0 on every click.
    if (onValueChanged)
        onValueChanged (productCode, button->getComponentID(), button->getToggleState() ? 1.0 : 0.0);
}

void PluginUI::comboBoxChanged (juce::ComboBox* comboBox)
{
    // A box with nothing selected reports 0.
    if (onValueChanged)
        onValueChanged (productCode, comboBox->getComponentID(), (double) comboBox->getSelectedId());
}

void PluginUI::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    // The channel and note are passed on as received; only the velocity is converted to a byte.
    if (onMidiMessage)
        onMidiMessage (juce::MidiMessage::noteOn (midiChannel, midiNoteNumber, velocityByte (velocity)));
}

void PluginUI::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    if (onMidiMessage)
        onMidiMessage (juce::MidiMessage::noteOff (midiChannel, midiNoteNumber, velocityByte (velocity)));
}

//==============================================================================
void PluginUI::Update (const juce::String& componentID, double value, juce::NotificationType)
{
    // Any positive value switches a button on; zero, negative values and NaN switch it off.
    const bool on = value > 0.0;

    // Every list is scanned to its end, so all widgets that share an identifier take the value.
    for (auto* b : imgButtons)     if (b->getComponentID() == componentID) b->setToggleState (on, juce::dontSendNotification);
    for (auto* b : toggleButtons)  if (b->getComponentID() == componentID) b->setToggleState (on, juce::dontSendNotification);
    for (auto* b : textButtons)    if (b->getComponentID() == componentID) b->setToggleState (on, juce::dontSendNotification);

    for (auto* s : imgKnobs)   if (s->getComponentID() == componentID) s->setValue (value, juce::dontSendNotification);
    for (auto* s : imgSliders) if (s->getComponentID() == componentID) s->setValue (value, juce::dontSendNotification);
    for (auto* s : sliders)    if (s->getComponentID() == componentID) s->setValue (value, juce::dontSendNotification);

    // Combo boxes take the value truncated to an item ID; for example, 3.0 selects item 3.
    const int itemID = truncateToInt (value);

    for (auto* c : comboBoxes)       if (c->getComponentID() == componentID) c->setSelectedId (itemID, juce::dontSendNotification);
    for (auto* c : customComboBoxes) if (c->getComponentID() == componentID) c->setSelectedId (itemID, juce::dontSendNotification);

    // The value runs from 0 to 1 across the strip. With 64 frames, 0.5 gives 63 × 0.5 = 31.5,
    // which is truncated to frame 31.
    for (auto* meter : needleVuMeters)
    {
        if (meter->getComponentID() != componentID)
            continue;

        // Not limited to the strip: the meter itself draws only frames that exist.
        meter->currentFrame = truncateToInt ((float) (meter->frames - 1) * (float) value);
        meter->repaint();
    }

    for (auto* selector : slideSelectors)
    {
        if (selector->getComponentID() != componentID)
            continue;

        // Moved without reporting: the host already knows the value it gives.
        const auto index = truncateToInt ((double) (selector->frames - 1) * value);

        // An unchanged index leaves an ongoing snap alone.
        if (index != selector->currentFrame)
        {
            selector->currentFrame = index;
            selector->reportPending = false;
            // Frames sit one selector-width apart, so on a 120-pixel-wide selector, frame 3
            // scrolls to 360.
            selector->scrollTarget = index * selector->getWidth();
            selector->startSnapTimer (50);
        }
    }

    for (auto* animation : animations)
        if (animation->getComponentID() == componentID)
            animation->setValue ((float) value);

    for (auto* meter : vuMeters)
    {
        if (meter->getComponentID() != componentID)
            continue;

        meter->level = meter->levelForValue (value);
        meter->repaint();
    }

    for (auto* led : leds)
    {
        if (led->getComponentID() != componentID)
            continue;

        const auto level = (float) value;
        // LEDs never go darker than 0.4 or brighter than 1. For example, 0 and NaN give 0.4, 0.7
        // stays 0.7 and 2 gives 1.
        led->level = (std::isnan (level) || level < 0.4f) ? 0.4f : juce::jmin (level, 1.0f);
        led->repaint();
    }
}

juce::Component* PluginUI::getChildComponentByID (const juce::String& componentID, juce::Component* start, int level)
{
    // A null start begins the search at the host itself.
    auto* current = start != nullptr ? start : this;

    for (;;)
    {
        // Only direct children are checked here, in child order, and the first match is returned.
        for (auto* child : current->getChildren())
            if (child->getComponentID() == componentID)
                return child;

        // The search follows one path only: the child at position level of each component.
        if (level < 0 || level >= current->getNumChildComponents())
            return nullptr;

        // The walk descends one step per round with an index that rises each time. From level 0,
        // it checks the host's children, then those of child 0, then those of that child's child
        // 1, and so on, until an index falls outside a component's children.
        current = current->getChildComponent (level);
        ++level;
    }
}

void PluginUI::setCurrentTabByName (const juce::String& tabName)
{
    const auto names = tabs->getTabNames();

    for (int i = 0; i < names.size(); ++i)
    {
        if (names[i] == tabName)
        {
            // Passing true sends the change message, so onTabChanged fires just as it does for a
            // click.
            tabs->setCurrentTabIndex (i, true);
            return;
        }
    }
}
