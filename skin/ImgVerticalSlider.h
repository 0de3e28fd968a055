#pragma once

#include "ZelLongPressSlider.h"

// A fader drawn as a handle picture over an optional track picture. The handle travels the
// component height minus its own height: at the top for the maximum, at the bottom for the
// minimum. It can cast its own shadow of the handle picture.
class ImgVerticalSlider : public ZelLongPressSlider
{
public:
    ImgVerticalSlider();
    ~ImgVerticalSlider() override = default;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    juce::String getTextFromValue (double value) override;

    // A valid picture that differs from the current track replaces it; repaints either way.
    void setBackgroundImage (const juce::Image& picture);
    // A valid picture becomes the handle; the travel (and for now the drag length) becomes the
    // current height minus the picture's height. A later resize does not change the travel.
    void setHandleImage (const juce::Image& picture);

    // Top edge of the handle for the current value.
    int getHandleY();

    juce::Image handleImage;
    juce::Image backgroundImage;
    int travel = 0;

    // The handle's own shadow: off until the skin asks for one. shadowOffsetY is copied into
    // the shadow's vertical offset each time the handle's shadow is drawn.
    bool shadowOn = false;
    juce::DropShadow handleShadow { juce::Colours::black.withAlpha ((juce::uint8) 0x90), 4, {} };
    int shadowOffsetY = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImgVerticalSlider)
};
