#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The maker's logo: three outlined boxes with the letters "Z", "e" and "l" and a small cog in
// the lower right corner of the last box, all in one colour. The editor's timer sets that
// colour and a rotation step from the output level; while the step is positive every paint
// turns the cog a little further.
class CZelLogo : public juce::Component
{
public:
    // Where everything goes for a logo of width w (the height is not used).
    struct Geometry
    {
        float boxSize = 0.0f;
        juce::Rectangle<float> boxes[3];
        juce::Rectangle<float> iconArea;
        float cornerSize = 0.0f;
        float lineThickness = 0.0f;
        float fontHeight = 0.0f;

        static Geometry forWidth (float w);
    };

    // The cog: one closed outline of 16 teeth, every 22.5 degrees starting on the positive x
    // axis, outer radius 8.96 and root radius 7.80, centred on the origin.
    static constexpr int cogTeeth = 16;
    static constexpr float cogOuterRadius = 8.96f;
    static constexpr float cogRootRadius = 7.80f;
    static juce::Path makeCogOutline();

    CZelLogo();

    std::function<void (const juce::MouseEvent&)> onClick;
    juce::Rectangle<float> letterBoxes[3];
    juce::Rectangle<float> iconArea;
    // Each paint fits it to iconArea and turns it in place, so the turns accumulate.
    juce::Path icon;
    juce::Colour glowColour { juce::Colours::white };
    float rotationStep = 0.0f;

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CZelLogo)
};
