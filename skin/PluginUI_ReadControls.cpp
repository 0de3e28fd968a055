// Skin types: the frame and the controls (Group, picture controls, square button, sliders).
#include "PluginUI_Reader.h"

namespace SkinReader
{
    //==============================================================================
    void buildGroup (Widget& w)
    {
        auto& group = w.add (w.host.groups, std::make_unique<juce::GroupComponent> (w.id, w.label), false);
        group.setColour (juce::GroupComponent::textColourId, w.labelColour);
        group.setColour (juce::GroupComponent::outlineColourId, w.labelColour.darker (0.8f));
    }

    //==============================================================================
    void buildImgKnob (Widget&)
    {
        // not built yet: the type is recognised and skipped
    }

    //==============================================================================
    void buildImgButton (Widget&)
    {
        // not built yet: the type is recognised and skipped
    }

    //==============================================================================
    void buildSquareButton (Widget&)
    {
        // not built yet: the type is recognised and skipped
    }

    //==============================================================================
    void buildSingleImgButton (Widget&)
    {
        // not built yet: the type is recognised and skipped
    }

    //==============================================================================
    void buildImgSlider (Widget&)
    {
        // not built yet: the type is recognised and skipped
    }

    //==============================================================================
    void buildSlider (Widget& w)
    {
        const auto orientation = w.typeText ("Orientation");
        const auto showLabel = w.typeText ("ShowLabel");
        const int labelWidth = w.typeInteger ("LabelWidth");

        auto& slider = w.add (w.host.sliders, std::make_unique<juce::Slider>(), true, false);

        const bool vertical = orientation == "Vertical";
        slider.setSliderStyle (orientation == "IncDec" ? juce::Slider::IncDecButtons
                                                       : vertical ? juce::Slider::LinearVertical
                                                                  : juce::Slider::LinearHorizontal);

        w.setUpSlider (slider, w.sliderSensitivity());

        if (w.step == 0.0)
            slider.setNumDecimalPlacesToDisplay (2);

        slider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        slider.setColour (juce::Slider::trackColourId, juce::Colours::darkgrey);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colours::darkgrey);
        slider.setLookAndFeel (&w.host.lookAndFeel);

        // the caption exists before the slider takes its place, so it follows it there
        auto& caption = w.addCaption (slider, vertical ? juce::String ("Top") : showLabel);
        juce::ignoreUnused (caption);

        if (vertical)
        {
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            slider.setBounds (w.posX, w.posY, w.width, w.height);
        }
        else
        {
            slider.setBounds (w.posX + labelWidth, w.posY, w.width - labelWidth, w.height);
            slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, w.height);
        }
    }

    //==============================================================================
    void buildCustomSlider (Widget&)
    {
        // not built yet: the type is recognised and skipped
    }

    //==============================================================================
    void buildCustomKnob (Widget&)
    {
        // not built yet: the type is recognised and skipped
    }
}
