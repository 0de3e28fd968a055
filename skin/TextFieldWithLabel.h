#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A label on the left and a one-line text editor to its right, in one font. The editor's
// events are passed on to the four callbacks, the text change with the whole current text.
// The two parts keep the places given at construction; the owner reaches them directly.
class TextFieldWithLabel : public juce::Component
{
public:
    TextFieldWithLabel (const juce::String& componentID, const juce::String& labelText,
                        const juce::String& text, int labelWidth, int editorWidth, int height);
    ~TextFieldWithLabel() override = default;

    std::function<void (const juce::String&)> onTextChange;
    std::function<void()> onReturnKey;
    std::function<void()> onEscapeKey;
    std::function<void()> onFocusLost;

    std::unique_ptr<juce::Label> label;
    std::unique_ptr<juce::TextEditor> editor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextFieldWithLabel)
};
