#include "ZelHtmlTextEdit_RunWriter.h"

namespace
{
    // The editor's undo history always keeps its 30 latest transactions, however large, and
    // starts a new transaction after every 100 actions. Staying well under 30 x 100 removals
    // per batch means no removed run can ever be dropped from the history before it is put back.
    constexpr int maxRemovalsPerBatch = 1000;
}

void HtmlRunWriter::append (juce::TextEditor& editor, const juce::String& run)
{
    auto rest = run;

    for (int pair = rest.indexOf ("\r\n"); pair >= 0; pair = rest.indexOf ("\r\n"))
    {
        insertPiece (editor, rest.substring (0, pair + 1));
        rest = rest.substring (pair + 1);
    }

    insertPiece (editor, rest);
}

void HtmlRunWriter::insertPiece (juce::TextEditor& editor, const juce::String& piece)
{
    if (piece.isEmpty())
        return;

    if (! batched)
    {
        const auto end = editor.getTotalNumChars();
        if (editor.getHighlightedRegion() != juce::Range<int>::emptyRange (end))
            editor.setHighlightedRegion (juce::Range<int>::emptyRange (end));

        editor.insertTextAtCaret (piece);
        return;
    }

    if (! staging)
        begin (editor);

    // Read-only, the editor records no undo step for the insertion, only for the removal.
    editor.setReadOnly (true);
    editor.insertTextAtCaret (piece);
    removeAllKeepingUndo (editor);
    lastRunFont = editor.getFont();
    expectedChars += piece.length();

    if (++stagedRemovals >= maxRemovalsPerBatch)
        finish (editor);
}

void HtmlRunWriter::begin (juce::TextEditor& editor)
{
    staging = true;
    editorWasReadOnly = editor.isReadOnly();
    expectedChars = editor.getTotalNumChars();
    stagedRemovals = 0;

    // The text already there leaves too, as the first removal, so that it comes back first.
    if (expectedChars > 0)
    {
        removeAllKeepingUndo (editor);
        ++stagedRemovals;
    }
}

void HtmlRunWriter::removeAllKeepingUndo (juce::TextEditor& editor)
{
    // Only an editable editor records its removals.
    editor.setReadOnly (false);
    editor.setHighlightedRegion ({ 0, editor.getTotalNumChars() });
    editor.insertTextAtCaret ({});
    editor.setReadOnly (true);
}

void HtmlRunWriter::finish (juce::TextEditor& editor)
{
    if (! staging)
        return;

    staging = false;

    // Each undo puts back one transaction of removals, last removed first: every run returns
    // at the start of the text, before the ones already back, so the order is restored.
    // The editor measures the text's height with its current font (the height of an empty last
    // line); run by run, that was the font of the last run when it went in.
    const auto currentFont = editor.getFont();
    editor.setFont (lastRunFont);
    editor.setReadOnly (false);
    while (editor.getTotalNumChars() < expectedChars && editor.undo()) {}
    editor.setReadOnly (editorWasReadOnly);
    editor.setFont (currentFont);

    jassert (editor.getTotalNumChars() == expectedChars);

    const auto end = editor.getTotalNumChars();
    editor.setHighlightedRegion (juce::Range<int>::emptyRange (end));
}
