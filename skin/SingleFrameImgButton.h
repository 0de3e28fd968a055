#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A push button drawn as one picture stretched over the whole button; it has no pressed or
// hover look. A release that was not part of a drag calls onClick.
class SingleFrameImgButton : public juce::Component
{
public:
    SingleFrameImgButton (juce::Image picture, float opacity);
    ~SingleFrameImgButton() override = default;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onClick;
    juce::Image image;
    float opacity;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleFrameImgButton)
};
