/*
 * Provides an overlay for editing one line of text. ShowHide fills in the title and field, builds
 * a fresh OK button and fades the overlay in. Return or OK runs ConfirmChange, which hides the
 * overlay before passing the text to onConfirm. Escape, or a release on the overlay outside the
 * field, hides it without confirming. The field draws a round clear button at its right end.
 * Replaced OK buttons are deleted later through the message queue.
 */
#include "MobileStyleTextEditor.h"

namespace
{
// Black on light backgrounds, white on dark ones.
juce::Colour contrastingInk (juce::Colour background)
{
    return background.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white;
}
} // namespace

//==============================================================================
MobileStyleTextEditor::TextEditorWithClearButton::TextEditorWithClearButton()
    : juce::TextEditor ({}, 0)
{
}

void MobileStyleTextEditor::TextEditorWithClearButton::resized()
{
    // The clear button is a circle inset 6 pixels from the field's top, bottom and right. A 200x30
    // field gets an 18-pixel circle at x 176, y 6.
    const auto size = (float) juce::jmax (getHeight() - 12, 0);
    clearArea = { (float) (getWidth() - getHeight() + 6), 6.0f, size, size };
    juce::TextEditor::resized();
}

void MobileStyleTextEditor::TextEditorWithClearButton::paint (juce::Graphics& g)
{
    // The framework fills the background first, so that an opaque field colour cannot hide
    // the button.
    juce::TextEditor::paint (g);

    const auto c1 = contrastingInk (findColour (juce::TextEditor::backgroundColourId));
    // The cross uses the opposite ink to the disc so that it stands out against it.
    const auto c2 = c1 == juce::Colours::black ? juce::Colours::white : juce::Colours::black;

    // An alpha of 0x59 is about 35%, which gives a translucent disc.
    g.setColour (c1.withAlpha ((juce::uint8) 0x59));
    g.fillEllipse (clearArea);

    const auto x = clearArea.getX(), y = clearArea.getY();
    // The cross sits 5 pixels inside the circle's box; for an 18-pixel circle, each arm spans 8
    // pixels both ways.
    const auto dx = juce::jmax (clearArea.getWidth() - 10.0f, 0.0f);
    const auto dy = juce::jmax (clearArea.getHeight() - 10.0f, 0.0f);
    g.setColour (c2);
    g.drawLine (x + 5.0f, y + 5.0f, x + 5.0f + dx, y + 5.0f + dy, 1.5f);
    g.drawLine (x + 5.0f + dx, y + 5.0f, x + 5.0f, y + 5.0f + dy, 1.5f);
}

void MobileStyleTextEditor::TextEditorWithClearButton::mouseUp (const juce::MouseEvent& e)
{
    // The click is tested in the field's own coordinates against the circle's box rounded to whole
    // pixels. Passing false clears the text without sending a change message.
    if (clearArea.toNearestInt().contains (e.getEventRelativeTo (this).getPosition()))
        setText ({}, false);

    // The editor's own mouse handling still runs after the clear.
    juce::TextEditor::mouseUp (e);
}

//==============================================================================
MobileStyleTextEditor::MobileStyleTextEditor (int maximumLength, const juce::String& allowed)
    : maxLength (maximumLength), allowedCharacters (allowed)
{
    // These colours are the overlay's backdrop; paint fills with the background one.
    setColour (juce::Label::backgroundColourId, juce::Colours::black);
    setColour (juce::Label::textColourId, juce::Colours::white);

    // The labels let clicks pass through, so a release on them reaches the overlay's mouseUp and
    // hides it.
    titleLabel.setInterceptsMouseClicks (false, false);
    extraLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (titleLabel);
    addChildComponent (extraLabel);
    addChildComponent (field);

    // Return takes the same path as OK, and Escape cancels like a release outside the field.
    field.onReturnKey = [this] { ConfirmChange(); };
    field.onEscapeKey = [this] { hideOverlay(); };
}

MobileStyleTextEditor::~MobileStyleTextEditor()
{
    // The button is still released through the queue, because the destructor may run inside that
    // button's own click handler.
    retireOkButton();
}

void MobileStyleTextEditor::retireOkButton()
{
    if (okButton == nullptr)
        return;

    // The button may be running its own click handler right now (OK confirms, and the
    // confirm callback may show this overlay again or delete it), so it is deleted later.
    removeChildComponent (okButton.get());
    okButton->setVisible (false);

    // Held by the posted call: deleted when it runs, or with it if it never does.
    std::shared_ptr<juce::TextButton> old (okButton.release());
    juce::MessageManager::callAsync ([old] {});
}

void MobileStyleTextEditor::ShowHide (bool show, const juce::String& title, const juce::String& text,
                                      int width, int height)
{
    if (! show)
    {
        hideOverlay();
        return;
    }

    // Text is 85% of the row height, clamped so that a zero or negative height still gives a valid
    // font; a 40-pixel height gives 34.
    const juce::Font font (juce::jlimit (0.1f, 10000.0f, (float) height * 0.85f));
    // The field colours come from the look-and-feel's Label background, not from the colour this
    // overlay set on itself in the constructor.
    const auto fieldBackground = getLookAndFeel().findColour (juce::Label::backgroundColourId);

    titleLabel.setVisible (true);
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (font);
    titleLabel.setSize ((int) std::ceil (font.getStringWidthFloat (title)), height);
    titleLabel.setCentreRelative (0.5f, 0.05f);

    field.setVisible (true);
    // A length of 0 or less means no limit, and an empty character set allows any character.
    field.setInputRestrictions (maxLength, allowedCharacters);
    field.setSelectAllWhenFocused (true);
    field.setFont (font);
    field.applyFontToAllText (font);
    field.setSize (width, height);
    field.setCentreRelative (0.46f, 0.16f);
    field.setColour (juce::TextEditor::backgroundColourId, fieldBackground);
    field.setColour (juce::TextEditor::textColourId, contrastingInk (fieldBackground));
    field.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff3399ff));
    // Passing false means filling the field sends no change message.
    field.setText (text, false);

    juce::Component::SafePointer<MobileStyleTextEditor> safeThis (this);
    // Focus is taken 250 ms later through a safe pointer, so an overlay deleted in the meantime is
    // skipped.
    juce::Timer::callAfterDelay (250, [safeThis]
    {
        if (auto* overlay = safeThis.getComponent())
        {
            overlay->field.setVisible (true);
            overlay->field.grabKeyboardFocus();
        }
    });

    // Any previous OK button is retired first, since ShowHide may be called from that button's
    // click through onConfirm.
    retireOkButton();
    okButton = std::make_unique<juce::TextButton> ("OK");
    addAndMakeVisible (*okButton);
    // The button sits 5 pixels to the right of the field, 80 pixels wide and as tall as the field.
    okButton->setBounds (field.getRight() + 5, field.getY(), 80, field.getHeight());
    okButton->onClick = [this] { ConfirmChange(); };
    okButton->setColour (juce::TextButton::buttonColourId, fieldBackground);

    // fadeIn makes the overlay visible and brings its alpha up over 200 ms.
    juce::Desktop::getInstance().getAnimator().fadeIn (this, 200);
}

void MobileStyleTextEditor::setExtraText (const juce::String& text)
{
    const juce::Font font (15.0f, juce::Font::italic);
    extraLabel.setVisible (true);
    extraLabel.setText (text, juce::dontSendNotification);
    extraLabel.setFont (font);
    // The label is as wide as the text in this font and 160 pixels high, centred horizontally at
    // 25% from the top.
    extraLabel.setSize ((int) std::ceil (font.getStringWidthFloat (text)), 160);
    extraLabel.setCentreRelative (0.5f, 0.25f);
}

void MobileStyleTextEditor::ConfirmChange()
{
    // The callback runs last: it may show this overlay again for another entry, or its owner
    // may delete it, so nothing here may touch the overlay afterwards.
    const auto text = field.getText();
    // The callback is copied, so the call still runs even if the callback reassigns onConfirm.
    auto callback = onConfirm;
    hideOverlay();

    if (callback != nullptr)
        callback (text);
}

void MobileStyleTextEditor::hideOverlay()
{
    // The fade only runs while the overlay is on screen; the overlay itself is hidden at once
    // either way.
    if (isShowing())
        juce::Desktop::getInstance().getAnimator().fadeOut (this, 200);

    setVisible (false);
}

void MobileStyleTextEditor::mouseUp (const juce::MouseEvent& e)
{
    // A release inside the field keeps the overlay open; anywhere else on the overlay hides it
    // without confirming.
    if (field.getBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;

    hideOverlay();
}

void MobileStyleTextEditor::paint (juce::Graphics& g)
{
    // Fills the whole overlay with its own Label background colour, black as set in the
    // constructor.
    g.fillAll (findColour (juce::Label::backgroundColourId));
}
