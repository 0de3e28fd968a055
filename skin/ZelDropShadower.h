#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A soft shadow behind another widget. It places itself once, in the target's parent, over the
// target's bounds moved by the offset and grown by the radius, and puts the target in front of
// itself; it does not follow later moves of the target. It paints only while the target's own
// visible flag is set.
class ZelDropShadower : public juce::Component
{
public:
    // An empty shape stands for the target's whole rectangle.
    ZelDropShadower (juce::Component& target, juce::Colour colour, int radius, juce::Point<int> offset, juce::Path shape);
    ~ZelDropShadower() override = default;

    void paint (juce::Graphics& g) override;

    const juce::DropShadow& getShadow() const noexcept { return shadow; }
    const juce::Path& getShape() const noexcept { return shape; }

private:
    juce::Component::SafePointer<juce::Component> target;
    juce::DropShadow shadow;
    juce::Path shape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelDropShadower)
};
