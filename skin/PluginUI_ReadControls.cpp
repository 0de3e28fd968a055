// Skin types: the frame and the controls (Group, picture controls, square button, sliders).
#include "PluginUI_Reader.h"
#include "ZelCustomKnob.h"
#include "ZelCustomSlider.h"
#include "ZelSquareButton2.h"

namespace SkinReader
{
    //==============================================================================
    void buildGroup (Widget& w)
    {
        auto& group = w.add (w.host.groups, std::make_unique<juce::GroupComponent> (w.id, w.label), false);
        group.setColour (juce::GroupComponent::textColourId, w.labelColour);
        // The outline uses the label colour darkened by 0.8, so it follows LabelColor.
        group.setColour (juce::GroupComponent::outlineColourId, w.labelColour.darker (0.8f));
    }

    //==============================================================================
    void buildImgKnob (Widget& w)
    {
        const auto knobImage = w.typeText ("KnobImage");
        // Only the exact text "Reversed" reverses the knob; any other Action keeps the normal
        // direction.
        const bool reversed = w.typeText ("Action") == "Reversed";
        const int frames = w.typeInteger ("Frames");
        const bool disabled = w.typeBoolean ("Disabled", false);

        const auto strip = picture (knobImage);
        // Without a loadable strip no component is created, and the parameter leaves nothing on
        // the page.
        if (! strip.isValid())
            return;

        // A strip without a usable frame count is shown as one frame (the knob's own rule).
        auto& knob = w.add (w.host.imgKnobs, std::make_unique<ImgRotaryKnob> (strip, frames, reversed));
        w.setUpSlider (knob, w.sliderSensitivity());
        // Disabled is read with fallback false, so a knob without that attribute stays enabled.
        knob.setEnabled (! disabled);
    }

    //==============================================================================
    void buildImgButton (Widget& w)
    {
        const auto buttonImage = w.typeText ("ButtonImage");
        // Only the exact text "Latch" latches; a missing ButtonType makes the button momentary
        // here, unlike SquareButton, where a missing ButtonType means Latch.
        const bool latching = w.typeText ("ButtonType") == "Latch";
        const int frames = w.typeInteger ("Frames");
        const bool reversed = w.typeText ("Action") == "Reversed";

        const auto strip = picture (buttonImage);
        if (! strip.isValid())
            return;

        // A momentary button always reads its strip as two frames, whatever Frames says.
        auto& button = w.add (w.host.imgButtons,
                              std::make_unique<ImgToggleButton> (strip, latching, reversed, latching ? frames : 2));

        // A latching button reports through the host's button listener; a momentary one reports
        // the fixed value 0.0 on each click instead.
        if (latching)
        {
            // Default above 0 starts the button on, so Default=1 is on, while 0 or a negative
            // value is off; no notification is sent.
            button.setToggleState (w.defaultValue > 0.0, juce::dontSendNotification);
            button.addListener (&w.host);
        }
        else
        {
            button.onClick = w.reporter (0.0);
        }
    }

    //==============================================================================
    void buildSquareButton (Widget& w)
    {
        // A missing ButtonType means Latch, so only an explicit other value makes the button
        // momentary.
        const auto buttonType = w.typeText ("ButtonType", "Latch");
        const auto buttonImage = w.typeText ("ButtonImage");
        const auto textOn = w.typeText ("TextOn");
        const auto textOff = w.typeText ("TextOff");
        const auto buttonColour = w.typeColour ("Color");
        const bool disabled = w.typeBoolean ("Disabled", false);
        const auto labelPosition = w.typeText ("LabelPosition", "Top");

        // Any ButtonType other than the exact text "Latch", such as "latch", counts as momentary.
        const bool momentary = buttonType != "Latch";

        // Name and text come from the construction with Label; the reader sets no name.
        auto& button = w.add (w.host.toggleButtons, std::make_unique<ZelSquareButton2> (w.label, momentary), false);
        button.setColour (juce::TextButton::buttonColourId, buttonColour);
        button.setEnabled (! disabled);

        // If the icon resource does not load, the button simply has no icon and is still built.
        if (buttonImage.isNotEmpty())
            if (auto icon = picture (buttonImage); icon.isValid())
                button.setIcon (icon);

        // One non-empty text is enough to call setTexts; the other side is then passed as an empty
        // string.
        if (textOn.isNotEmpty() || textOff.isNotEmpty())
            button.setTexts (textOn, textOff);

        if (momentary)
        {
            button.onClick = w.reporter (0.0);
        }
        else
        {
            // As with ImgButton, a Default above 0 starts the latch on without notifying anyone.
            button.setToggleState (w.defaultValue > 0.0, juce::dontSendNotification);
            button.addListener (&w.host);
        }

        juce::Path shape;
        // The shadow outline is in the button's own coordinates: a Width by Height rectangle with
        // 2-pixel corners.
        shape.addRoundedRectangle (0.0f, 0.0f, (float) w.width, (float) w.height, 2.0f, 2.0f);
        w.addShadowIfAsked (button, shape);

        // Otherwise Label is what the button itself shows.
        if (w.label.isNotEmpty() && textOn.isNotEmpty() && textOff.isNotEmpty())
            w.addCaption (button, labelPosition);
    }

    //==============================================================================
    void buildSingleImgButton (Widget& w)
    {
        const auto buttonImage = w.typeText ("ButtonImage");
        // Opacity falls back to 1.0, fully opaque, when the attribute is absent.
        const auto opacity = (float) w.typeDecimal ("Opacity", "1.0");
        // Mouse falls back to true, so a button without that attribute receives clicks.
        const bool takesMouse = w.typeBoolean ("Mouse", true);

        const auto image = picture (buttonImage);
        if (! image.isValid())
            return;

        auto& button = w.add (w.host.singleImgButtons, std::make_unique<SingleFrameImgButton> (image, opacity));
        // Each click reports 0.0 under the widget's ID.
        button.onClick = w.reporter (0.0);

        // A decoration: clicks reach whatever lies beneath it, so it never reports.
        if (! takesMouse)
            button.setInterceptsMouseClicks (false, false);
    }

    //==============================================================================
    void buildImgSlider (Widget& w)
    {
        const auto sliderImage = w.typeText ("SliderImage");
        const auto sliderBackground = w.typeText ("SliderBackground");

        const auto handle = picture (sliderImage);
        if (! handle.isValid())
            return;

        auto& slider = w.add (w.host.imgSliders, std::make_unique<ImgVerticalSlider>());
        // The handle image is set before setUpSlider, so the fader has its picture before its
        // range and value are given.
        slider.setHandleImage (handle);

        // A fader drags over its larger side, but at most 128 pixels.
        w.setUpSlider (slider, juce::jmin (juce::jmax (w.width, w.height), 128));

        // The background track is optional; a missing or unloadable one leaves the fader without a
        // track picture.
        if (sliderBackground.isNotEmpty())
            if (auto track = picture (sliderBackground); track.isValid())
                slider.setBackgroundImage (track);

        // The fader draws the shadow of its handle itself, always opaque.
        if (w.shadow.isNotEmpty())
        {
            juce::StringArray pieces;
            pieces.addTokens (w.shadow, ",", {});
            // The pieces follow the order used by addShadowIfAsked: colour, radius, dx, dy.
            // Missing pieces read as 0.
            const auto dy = pieces[3].getIntValue();

            slider.shadowOn = true;
            // Example: "0x40000000,6,0,4" gives opaque black (the 0x40 alpha is replaced), radius
            // 6, offset (0, 4), and shadowOffsetY 4.
            slider.handleShadow = juce::DropShadow (colourFromText (pieces[0]).withAlpha ((juce::uint8) 0xff),
                                                    juce::jmax (0, pieces[1].getIntValue()),
                                                    { pieces[2].getIntValue(), dy });
            slider.shadowOffsetY = dy;
            // The repaint makes the shadow appear without waiting for the next value change.
            slider.repaint();
        }
    }

    //==============================================================================
    void buildSlider (Widget& w)
    {
        const auto orientation = w.typeText ("Orientation");
        const auto showLabel = w.typeText ("ShowLabel");
        const int labelWidth = w.typeInteger ("LabelWidth");

        // This plain slider shares the host's sliders list with CustomSlider and CustomKnob.
        auto& slider = w.add (w.host.sliders, std::make_unique<juce::Slider>(), true, false);

        const bool vertical = orientation == "Vertical";
        // "IncDec" gives increment and decrement buttons, "Vertical" a vertical track, and any
        // other Orientation, including a missing one, a horizontal track.
        slider.setSliderStyle (orientation == "IncDec" ? juce::Slider::IncDecButtons
                                                       : vertical ? juce::Slider::LinearVertical
                                                                  : juce::Slider::LinearHorizontal);

        w.setUpSlider (slider, w.sliderSensitivity());

        // A Step of exactly 0 means a continuous range, so the text box is limited to two
        // decimals.
        if (w.step == 0.0)
            slider.setNumDecimalPlacesToDisplay (2);

        slider.setColour (juce::Slider::thumbColourId, juce::Colours::white);
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        slider.setColour (juce::Slider::trackColourId, juce::Colours::darkgrey);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colours::darkgrey);
        // The host owns the look-and-feel, so it must outlive the slider that uses it.
        slider.setLookAndFeel (&w.host.lookAndFeel);

        // the caption exists before the slider takes its place, so it follows it there
        auto& caption = w.addCaption (slider, vertical ? juce::String ("Top") : showLabel);
        juce::ignoreUnused (caption);

        // A vertical slider has no text box and fills its bounds, with the caption on top. A
        // horizontal one leaves LabelWidth pixels on the left for the caption: PosX 10, Width 200
        // and LabelWidth 60 put the slider at x 70 with width 140, including a 40-pixel text box
        // on the right.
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
    void buildCustomSlider (Widget& w)
    {
        const auto barColour = w.typeColour ("Color");
        const auto labelPosition = w.typeText ("LabelPosition", "Top");
        const bool mobileStyle = w.typeBoolean ("MobileStyle", false);

        // The slider sizes itself; only the position comes from the bounds.
        auto& slider = w.add (w.host.sliders, std::make_unique<ZelCustomSlider> (w.width, w.height, mobileStyle), true, false);
        // Only PosX and PosY are used here; Width and Height already went to the constructor.
        slider.setTopLeftPosition (w.posX, w.posY);

        w.setUpSlider (slider, w.sliderSensitivity());

        // The bar colour is a plain field, so a repaint is needed for it to show.
        slider.barColour = barColour;
        slider.repaint();

        // No shape is passed here, so the shadow uses the default outline.
        w.addShadowIfAsked (slider);

        if (w.label.isNotEmpty())
            w.addCaption (slider, labelPosition);
    }

    //==============================================================================
    void buildCustomKnob (Widget& w)
    {
        // Colours are applied only when given and not empty, so they are read as text first.
        const auto backgroundColour = w.typeText ("BackgroundColor");
        const auto outlineColour = w.typeText ("OutlineColor");
        const auto notchColour = w.typeText ("NotchColor");
        const auto labelPosition = w.typeText ("LabelPosition", "Top");
        const bool showTextBox = w.typeBoolean ("ShowTextBox", false);
        const auto innerLabel = w.typeText ("InnerLabel");

        // The knob's ID is passed to its constructor, and it is added without the extra flags
        // SquareButton and Slider pass to add.
        auto& knob = w.add (w.host.sliders, std::make_unique<ZelCustomKnob> (w.id));

        w.setUpSlider (knob, w.sliderSensitivity());

        // The knob draws with its own look-and-feel's colours, not the component's.
        if (backgroundColour.isNotEmpty())
            knob.setKnobColour (juce::Slider::backgroundColourId, colourFromText (backgroundColour));
        if (outlineColour.isNotEmpty())
            knob.setKnobColour (juce::Slider::textBoxOutlineColourId, colourFromText (outlineColour));
        if (notchColour.isNotEmpty())
            knob.setKnobColour (juce::Slider::thumbColourId, colourFromText (notchColour));

        // The text box sits below the knob, as wide as the widget and 20 pixels tall.
        if (showTextBox)
            knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, w.width, 20);

        if (innerLabel.isNotEmpty())
            knob.innerLabel = innerLabel;

        // The shadow follows the knob's own outline rather than its bounds.
        w.addShadowIfAsked (knob, knob.getKnobShape());

        if (w.label.isNotEmpty())
            w.addCaption (knob, labelPosition).setJustificationType (juce::Justification::centred);
    }
}
