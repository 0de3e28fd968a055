// Skin types: displays, pads, lists and the keyboard. None is built yet: each type is recognised
// and skipped, leaving nothing behind.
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

        if (w.typeElement != nullptr)
            for (auto* column : w.typeElement->getChildIterator())
                if (column->getTagName() == "Column") // exactly: other spellings are not columns
                    list.addColumn (text (column, "Title"), integer (column, "Width"), boolean (column, "Sortable", false),
                                    text (column, "ToolTip"), boolean (column, "ReadOnly", false));
    }

    void buildPadXY (Widget&)            {}
    void buildImgSlideSelector (Widget&) {}
    void buildNeedleVuMeter (Widget&)    {}
    void buildVuMeter (Widget&)          {}
    void buildImgAnimation (Widget&)     {}
    void buildLed (Widget&)              {}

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
