// The labelled text field: layout, fonts, colours, the whole-text change callback, the
// initial text delivered once through the message loop, and the three key and focus callbacks.
#include "GuiTestSupport.h"
#include "TextFieldWithLabel.h"

#include <gtest/gtest.h>

// In each case the expected font height is 0.8 of the height (30 × 0.8 = 24, 10 × 0.8 = 8), for
// both the label and the editor.
TEST (ChoicesTextField, LayoutFontsAndColoursFromTheConstructor)
{
    struct Case { int labelWidth, editorWidth, height; float font; };
    // The second case has a label of zero width, so the editor starts at x 0.
    for (auto c : { Case { 80, 100, 30, 24.0f }, Case { 0, 120, 10, 8.0f } })
    {
        // The arguments are the component ID, label text, initial text, label width, editor width
        // and height.
        TextFieldWithLabel field ("txt_Name", "Name", "", c.labelWidth, c.editorWidth, c.height);
        EXPECT_EQ (field.getComponentID(), "txt_Name");
        EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (0, 0, c.labelWidth + c.editorWidth, c.height));
        EXPECT_EQ (field.label->getBounds(), juce::Rectangle<int> (0, 0, c.labelWidth, c.height));
        EXPECT_EQ (field.editor->getBounds(), juce::Rectangle<int> (c.labelWidth, 0, c.editorWidth, c.height));
        EXPECT_FLOAT_EQ (field.label->getFont().getHeight(), c.font);
        EXPECT_FLOAT_EQ (field.editor->getFont().getHeight(), c.font);
    }

    TextFieldWithLabel field ("id", "Name", "", 80, 100, 30);
    // Each child's name joins a prefix to the ID passed in.
    EXPECT_EQ (field.label->getName(), "lbl_id");
    EXPECT_EQ (field.label->getText(), "Name");
    EXPECT_EQ (field.editor->getName(), "txe_id");
    EXPECT_FALSE (field.editor->isMultiLine());
    EXPECT_EQ (field.editor->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff000000));
    EXPECT_EQ (field.editor->findColour (juce::TextEditor::outlineColourId), juce::Colour (0xffadd8e6));
    EXPECT_EQ (field.editor->findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0xffffffff));

    // Resizing the whole component does not move or resize the editor.
    field.setSize (400, 60);
    EXPECT_EQ (field.editor->getBounds(), juce::Rectangle<int> (80, 0, 100, 30)) << "no layout of its own";
}

TEST (ChoicesTextField, TheInitialTextArrivesOnceAfterAPump)
{
    // The initial text is not reported during construction, so a callback set right afterwards
    // still receives it.
    TextFieldWithLabel field ("id", "Name", "hello", 80, 100, 30);
    std::vector<juce::String> seen;
    field.onTextChange = [&seen] (const juce::String& t) { seen.push_back (t); };

    guitest::pumpMessages (30);
    // Delivered on the first pump; the second pump shows that it is not repeated.
    EXPECT_EQ (seen, std::vector<juce::String> { "hello" });
    guitest::pumpMessages (30);
    EXPECT_EQ (seen.size(), 1u);
}

TEST (ChoicesTextField, TypingReportsTheWholeTextOnceAndKeysAndFocusReachTheirCallbacks)
{
    juce::Component window;
    window.setSize (300, 100);
    // A second editor on the same window gives the focus somewhere to go for the focus-loss check.
    TextFieldWithLabel field ("id", "Name", "ab", 80, 100, 30);
    juce::TextEditor other;
    other.setBounds (0, 50, 100, 30);
    window.addAndMakeVisible (field);
    window.addAndMakeVisible (other);
    guitest::ScopedOnDesktop onDesktop (window);
    // Drains the posted initial text before the callbacks are set, so "ab" is never recorded.
    guitest::pumpMessages (30);

    std::vector<juce::String> seen;
    int returns = 0, escapes = 0, focusLosses = 0;
    field.onTextChange = [&seen] (const juce::String& t) { seen.push_back (t); };
    field.onReturnKey = [&returns] { ++returns; };
    field.onEscapeKey = [&escapes] { ++escapes; };
    field.onFocusLost = [&focusLosses] { ++focusLosses; };

    // With the caret at the end, 'c' is appended: "ab" becomes "abc", which is reported as the
    // whole text.
    field.editor->moveCaretToEnd();
    guitest::peerKey (*field.editor, juce::KeyPress ('c', {}, 'c'));
    guitest::pumpMessages (30);
    EXPECT_EQ (seen, std::vector<juce::String> { "abc" });

    guitest::peerKey (*field.editor, juce::KeyPress (juce::KeyPress::returnKey));
    guitest::peerKey (*field.editor, juce::KeyPress (juce::KeyPress::escapeKey));
    // The pump comes before counting because the keys reach their callbacks through the message
    // loop.
    guitest::pumpMessages (30);
    EXPECT_EQ (returns, 1);
    EXPECT_EQ (escapes, 1);

    // Moving the focus to the other editor ends the field's focus, which is counted once.
    other.grabKeyboardFocus();
    guitest::pumpMessages (30);
    EXPECT_EQ (focusLosses, 1);

    // Empty callbacks make the events do nothing.
    field.onTextChange = nullptr;
    field.onReturnKey = nullptr;
    // 'd' still goes into the editor, but with no callback set nothing is recorded.
    guitest::peerKey (*field.editor, juce::KeyPress ('d', {}, 'd'));
    guitest::peerKey (*field.editor, juce::KeyPress (juce::KeyPress::returnKey));
    guitest::pumpMessages (30);
    EXPECT_EQ (seen.size(), 1u);
    EXPECT_EQ (returns, 1);
}
