#include "TextFieldWithLabel.h"

TextFieldWithLabel::TextFieldWithLabel (const juce::String& componentID, const juce::String& labelText,
                                        const juce::String& text, int labelWidth, int editorWidth, int height)
{
    setSize (labelWidth + editorWidth, height);
    setComponentID (componentID);

    const juce::Font font (juce::jlimit (0.1f, 10000.0f, (float) juce::jmax (height - 6, 8)));

    label = std::make_unique<juce::Label> ("lbl_" + componentID, labelText);
    label->setBounds (0, 0, labelWidth, height);
    label->setFont (font);
    addAndMakeVisible (*label);

    editor = std::make_unique<juce::TextEditor> ("txe_" + componentID, (juce::juce_wchar) 0);
    editor->setBounds (labelWidth, 0, editorWidth, height);
    editor->setFont (font);

    editor->onTextChange = [this] { if (onTextChange != nullptr) onTextChange (editor->getText()); };
    editor->onReturnKey = [this] { if (onReturnKey != nullptr) onReturnKey(); };
    editor->onEscapeKey = [this] { if (onEscapeKey != nullptr) onEscapeKey(); };
    editor->onFocusLost = [this] { if (onFocusLost != nullptr) onFocusLost(); };

    // Set with a notification once the editor's callback is connected (the editor posts none
    // without one): an onTextChange installed right after construction receives the initial
    // text once, on the message loop.
    editor->setText (text, true);
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff000000));
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xffadd8e6));
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffffffff));
    addAndMakeVisible (*editor);
}
