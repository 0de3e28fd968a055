#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A touch-friendly text entry laid over the whole surface: a title, an optional explanatory
// line, a large one-line field with a round clear button, and an OK button. OK or Return hands
// the text to onConfirm; Escape or a click outside the field cancels. The owner sizes it, sets
// its Label::backgroundColourId (usually translucent), adds it on top and calls ShowHide.
class MobileStyleTextEditor : public juce::Component
{
public:
    class TextEditorWithClearButton : public juce::TextEditor
    {
    public:
        TextEditorWithClearButton();
        ~TextEditorWithClearButton() override = default;

        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

        juce::Rectangle<float> clearArea;
    };

    MobileStyleTextEditor (int maxLength, const juce::String& allowedCharacters);
    ~MobileStyleTextEditor() override;

    void ShowHide (bool show, const juce::String& title, const juce::String& text, int width, int height);
    void setExtraText (const juce::String& text);
    void ConfirmChange();

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void (const juce::String&)> onConfirm;
    juce::Label titleLabel;
    juce::Label extraLabel;
    TextEditorWithClearButton field;
    std::unique_ptr<juce::TextButton> okButton;
    int maxLength = 0;
    juce::String allowedCharacters;

private:
    void hideOverlay();
    void retireOkButton();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MobileStyleTextEditor)
};
