#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An on/off switch drawn as a box of two fields, "on" on the left and "off" on the right, with a
// sliding block that covers the field of the state that is not active. A click flips the state
// at once (listeners hear it immediately) and slides the block over five 33 ms ticks; a state
// set from outside moves the block without animation.
class ZelRockerSwitch : public juce::ToggleButton, public juce::Timer
{
public:
    static constexpr int tickMs = 33;
    static constexpr float bodyWidth = 80.0f;

    explicit ZelRockerSwitch (juce::String buttonText);
    ~ZelRockerSwitch() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void buttonStateChanged() override;
    void timerCallback() override;

    // The body's outline (always 80 pixels wide, also in full size), for the drop shadow.
    juce::Path getShape() const;

    // Left edge of the sliding block for the current animation state.
    float getBlockX() const;
    float getFieldWidth() const;

    juce::String offLabel { "OFF" };
    juce::String onLabel { "ON" };
    juce::Colour backgroundColour { juce::Colours::transparentBlack };
    juce::Colour switchColour { 0xffa0a0a0 };
    float cornerRadius = 0.0f;
    bool fullSize = false;

    float animationPosition = 0.0f;
    const float animationStep = 2.0f / 9.0f;
    float animationTarget = 0.0f; // 0 when on, 1 when off

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelRockerSwitch)
};
