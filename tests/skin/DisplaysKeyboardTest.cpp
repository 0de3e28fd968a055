// The on-screen keyboard: what the skin reader sets up from a Keyboard element (range, channel,
// key widths and colours, with bad values sorted and limited), the notes it plays into the host's
// note state, right clicks that play nothing, the overlays and the value bubble.
#include "GuiTestSupport.h"
#include "PluginUITestSupport.h"
#include "PluginUI_Widgets.h"

#include <gtest/gtest.h>

namespace
{
    MidiKeyboardWithOverlays* keyboardOf (PluginUI& ui, const juce::String& id)
    {
        return dynamic_cast<MidiKeyboardWithOverlays*> (skintest::onPage (*ui.panels[0], id));
    }

    juce::String keyboardParameter (const juce::String& id, int width, const juce::String& attributes)
    {
        return "<Parameter ID=\"" + id + "\" Label=\"Keys\" Type=\"Keyboard\" PosX=\"0\" PosY=\"0\" Width=\""
               + juce::String (width) + "\" Height=\"100\"><Keyboard " + attributes + "/></Parameter>";
    }

    // A host with one keyboard. Played keyboards go on the desktop: the keyboard finds notes only
    // where it is really showing.
    struct OneKeyboard
    {
        explicit OneKeyboard (const juce::String& attributes, int width = 300)
        {
            guitest::ignoreXErrors();
            ui.setVisible (true);
            ui.ParseXmlUI (skintest::skinWithParameters (keyboardParameter ("kb", width, attributes)));
            keyboard = keyboardOf (ui, "kb");
            ui.onMidiMessage = [this] (const juce::MidiMessage& m) { messages.add (m); };
        }

        void putOnDesktop() { onDesktop = std::make_unique<guitest::ScopedOnDesktop> (ui); }

        juce::Point<float> onWhiteKey (int note) const
        {
            auto key = keyboard->getRectangleForKey (note);
            return { key.getCentreX(), key.getBottom() - 10.0f }; // below the black keys
        }

        PluginUI ui;
        MidiKeyboardWithOverlays* keyboard = nullptr;
        juce::Array<juce::MidiMessage> messages;
        std::unique_ptr<guitest::ScopedOnDesktop> onDesktop;
    };
}

TEST (DisplaysKeyboardReader, SetUpFromTheKeyboardElement)
{
    struct Case
    {
        const char* name;
        int width;
        const char* attributes;
        int rangeStart, rangeEnd, lowestKey;
        float keyWidth;
        int scrollWidth, channel, channelMask;
    };

    const Case cases[] = {
        { "usual 300 px, whole range", 300, "StartNote=\"0\" EndNote=\"127\" Scroll=\"true\"", 0, 127, 60, 20.0f, 10, 1, 1 },
        { "range 72 to 96",            300, "StartNote=\"72\" EndNote=\"96\" Scroll=\"true\"", 72, 96, 72, 20.0f, 10, 1, 1 },
        { "range given backwards",     300, "StartNote=\"96\" EndNote=\"72\"",                 72, 96, 72, 20.0f, 10, 1, 1 },
        { "range beyond MIDI notes",   300, "StartNote=\"-5\" EndNote=\"300\" Scroll=\"1\"",    0, 127, 60, 20.0f, 10, 1, 1 },
        { "no range: the note 0",      300, "",                                                0, 0, 0, 20.0f, 10, 1, 1 },
        { "channel 20 plays on 16",    300, "Channel=\"20\"",                                  0, 0, 0, 20.0f, 10, 16, 1 << 15 },
        { "channel 0 plays on 1",      300, "Channel=\"0\"",                                   0, 0, 0, 20.0f, 10, 1, 1 },
        { "channel 3 shows only 3",    300, "Channel=\"3\"",                                   0, 0, 0, 20.0f, 10, 3, 1 << 2 },
        { "no visible notes: 15",      300, "VisibleNotes=\"0\"",                              0, 0, 0, 20.0f, 10, 1, 1 },
        { "negative visible notes",    300, "VisibleNotes=\"-4\"",                             0, 0, 0, 20.0f, 10, 1, 1 },
        { "10 visible notes",          300, "VisibleNotes=\"10\"",                             0, 0, 0, 30.0f, 15, 1, 1 },
        { "odd half key truncated",    310, "VisibleNotes=\"10\"",                             0, 0, 0, 31.0f, 15, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OneKeyboard k (c.attributes, c.width);
        ASSERT_NE (k.keyboard, nullptr);

        EXPECT_EQ (k.keyboard->getRangeStart(), c.rangeStart);
        EXPECT_EQ (k.keyboard->getRangeEnd(), c.rangeEnd);
        EXPECT_EQ (k.keyboard->getLowestVisibleKey(), c.lowestKey);
        EXPECT_FLOAT_EQ (k.keyboard->getKeyWidth(), c.keyWidth);
        EXPECT_EQ (k.keyboard->getScrollButtonWidth(), c.scrollWidth);
        EXPECT_EQ (k.keyboard->getMidiChannel(), c.channel);
        EXPECT_EQ (k.keyboard->getMidiChannelsToDisplay(), c.channelMask);
        EXPECT_FLOAT_EQ (k.keyboard->getBlackNoteLengthProportion(), 0.61f);
    }
}

TEST (DisplaysKeyboardReader, ListIdentityAndColours)
{
    PluginUI ui;
    ui.ParseXmlUI (skintest::skinWithParameters (
        keyboardParameter ("kb1", 300, "WhiteColor=\"0xFFE0E0E0\"")
        + keyboardParameter ("kb2", 300, "")
        + "<Parameter ID=\"bare\" Type=\"Keyboard\" Width=\"150\" Height=\"50\"/>")); // no type element: every default

    ASSERT_EQ (ui.keyboards.size(), 3);
    EXPECT_EQ (ui.keyboards[2]->getRangeEnd(), 0);
    EXPECT_EQ (ui.keyboards[2]->getMidiChannel(), 1);
    EXPECT_FLOAT_EQ (ui.keyboards[2]->getKeyWidth(), 10.0f);
    auto* kb = ui.keyboards[0];
    EXPECT_EQ (kb->getComponentID(), "kb1");
    EXPECT_TRUE (kb->getName().isEmpty()); // the Label is no name of a keyboard
    EXPECT_EQ (kb->getBounds(), juce::Rectangle<int> (0, 0, 300, 100));
    EXPECT_EQ (kb->getOrientation(), juce::KeyboardComponentBase::horizontalKeyboard);
    EXPECT_EQ (ui.labels.size(), 0); // no caption
    EXPECT_EQ (ui.shadowers.size(), 0);

    // 0xE0 darker by 0.4 is 0xE0 / 1.4 = 160 = 0xA0
    EXPECT_EQ (kb->findColour (juce::MidiKeyboardComponent::whiteNoteColourId), juce::Colour (0xffe0e0e0));
    EXPECT_EQ (kb->findColour (juce::MidiKeyboardComponent::keyDownOverlayColourId), juce::Colour (0xffa0a0a0));
    EXPECT_EQ (kb->findColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId), juce::Colour (0xbfa0a0a0));
    EXPECT_EQ (kb->findColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId), juce::Colours::transparentWhite);

    // a keyboard built from a skin: shaded keys and nothing else of its own
    EXPECT_TRUE (kb->gradientKeys);
    EXPECT_TRUE (kb->overlays.isEmpty());
    EXPECT_FALSE (kb->showNoteNumbers);
    EXPECT_FALSE (kb->showVelocityBubble);
    EXPECT_FALSE ((bool) kb->onRightClick);
}

TEST (DisplaysKeyboardPlaying, KeyPressReachesTheHostAsNoteMessagesOnItsChannel)
{
    for (int channel : { 1, 3, 16 })
    {
        SCOPED_TRACE (channel);
        OneKeyboard k ("StartNote=\"60\" EndNote=\"84\" Channel=\"" + juce::String (channel) + "\"");
        ASSERT_NE (k.keyboard, nullptr);
        k.putOnDesktop();

        const auto at = k.onWhiteKey (64);
        guitest::pressMouse (*k.keyboard, at);
        ASSERT_EQ (k.messages.size(), 1);
        EXPECT_EQ (k.messages[0].getRawData()[0], 0x90 + channel - 1);
        EXPECT_EQ (k.messages[0].getNoteNumber(), 64);
        EXPECT_GT (k.messages[0].getVelocity(), 0);
        EXPECT_TRUE (k.ui.keyboardState.isNoteOn (channel, 64));

        guitest::releaseMouse (*k.keyboard, at);
        ASSERT_EQ (k.messages.size(), 2);
        EXPECT_EQ (k.messages[1].getRawData()[0], 0x80 + channel - 1);
        EXPECT_EQ (k.messages[1].getNoteNumber(), 64);
        EXPECT_FALSE (k.ui.keyboardState.isNoteOn (channel, 64));
    }
}

TEST (DisplaysKeyboardPlaying, RightOrControlClickCallsBackOnceAndPlaysNothing)
{
    OneKeyboard k ("StartNote=\"60\" EndNote=\"64\"", 300); // five keys, then empty space
    ASSERT_NE (k.keyboard, nullptr);
    k.putOnDesktop();

    juce::Array<int> rightClicks;
    k.keyboard->onRightClick = [&] (int note) { rightClicks.add (note); };

    const auto popupGestures = { juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier) };

    for (auto mods : popupGestures)
    {
        rightClicks.clear();
        const auto at = k.onWhiteKey (62);
        guitest::pressMouse (*k.keyboard, at, mods);
        guitest::dragMouse (*k.keyboard, at, k.onWhiteKey (64), mods);
        guitest::releaseMouse (*k.keyboard, at, mods);

        EXPECT_EQ (rightClicks, juce::Array<int> { 62 });
        EXPECT_TRUE (k.messages.isEmpty());
        EXPECT_FALSE (k.ui.keyboardState.isNoteOnForChannels (0xffff, 62));
        EXPECT_FALSE (k.ui.keyboardState.isNoteOnForChannels (0xffff, 64));
    }

    // past the last key of the range there is no key
    rightClicks.clear();
    guitest::clickMouse (*k.keyboard, { 290.0f, 90.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (rightClicks, juce::Array<int> { -1 });

    // without a callback a right click does nothing at all
    k.keyboard->onRightClick = nullptr;
    guitest::clickMouse (*k.keyboard, k.onWhiteKey (60), juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (k.messages.isEmpty());
}

//==============================================================================
namespace
{
    // A plain keyboard of one octave from 60, 140 x 100, drawn without shading so that the
    // framework's flat key colours lie under the overlays.
    struct FlatKeyboard
    {
        FlatKeyboard()
        {
            keyboard.setAvailableRange (60, 71);
            keyboard.setKeyWidth (20.0f);
            keyboard.setBounds (0, 0, 140, 100);
            keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colours::white);
            keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, juce::Colours::black);
            keyboard.gradientKeys = false;
        }

        juce::MidiKeyboardState state;
        MidiKeyboardWithOverlays keyboard { state, juce::KeyboardComponentBase::horizontalKeyboard };
    };
}

TEST (DisplaysKeyboardDrawing, OverlaysTakeTheFirstEntryOfANoteAndTheDefaultColourOfTheirKind)
{
    FlatKeyboard k;
    auto white = k.keyboard.getRectangleForKey (60);
    auto black = k.keyboard.getRectangleForKey (61);

    k.keyboard.overlays.add ({ 60, white.withTrimmedTop (70.0f), juce::Colour() });             // default for a white key
    k.keyboard.overlays.add ({ 60, white.withTrimmedTop (70.0f), juce::Colour (0xff0000ff) });  // second entry: ignored
    k.keyboard.overlays.add ({ 61, black.withTrimmedTop (20.0f), juce::Colour() });             // default for a black key
    k.keyboard.overlays.add ({ 62, k.keyboard.getRectangleForKey (62).withTrimmedTop (70.0f), juce::Colour (0xff00ff00) });

    const auto probe = [&] (juce::Rectangle<float> key, float y)
    {
        return guitest::pixelAt (k.keyboard, (int) key.getCentreX(), (int) y);
    };

    EXPECT_TRUE (guitest::coloursClose (probe (white, 90.0f), juce::Colours::white.overlaidWith (juce::Colour (0x80ff0000)), 3));
    // the black key under its overlay: the framework's key with its lighter top
    const auto blackKey = probe (black, 10.0f);
    EXPECT_TRUE (guitest::coloursClose (probe (black, 40.0f), blackKey.overlaidWith (juce::Colour (0x80ffff00)), 3));
    EXPECT_TRUE (guitest::coloursClose (probe (k.keyboard.getRectangleForKey (62), 90.0f), juce::Colour (0xff00ff00), 3));
    // above the overlays the keys keep their own colours
    EXPECT_TRUE (guitest::coloursClose (probe (white, 65.0f), juce::Colours::white, 3));
}

TEST (DisplaysKeyboardDrawing, ShadedWhiteKeysRunFromDarkAtTheTopToTheirColour)
{
    FlatKeyboard k;
    k.keyboard.gradientKeys = true;
    const auto key = k.keyboard.getRectangleForKey (64); // E: no black key covers its centre line
    const auto top = guitest::pixelAt (k.keyboard, (int) key.getCentreX(), 10);
    const auto bottom = guitest::pixelAt (k.keyboard, (int) key.getCentreX(), 95);
    EXPECT_LT (top.getRed(), bottom.getRed());
    EXPECT_GT (bottom.getRed(), 230);
}

TEST (DisplaysKeyboardDrawing, PressedShadedBlackKeyHasAnOutlineInItsOwnColour)
{
    FlatKeyboard k;
    k.keyboard.gradientKeys = true;
    k.keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour (0xff2040c0));
    k.keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, juce::Colour (0xffff0000));
    k.state.noteOn (1, 61, 1.0f);
    guitest::pumpMessages (150); // the keyboard follows its state on a 50 ms timer

    const auto key = k.keyboard.getRectangleForKey (61);
    // inside: the key-down colour; on the left edge half-way down: the outline in the key colour
    const auto inside = guitest::pixelAt (k.keyboard, (int) key.getCentreX(), (int) key.getCentreY());
    EXPECT_TRUE (guitest::coloursClose (inside, juce::Colour (0xffff0000), 8));
    const auto edge = guitest::pixelAt (k.keyboard, (int) std::floor (key.getX()), (int) key.getCentreY());
    EXPECT_GT (edge.getBlue(), edge.getRed());
}

TEST (DisplaysKeyboardBubble, ValueForThePointerHeight)
{
    // 0 at the top, 127 on the last row of a 100 px key, 6350 / 99 truncated half-way down
    EXPECT_EQ (MidiKeyboardWithOverlays::bubbleValue (0, 100.0f), 0);
    EXPECT_EQ (MidiKeyboardWithOverlays::bubbleValue (99, 100.0f), 127);
    EXPECT_EQ (MidiKeyboardWithOverlays::bubbleValue (50, 100.0f), 64);
    // a key less than 2 px high would divide by zero: no value
    EXPECT_FALSE (MidiKeyboardWithOverlays::bubbleValue (0, 1.5f).has_value());

    guitest::ignoreXErrors();
    FlatKeyboard k;
    guitest::ScopedOnDesktop onDesktop (k.keyboard);
    k.keyboard.mouseMove (guitest::makeMouseEvent (k.keyboard, { 10.0f, 50.0f }, {}));
    EXPECT_FALSE (k.keyboard.bubble.isVisible()); // off unless asked for

    k.keyboard.showVelocityBubble = true;
    k.keyboard.mouseMove (guitest::makeMouseEvent (k.keyboard, { 10.0f, 50.0f }, {}));
    EXPECT_TRUE (k.keyboard.bubble.isVisible());
}

// Not a check: writes the keyboard and a table as pictures for a look by eye
// (run with --gtest_also_run_disabled_tests).
TEST (DisplaysKeyboardDrawing, DISABLED_WritePictures)
{
    juce::MidiKeyboardState state;
    MidiKeyboardWithOverlays keyboard (state, juce::KeyboardComponentBase::horizontalKeyboard);
    keyboard.setAvailableRange (48, 84);
    keyboard.setKeyWidth (20.0f);
    keyboard.setBlackNoteLengthProportion (0.61f);
    keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0xffe0e0e0));
    keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, juce::Colour (0xffa0a0a0));
    keyboard.setBounds (0, 0, 300, 100);
    keyboard.showNoteNumbers = true;
    keyboard.overlays.add ({ 52, { 80.0f, 70.0f, 20.0f, 20.0f }, juce::Colour() });
    state.noteOn (1, 49, 1.0f);
    state.noteOn (1, 55, 1.0f);
    guitest::pumpMessages (150);
    guitest::savePng (guitest::snapshot (keyboard), juce::File ("/tmp/h29b/keyboard.png"));
}
