// Skin types: displays, pads, lists and the keyboard. None of them gets a caption or a shadow.
#include "PluginUI_Reader.h"

namespace SkinReader
{
    // A table with its columns; the owner fills in rows and callbacks, so nothing is reported.
    void buildTableList (Widget& w)
    {
        auto& list = w.add (w.host.tableLists, std::make_unique<ZelTableList>(), false);

        list.table.setHeaderHeight (w.typeInteger ("HeaderHeight"));
        list.setRowHeight (w.typeInteger ("RowHeight"));

        const auto selection = w.typeText ("AllowSelection");
        const int mode = selection.equalsIgnoreCase ("Single") ? 1 : selection.equalsIgnoreCase ("Multi") ? 2 : 0;
        list.selectionAllowed = mode != 0;
        list.table.setMultipleSelectionEnabled (mode == 2);
        list.table.setRowSelectedOnMouseDown (mode != 0);

        list.setMobileStyle (w.typeBoolean ("MobileStyle", false));
        list.table.setColour (juce::ListBox::backgroundColourId, w.typeColour ("BackgroundColor", "0xFF000000"));
        list.readOnly = w.typeBoolean ("ReadOnly", false);
        list.table.updateContent();
        list.table.deselectAllRows();

        for (auto* column : childrenNamedExactly (w.typeElement, "Column"))
            list.addColumn (text (column, "Title"), integer (column, "Width"), boolean (column, "Sortable", false),
                            text (column, "ToolTip"), boolean (column, "ReadOnly", false));
    }

    // A pad reporting its knob position as two values, x under ParameterID_X, then y under
    // ParameterID_Y. Without its knob picture the pad is not built.
    void buildPadXY (Widget& w)
    {
        const auto background = picture (w.typeText ("BackgroundImage"));
        const auto knob = picture (w.typeText ("KnobImage"));

        if (! knob.isValid())
            return;

        auto& pad = w.add (w.host.padsXY, std::make_unique<ZelPadXY> (background, knob, w.typeInteger ("MarginX"),
                                                                       w.typeInteger ("MarginY")));

        pad.onValueChange = [&host = w.host, idX = w.typeText ("ParameterID_X"), idY = w.typeText ("ParameterID_Y")] (float x, float y)
        {
            // The value callback is looked up at each report: it may be installed after the skin
            // is read, or removed by the first report.
            if (host.onValueChanged)
                host.onValueChanged (host.productCode, idX, (double) x);

            if (host.onValueChanged)
                host.onValueChanged (host.productCode, idY, (double) y);
        };

        pad.setValue (0.5f, 0.5f);
    }

    // A strip of frames side by side, scrolled one frame at a time; a move onto another frame by
    // the user reports frame / (frames - 1).
    void buildImgSlideSelector (Widget& w)
    {
        auto& selector = w.add (w.host.slideSelectors,
                                std::make_unique<ZelImageSlideSelector> (picture (w.typeText ("SlideImage")),
                                                                         w.typeInteger ("Frames")));

        selector.onFrameChanged = [&host = w.host, id = w.id, target = juce::Component::SafePointer<ZelImageSlideSelector> (&selector)] (int)
        {
            if (target == nullptr || ! host.onValueChanged)
                return;

            // A one-frame strip has nowhere to go: it reports 0 rather than 0 / 0.
            const auto last = target->frames - 1;
            host.onValueChanged (host.productCode, id, last > 0 ? (double) target->currentFrame / (double) last : 0.0);
        };

        if (! w.typeBoolean ("Mouse", true))
            selector.setInterceptsMouseClicks (false, false);

        if (w.typeBoolean ("ShowArrows", false))
        {
            selector.showArrows = true;
            selector.arrowColour = w.typeColour ("ArrowColor");
        }
    }

    // A needle from a strip of frames over a background; without its needle strip it is not built.
    void buildNeedleVuMeter (Widget& w)
    {
        const auto background = picture (w.typeText ("BackgroundImage"));
        const auto needle = picture (w.typeText ("NeedleImage"));

        if (! needle.isValid())
            return;

        auto& meter = w.add (w.host.needleVuMeters, std::make_unique<NeedleVuMeter> (background, needle, w.typeInteger ("Frames")));
        meter.currentFrame = 0;
        meter.repaint();
    }

    // A segmented level meter; the host's updates set its level.
    void buildVuMeter (Widget& w)
    {
        constexpr int constructionValue = 30;
        auto& meter = w.add (w.host.vuMeters, std::make_unique<ZelVuMeter2> (constructionValue));

        meter.backgroundColour = w.typeColour ("Color");
        meter.setSpecs (w.typeInteger ("Green"), w.typeInteger ("Yellow"), w.typeInteger ("Red"));
        meter.holdTicks = juce::jlimit (1, 10, w.typeInteger ("HoldTime")) * constructionValue;
        meter.linearScale = w.typeBoolean ("LinearScale", false);
        meter.reversed = w.typeBoolean ("Reversed", false);
        meter.holdPeak = w.typeBoolean ("HoldPeak", false);
        meter.dbMin = (float) w.typeInteger ("dbMin");
        meter.dbMax = (float) w.typeInteger ("dbMax");
        meter.roundedStyle = w.typeBoolean ("RoundedStyle", false);
    }

    // One frame of a vertical strip; without its picture it is not built.
    void buildImgAnimation (Widget& w)
    {
        const auto image = picture (w.typeText ("AnimationImage"));

        if (! image.isValid())
            return;

        auto& animation = w.add (w.host.animations, std::make_unique<ImgAnimation> (image, w.typeInteger ("Frames")));
        animation.setValue (0.0f);
    }

    void buildLed (Widget& w)
    {
        auto& led = w.add (w.host.leds, std::make_unique<ZelRealisticLED>());
        led.colour = w.typeColour ("Color");
        led.repaint();
    }

    // An on-screen keyboard playing into the host's note state; the host turns its notes into
    // MIDI messages. The key range is sorted and limited to MIDI notes, the channel to 1..16, and
    // a key count of 0 or less takes the usual 15, so the framework's setters never see a value
    // they assert on or divide by.
    void buildKeyboard (Widget& w)
    {
        auto& keyboard = w.add (w.host.keyboards,
                                std::make_unique<MidiKeyboardWithOverlays> (w.host.keyboardState,
                                                                            juce::KeyboardComponentBase::horizontalKeyboard),
                                false);
        w.host.keyboardState.addListener (&w.host); // a second keyboard adds it again, which the state ignores

        const auto startNote = juce::jlimit (0, 127, w.typeInteger ("StartNote"));
        const auto endNote = juce::jlimit (0, 127, w.typeInteger ("EndNote"));
        keyboard.setAvailableRange (juce::jmin (startNote, endNote), juce::jmax (startNote, endNote));
        keyboard.setScrollButtonsVisible (w.typeBoolean ("Scroll", false));

        const auto white = w.typeColour ("WhiteColor");
        const auto pressed = white.darker (0.4f);
        keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, white);
        keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, juce::Colours::transparentWhite);
        keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, pressed);
        keyboard.setColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId, pressed.withAlpha ((juce::uint8) 0xbf));

        // The keyboard shows the held notes of the channel it plays on, and only those.
        const auto channel = juce::jlimit (1, 16, w.typeInteger ("Channel"));
        keyboard.setMidiChannel (channel);
        keyboard.setMidiChannelsToDisplay (1 << (channel - 1));

        auto visibleNotes = w.typeInteger ("VisibleNotes", "15");
        if (visibleNotes <= 0)
            visibleNotes = 15;

        const auto keyWidth = juce::jmax (1.0f, (float) w.width / (float) visibleNotes);
        keyboard.setKeyWidth (keyWidth);
        keyboard.setScrollButtonWidth (juce::jmax (1, (int) (keyWidth * 0.5f)));
        keyboard.setBlackNoteLengthProportion (0.61f);
        keyboard.setLowestVisibleKey (60);
    }
}
