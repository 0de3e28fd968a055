#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Appends styled runs at the end of a read-only juce::TextEditor, each in the font and text
// colour the editor has when the run is appended (as insertTextAtCaret would).
//
// Why not insertTextAtCaret run by run: after every insertion the editor lays out its whole text
// again, several passes over every word, so a page of a few hundred runs spends most of its load
// time laying out the same text over and over. Instead each run is inserted into the emptied
// editor, where laying it out costs only its own words, and removed again at once through the
// editor's undo history, which keeps removed text with its font and colour. finish() then undoes
// the removals in one go: the editor puts every run back in order and lays the text out once.
//
// Between append() and finish() the editor shows nothing and its text, height and caret mean
// nothing; call finish() before reading any of them (a picture needs the height of the text so
// far). The undone removals stay in the editor's redo list (read-only editors cannot redo) until
// the next batch or clear() drops them.
class HtmlRunWriter
{
public:
    // Appends text in the editor's current font and colour. A carriage return and line feed
    // stay two characters (the editor would fold such a pair inserted in one piece into one
    // line feed, shifting every later character index).
    void append (juce::TextEditor&, const juce::String& run);

    // Puts every run appended since the last finish() into the editor and leaves the caret at
    // the end of the text with nothing selected. Does nothing when no run is waiting.
    void finish (juce::TextEditor&);

    // false: each run goes straight into the editor with insertTextAtCaret. Slower; it is the
    // plain behaviour the batched path must reproduce, and the tests compare the two.
    bool batched = true;

private:
    void insertPiece (juce::TextEditor&, const juce::String& piece);
    void begin (juce::TextEditor&);
    void removeAllKeepingUndo (juce::TextEditor&);

    bool staging = false;
    bool editorWasReadOnly = true;
    int expectedChars = 0;  // the editor's length once every staged run is back
    int stagedRemovals = 0; // undoable actions in this batch
    juce::Font lastRunFont;
};
