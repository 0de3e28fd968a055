// The text-entry overlay: layout, typed-input restrictions, confirming (OK, Return), cancelling
// (Escape, clicks outside the field), the clear button, rebuilding on a second show, and the
// OK button that a confirm callback replaces or deletes while its own click runs.
#include "GuiTestSupport.h"
#include "MobileStyleTextEditor.h"

#include <gtest/gtest.h>

namespace
{
    // Fixture that owns one overlay placed over a plain parent component; each test builds the
    // overlay through makeOverlay and then shows it, so the overlay starts out hidden.
    struct ChoicesTextEntry : ::testing::Test
    {
        // Parent of the overlay, sized 800 by 500; the overlay fills it, so overlay coordinates
        // are also parent coordinates.
        juce::Component surface;
        // Declared after surface, so it is destroyed first; a test may reset it itself, after
        // which the test must not touch it.
        std::unique_ptr<MobileStyleTextEditor> overlay;
        // Every text passed to onConfirm, in call order; tests check its size and contents to show
        // that a cancel never confirms.
        std::vector<juce::String> confirmed;

        // Lets the delayed focus step and the posted button deletion run within the test.
        void TearDown() override { guitest::pumpMessages (300); }

        // maxLength and allowed go straight to the overlay's constructor; the typing test passes 5
        // and a digit set, and the other tests pass 0 and an empty set, which accept every text
        // typed in these tests.
        void makeOverlay (int maxLength, const juce::String& allowed)
        {
            surface.setSize (800, 500);
            overlay = std::make_unique<MobileStyleTextEditor> (maxLength, allowed);
            overlay->setBounds (surface.getLocalBounds());
            overlay->setColour (juce::Label::backgroundColourId, juce::Colour (0xf02a2a2a));
            // Records each text instead of acting on it, so each test can compare the full list of
            // confirmed texts.
            overlay->onConfirm = [this] (const juce::String& t) { confirmed.push_back (t); };
            // addChildComponent leaves the overlay hidden until ShowHide (true, ...) makes it
            // visible.
            surface.addChildComponent (*overlay);
        }

        // Waits for the field to gain keyboard focus, which ShowHide grants only on a later turn
        // of the message loop; tests that type or press keys need that focus first.
        void showAndFocus (const juce::String& text = "start")
        {
            // Width 480 and height 36 give the field the geometry checked in the layout test,
            // including a clear area starting at x 450.
            overlay->ShowHide (true, "Save Program as:", text, 480, 36);
            ASSERT_TRUE (guitest::pumpUntil ([this] { return overlay->field.hasKeyboardFocus (true); }));
        }

        // Sends one character as a key press with no modifiers and the same character as its text,
        // through the field's peer; the harness result is returned but no test here checks it.
        bool typeKey (juce::juce_wchar c)
        {
            return guitest::peerKey (overlay->field, juce::KeyPress ((int) c, {}, c));
        }

        // The text editor hands Return and Escape on through the message loop.
        void pressAndDeliver (int keyCode)
        {
            // Only the key code, with no text character, because Return and Escape carry none.
            guitest::peerKey (overlay->field, juce::KeyPress (keyCode));
            // Gives the posted Return or Escape handling time to reach the overlay before the test
            // checks its state.
            guitest::pumpMessages (30);
        }
    };
}

// Shown but not yet focused, so the layout can be checked before the delayed focus step runs.
TEST_F (ChoicesTextEntry, ShowLaysOutTitleFieldAndButtonAndFocusesTheFieldLater)
{
    makeOverlay (0, {});
    guitest::ScopedOnDesktop onDesktop (surface);

    overlay->ShowHide (true, "Title", "hello", 480, 36);
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_FALSE (overlay->field.hasKeyboardFocus (true)) << "the focus comes 250 ms later";

    // 36 × 0.85 = 30.6: the font height is derived from the height argument.
    EXPECT_FLOAT_EQ (overlay->field.getFont().getHeight(), 36 * 0.85f);
    EXPECT_EQ (overlay->field.getBounds().getCentre(), juce::Point<int> (368, 80));
    EXPECT_EQ (overlay->field.getBounds().getWidth(), 480);
    EXPECT_EQ (overlay->titleLabel.getBounds().getCentre().getY(), 25);
    ASSERT_NE (overlay->okButton, nullptr);
    // The OK button sits 5 pixels to the right of the field, level with its top, 80 wide and as
    // tall as the field.
    EXPECT_EQ (overlay->okButton->getBounds(),
               juce::Rectangle<int> (overlay->field.getRight() + 5, overlay->field.getY(), 80, 36));
    EXPECT_EQ (overlay->okButton->getButtonText(), "OK");
    EXPECT_EQ (overlay->field.getText(), "hello");
    // 480 - 30 = 450 puts the 24-pixel clear area 6 pixels from the right edge; y 6 centres it
    // vertically, since 6 + 12 = 18 is half of 36.
    EXPECT_EQ (overlay->field.clearArea, juce::Rectangle<float> (480 - 30, 6, 24, 24));

    ASSERT_TRUE (guitest::pumpUntil ([this] { return overlay->field.hasKeyboardFocus (true); }));
    // "hello" has 5 characters, so selecting the whole text gives the range 0 to 5.
    EXPECT_EQ (overlay->field.getHighlightedRegion(), juce::Range<int> (0, 5)) << "focus selects all";
    EXPECT_TRUE (confirmed.empty());
}

TEST_F (ChoicesTextEntry, FieldColoursContrastWithTheLookAndFeelBackground)
{
    juce::LookAndFeel_V4 lightFeel;
    lightFeel.setColour (juce::Label::backgroundColourId, juce::Colour (0xffeeeeee));
    makeOverlay (0, {});
    overlay->setLookAndFeel (&lightFeel);
    overlay->ShowHide (true, "Title", "x", 300, 36);

    // The field takes its background from the look-and-feel's Label background colour and picks
    // black text on this light one.
    EXPECT_EQ (overlay->field.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xffeeeeee));
    EXPECT_EQ (overlay->field.findColour (juce::TextEditor::textColourId), juce::Colours::black);
    EXPECT_EQ (overlay->okButton->findColour (juce::TextButton::buttonColourId), juce::Colour (0xffeeeeee));

    lightFeel.setColour (juce::Label::backgroundColourId, juce::Colour (0xff202020));
    // Showing again re-reads the colours, so the darker background now gets white text.
    overlay->ShowHide (true, "Title", "x", 300, 36);
    EXPECT_EQ (overlay->field.findColour (juce::TextEditor::textColourId), juce::Colours::white);
    // Detached before lightFeel goes out of scope, because a component must not keep pointing at a
    // destroyed look-and-feel.
    overlay->setLookAndFeel (nullptr);
}

TEST_F (ChoicesTextEntry, TypingIsLimitedToTheAllowedCharactersAndTheMaximumLength)
{
    makeOverlay (5, "0123456789.-");
    guitest::ScopedOnDesktop onDesktop (surface);
    showAndFocus ("");

    // With a limit of 5 and digits allowed, '1' and '2' are kept, 'a' is refused, '3', '4' and '5'
    // fill the field, and '6', '7' and '8' find it full, which leaves "12345".
    for (auto c : juce::String ("12a345678"))
        typeKey (c);

    EXPECT_EQ (overlay->field.getText(), "12345");
}

TEST_F (ChoicesTextEntry, ReturnAndOkConfirmWithTheTextAndHide)
{
    makeOverlay (0, {});
    guitest::ScopedOnDesktop onDesktop (surface);

    showAndFocus ("abc");
    typeKey ('d'); // replaces the selected text
    // Return confirms with "d", the only text left after the replacement, and hides the overlay.
    pressAndDeliver (juce::KeyPress::returnKey);
    EXPECT_EQ (confirmed, std::vector<juce::String> { "d" });
    EXPECT_FALSE (overlay->isVisible());

    showAndFocus ("xyz");
    // The second round confirms through the OK button instead of Return, with the untouched start
    // text.
    guitest::peerClick (*overlay->okButton, guitest::centreOf (*overlay->okButton));
    EXPECT_EQ (confirmed, (std::vector<juce::String> { "d", "xyz" }));
    EXPECT_FALSE (overlay->isVisible());

    // An empty text is handed over as it is.
    showAndFocus ("");
    pressAndDeliver (juce::KeyPress::returnKey);
    EXPECT_EQ (confirmed.size(), 3u);
    EXPECT_EQ (confirmed.back(), "");
}

TEST_F (ChoicesTextEntry, EscapeAndClicksOutsideTheFieldCancelAClickInsideDoesNot)
{
    makeOverlay (0, {});
    guitest::ScopedOnDesktop onDesktop (surface);

    showAndFocus();
    pressAndDeliver (juce::KeyPress::escapeKey);
    EXPECT_FALSE (overlay->isVisible());

    showAndFocus();
    // (20, 18) lies at the vertical middle of the field, far to the left of the clear area, so the
    // click lands on the text.
    guitest::peerClick (overlay->field, { 20.0f, 18.0f });
    EXPECT_TRUE (overlay->isVisible()) << "inside the field";

    guitest::peerClick (*overlay, overlay->titleLabel.getBounds().getCentre().toFloat());
    EXPECT_FALSE (overlay->isVisible()) << "the title lets the click through to the overlay";

    showAndFocus();
    // Extra text shows a further label; a click on that label also counts as outside the field.
    overlay->setExtraText ("Keep the same name to overwrite.");
    EXPECT_TRUE (overlay->extraLabel.isVisible());
    EXPECT_EQ (overlay->extraLabel.getHeight(), 160);
    guitest::peerClick (*overlay, overlay->extraLabel.getBounds().getCentre().toFloat());
    EXPECT_FALSE (overlay->isVisible());

    showAndFocus();
    // Hiding through ShowHide itself is one more way out that does not confirm.
    overlay->ShowHide (false, {}, {}, 0, 0);
    EXPECT_FALSE (overlay->isVisible());

    // None of the four ways out above reached onConfirm.
    EXPECT_TRUE (confirmed.empty());
}

TEST_F (ChoicesTextEntry, TheClearButtonEmptiesTheFieldWithoutConfirming)
{
    makeOverlay (0, {});
    guitest::ScopedOnDesktop onDesktop (surface);
    std::vector<juce::String> changes;
    // Recorded to show that the clear button empties the field without a change notification.
    overlay->field.onTextChange = [&] { changes.push_back (overlay->field.getText()); };

    showAndFocus ("some text");
    // The centre of clearArea lies inside the 24-pixel button.
    guitest::peerClick (overlay->field, overlay->field.clearArea.getCentre());
    EXPECT_EQ (overlay->field.getText(), "");
    EXPECT_TRUE (overlay->isVisible());
    // Lets any posted handling run before the confirm list is checked.
    guitest::pumpMessages (30);
    EXPECT_TRUE (confirmed.empty());
    EXPECT_TRUE (changes.empty()) << "emptied without a change notification";

    // With false, setText sends no notification, so changes stays empty.
    overlay->field.setText ("again", false);
    // (10, 18) is far to the left of the clear area at x 450.
    guitest::peerClick (overlay->field, { 10.0f, 18.0f });
    EXPECT_EQ (overlay->field.getText(), "again") << "a click beside the button keeps the text";
}

TEST_F (ChoicesTextEntry, TheClearButtonIsDrawnOverAnOpaqueFieldBackground)
{
    juce::LookAndFeel_V4 feel;
    feel.setColour (juce::Label::backgroundColourId, juce::Colour (0xff000000));
    makeOverlay (0, {});
    overlay->setLookAndFeel (&feel);
    overlay->ShowHide (true, "Title", "", 300, 36);

    // On black, the button is white at alpha 0x59: a grey disc the background must not hide.
    const auto area = overlay->field.clearArea.toNearestInt();
    // Sampled 4 pixels inside the area's left edge, on its centre line, so the probe hits the
    // disc.
    const auto disc = guitest::pixelAt (overlay->field, area.getX() + 4, area.getCentreY());
    // A brightness above 0.2 tells the grey disc apart from the black field background.
    EXPECT_GT (disc.getBrightness(), 0.2f);
    overlay->setLookAndFeel (nullptr);
}

TEST_F (ChoicesTextEntry, ASecondShowReplacesTheOkButtonAndResetsTheText)
{
    makeOverlay (0, {});
    guitest::ScopedOnDesktop onDesktop (surface);

    showAndFocus ("first");
    // A SafePointer turns null once its button is deleted, which lets the test watch the deletion
    // without touching a freed object.
    juce::Component::SafePointer<juce::TextButton> firstButton (overlay->okButton.get());
    // This edit must not survive the next show.
    overlay->field.setText ("edited", false);

    showAndFocus ("second");
    EXPECT_NE (overlay->okButton.get(), firstButton.getComponent());
    EXPECT_EQ (overlay->field.getText(), "second");
    // The old button is already detached from the overlay, although it is not yet deleted.
    EXPECT_EQ (overlay->getIndexOfChildComponent (firstButton.getComponent()), -1);

    guitest::pumpMessages (20);
    EXPECT_EQ (firstButton.getComponent(), nullptr) << "the old button is deleted on a later turn";
}

TEST_F (ChoicesTextEntry, AConfirmCallbackMayReopenTheOverlayOrDeleteIt)
{
    makeOverlay (0, {});
    guitest::ScopedOnDesktop onDesktop (surface);

    // Reopening for another entry from inside the OK click: the new entry stays up.
    int calls = 0;
    // Only the first call reopens the overlay; later calls only count.
    overlay->onConfirm = [this, &calls] (const juce::String&)
    {
        if (++calls == 1)
            overlay->ShowHide (true, "Try again", "", 300, 36);
    };
    showAndFocus ("bad");
    // The callback runs inside this click and shows the overlay again with a new title.
    guitest::peerClick (*overlay->okButton, guitest::centreOf (*overlay->okButton));
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->titleLabel.getText(), "Try again");
    // Lets the delayed focus step and the old button's deletion run; the reopened entry must still
    // be visible after both.
    guitest::pumpMessages (300);
    EXPECT_TRUE (overlay->isVisible());

    // Deleting the overlay from inside the OK click.
    overlay->onConfirm = [this] (const juce::String& t) { confirmed.push_back (t); overlay.reset(); };
    overlay->field.setText ("gone", false);
    guitest::peerClick (*overlay->okButton, guitest::centreOf (*overlay->okButton));
    // The click returns after the overlay is gone, and the text reached onConfirm before the
    // deletion.
    EXPECT_EQ (overlay, nullptr);
    EXPECT_EQ (confirmed, std::vector<juce::String> { "gone" });
    guitest::pumpMessages (300); // the focus step and the button deletion find nothing to touch
}
