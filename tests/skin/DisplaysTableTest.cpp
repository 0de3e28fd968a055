// The table list: default cell texts, row heights and fonts, striped and selected rows with their
// text colours, columns with editable, read-only and first-column cells, right clicks, desktop and
// touch-style editing, an owner that clears the text callbacks, and the skin reader's TableList.
#include "GuiTestSupport.h"
#include "PluginUITestSupport.h"
#include "PluginUI_Widgets.h"

#include <gtest/gtest.h>

namespace
{
    // A list of 4 rows and three columns (A, B editable; C read-only), 300 x 200, header 20,
    // rows 20 high, on a chosen background.
    struct SmallTable
    {
        // The constructor sets the size, header and row height before adding columns and rows,
        // then calls updateContent so the table builds the cell components for all four rows. The
        // setCellText hook captures this, so a SmallTable must stay where it was built; a copy
        // would keep recording into the original's edits.
        explicit SmallTable (juce::Colour background = juce::Colour (0xff404040))
        {
            list.setBounds (0, 0, 300, 200);
            list.table.setHeaderHeight (20);
            list.setRowHeight (20);
            list.table.setColour (juce::ListBox::backgroundColourId, background);
            list.addColumn ("A", 80, true, {}, false);
            list.addColumn ("B", 80, false, "the B tip", false);
            list.addColumn ("C", 80, false, {}, true);
            list.numRows = 4;
            list.table.updateContent();
            list.setCellText = [this] (int column, int row, const juce::String& text) { edits.add ({ column, row, text }); };
        }

        // Returns null when the cell has no component and also when it holds some other kind of
        // component, so tests can expect nullptr for columns that only paint text.
        ZelTableList::EditableTextCustomComponent* cell (int column, int row)
        {
            return dynamic_cast<ZelTableList::EditableTextCustomComponent*> (list.table.getCellComponent (column, row));
        }

        // a point of a cell in the list's coordinates
        juce::Point<int> in (int column, int row, int dx = 40) const
        {
            // Column ids start at 1 and each column is 80 wide; row 0 begins under the 20-pixel
            // header and the +10 lands in the middle of the row. For example, in (3, 1) gives (2 *
            // 80 + 40, 20 + 20 + 10) = (200, 50), and dx = 75 moves x to 235, near the right end
            // of column C.
            return { (column - 1) * 80 + dx, 20 + row * 20 + 10 };
        }

        // One recorded call of setCellText, in the argument order the list passes: column, row,
        // text.
        struct Edit { int column, row; juce::String text; };

        ZelTableList list;
        // Grows by one entry per setCellText call, in call order; tests compare its size to count
        // commits.
        juce::Array<Edit> edits;
    };
}

TEST (DisplaysTableList, DefaultsRowHeightsAndColumns)
{
    ZelTableList list;
    // With no callback set by the test, getCellText for column 2, row 3 gives "3x2": the row, an
    // x, then the column.
    EXPECT_EQ (list.getCellText (2, 3), "3x2");
    EXPECT_EQ (list.numRows, 0);
    EXPECT_FLOAT_EQ (list.cellFont.getHeight(), 14.0f);
    EXPECT_EQ (list.table.findColour (juce::ListBox::backgroundColourId), juce::Colour (0xff000000));
    EXPECT_EQ (list.table.findColour (juce::ListBox::outlineColourId), juce::Colour (0xff202020));
    EXPECT_EQ (list.editOverlay, nullptr);

    // Heights below 1 are clamped to a row height of 1. The expected fonts equal the row height
    // minus 6 where that is positive (20 gives 14, 8 gives 2), and 8 otherwise (5, 0 and -3).
    struct { int asked, rowHeight; float font; } heights[] = { { 20, 20, 14.0f }, { 8, 8, 2.0f }, { 5, 5, 8.0f }, { 0, 1, 8.0f }, { -3, 1, 8.0f } };
    for (auto h : heights)
    {
        SCOPED_TRACE (h.asked);
        list.setRowHeight (h.asked);
        EXPECT_EQ (list.table.getRowHeight(), h.rowHeight);
        EXPECT_FLOAT_EQ (list.cellFont.getHeight(), h.font);
    }

    // Column ids follow the order of addition starting at 1, so "Two" is id 2 and "Three", at
    // width 70, is id 3.
    list.addColumn ("One", 50, true, "tip", false);
    list.addColumn ("Two", 60, false, {}, true);
    list.addColumn ("Three", 70, false, {}, false);
    auto& header = list.table.getHeader();
    EXPECT_EQ (list.columnCount, 3);
    // Passing true counts only visible columns, so an index of 0 or more also shows that each
    // added column is visible.
    for (int id : { 1, 2, 3 })
        EXPECT_GE (header.getIndexOfColumnId (id, true), 0);
    EXPECT_EQ (header.getColumnName (2), "Two");
    EXPECT_EQ (header.getColumnWidth (3), 70);
    // columnSpecs keeps one entry per column in the order of addition: index 0 belongs to column
    // id 1.
    ASSERT_EQ (list.columnSpecs.size(), 3);
    EXPECT_EQ (list.columnSpecs[0].tooltip, "tip");
    EXPECT_TRUE (list.columnSpecs[1].readOnly);
}

TEST (DisplaysTableList, CellComponentsOnlyForEditableColumns)
{
    SmallTable t;
    EXPECT_EQ (t.cell (1, 0), nullptr); // the first column is text only
    EXPECT_EQ (t.cell (3, 0), nullptr); // read-only: the painted text stays

    // Column B is editable and not the first column, so row 3 gets a label; its text comes from
    // the default getCellText and its tooltip from that column's spec.
    auto* cell = t.cell (2, 3);
    ASSERT_NE (cell, nullptr);
    EXPECT_EQ (cell->getText(), "3x2");
    EXPECT_EQ (cell->row, 3);
    EXPECT_EQ (cell->columnId, 2);
    EXPECT_EQ (cell->tooltipText, "the B tip");
    EXPECT_EQ (cell->getTooltip(), "the B tip");
    EXPECT_EQ (cell->findColour (juce::Label::textColourId), juce::Colours::white); // on a dark background
    // In desktop style only a double click opens the label's editor; a single click does not.
    EXPECT_TRUE (cell->isEditableOnDoubleClick());
    EXPECT_FALSE (cell->isEditableOnSingleClick());

    // a read-only table lets the clicks through to the rows
    t.list.readOnly = true;
    // readOnly reaches the cells only when updateContent refreshes them; the cell for column 2,
    // row 3 still exists afterwards.
    t.list.table.updateContent();
    cell = t.cell (2, 3);
    ASSERT_NE (cell, nullptr);
    // Both start as true so the test can see that getInterceptsMouseClicks wrote false into each.
    bool self = true, children = true;
    cell->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (DisplaysTableList, StripesSelectionAndTextColours)
{
    struct Case { const char* name; juce::Colour background, evenRow, ink; };
    const Case cases[] = {
        // 0x40 brighter by 0.15: 255 - 191 / 1.15 = 88.9, truncated 88 = 0x58
        { "dark grey", juce::Colour (0xff404040), juce::Colour (0xff585858), juce::Colours::white },
        { "black",     juce::Colour (0xff000000), juce::Colour (0xff000000).brighter (0.15f), juce::Colours::white },
        { "white",     juce::Colour (0xffffffff), juce::Colour (0xffffffff), juce::Colours::black },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SmallTable t (c.background);
        // Row 3 is selected so that this row paints in the selection colour.
        t.list.table.selectRow (3);

        // the far end of column C (read-only, text at its left) shows the row's own colour
        const auto rowColour = [&] (int row) { return guitest::pixelAt (t.list, t.in (3, row, 75).x, t.in (3, row).y); };
        // Stripes start at row 0: the even row shows the brightened background, the odd row 1 the
        // plain background, and the selected row 3 the background's 0.85 contrast colour.
        EXPECT_TRUE (guitest::coloursClose (rowColour (0), c.evenRow, 2));
        EXPECT_TRUE (guitest::coloursClose (rowColour (1), c.background, 2));
        EXPECT_TRUE (guitest::coloursClose (rowColour (3), c.background.contrasting (0.85f), 2));

        // painted text of the first column: the contrast colour, or the background on a selected row
        const auto image = guitest::snapshot (t.list);
        // A 40 x 16 box that starts 2 pixels into column A and 2 pixels below the row's top, so it
        // stays inside the 20-pixel row.
        const auto textArea = [&] (int row) { return juce::Rectangle<int> (2, 20 + row * 20 + 2, 40, 16); };
        // The unselected row 1 needs pixels in the ink colour; the selected row 3 draws its text
        // in the background colour instead.
        EXPECT_GT (guitest::countPixelsCloseTo (image, c.ink, textArea (1), 40), 0);
        EXPECT_GT (guitest::countPixelsCloseTo (image, c.background, textArea (3), 40), 0);

        // without selection a selected row looks like any other
        t.list.selectionAllowed = false;
        // The repaint lets row 3 be drawn again without the selection colour before its pixel is
        // read.
        t.list.table.repaint();
        EXPECT_TRUE (guitest::coloursClose (rowColour (3), c.background, 2));
    }
}

TEST (DisplaysTableList, RowsAtOrBeyondTheCountPaintNoText)
{
    SmallTable t;
    juce::Image image (juce::Image::ARGB, 80, 20, true);
    juce::Graphics g (image);
    // The arguments are graphics, row, column, width, height and selected. Row 4 equals numRows,
    // so nothing is drawn on the transparent image; row 3 is the last valid row and does get text.
    t.list.paintCell (g, 4, 1, 80, 20, false);
    EXPECT_EQ (guitest::countPixelsDifferentFrom (image, juce::Colours::transparentBlack), 0);
    t.list.paintCell (g, 3, 1, 80, 20, false);
    EXPECT_GT (guitest::countPixelsDifferentFrom (image, juce::Colours::transparentBlack), 0);
}

TEST (DisplaysTableList, RightClickReportsTheSelectedRowOrMinusOne)
{
    // The list is put on the desktop as a window below, so X errors raised by the test display are
    // ignored.
    guitest::ignoreXErrors();

    // mods are combined with button: a left click with control counts as a right click. expected
    // is the row handed to onRightClick, or -1 when selection is off.
    struct Case { const char* name; bool selectionAllowed; juce::ModifierKeys::Flags button; int mods; int expected; };
    const Case cases[] = {
        { "right click selects the row",      true,  juce::ModifierKeys::rightButtonModifier, 0, 2 },
        { "control-click counts as well",     true,  juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::ctrlModifier, 2 },
        { "no selection: no row is selected", false, juce::ModifierKeys::rightButtonModifier, 0, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SmallTable t;
        t.list.selectionAllowed = c.selectionAllowed;
        juce::Array<int> reports;
        t.list.onRightClick = [&] (int row) { reports.add (row); };

        // The list gets a real peer so that peerClick goes through normal event dispatch; messages
        // are pumped to let the window settle first and the callbacks run afterwards.
        guitest::ScopedOnDesktop onDesktop (t.list);
        guitest::pumpMessages (20);
        guitest::peerClick (t.list, t.in (2, 2).toFloat(), juce::ModifierKeys (c.mods), c.button);
        guitest::pumpMessages (20);
        // Exactly one report per click, holding the selected row 2, or -1 when rows cannot be
        // selected.
        EXPECT_EQ (reports, juce::Array<int> { c.expected });
    }

    // a left click reports nothing; a dragged right click neither
    SmallTable t;
    juce::Array<int> reports;
    t.list.onRightClick = [&] (int row) { reports.add (row); };
    guitest::ScopedOnDesktop onDesktop (t.list);
    guitest::pumpMessages (20);
    guitest::peerClick (t.list, t.in (2, 1).toFloat());
    EXPECT_TRUE (reports.isEmpty());
    // The left click still selects row 1, even though onRightClick is not called.
    EXPECT_EQ (t.list.table.getLastRowSelected(), 1);
    // A right-button release sent straight to mouseUp, with the press recorded at row 3 and the
    // release at row 1.
    t.list.mouseUp (guitest::makeMouseEvent (t.list, t.in (2, 1).toFloat(), juce::ModifierKeys::rightButtonModifier, 1, true,
                                             t.in (2, 3).toFloat()));
    EXPECT_TRUE (reports.isEmpty());
}

TEST (DisplaysTableList, DesktopEditingSendsTheTextForItsCell)
{
    SmallTable t;
    auto* cell = t.cell (2, 1);
    ASSERT_NE (cell, nullptr);

    cell->showEditor();
    auto* editor = cell->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // b is SmallTable's default background. The editor shows white text on b and inverts the
    // selection: highlighted text in b on a highlight of b contrasted by 0.8.
    const auto b = juce::Colour (0xff404040);
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), juce::Colours::white);
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), b);
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightedTextColourId), b);
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId), b.contrasting (0.8f));

    // setText with false sends no change message; hideEditor (false) keeps the typed text, so the
    // commit reaches setCellText once with the cell's own column and row.
    editor->setText ("renamed", false);
    cell->hideEditor (false);
    ASSERT_EQ (t.edits.size(), 1);
    EXPECT_EQ (t.edits[0].column, 2);
    EXPECT_EQ (t.edits[0].row, 1);
    EXPECT_EQ (t.edits[0].text, "renamed");
}

TEST (DisplaysTableList, TouchStyleDoubleClickOpensTheOverlayForThatCell)
{
    SmallTable t;
    // Touch style creates an overlay that covers the table and stays hidden until an edit starts;
    // updateContent rebuilds the cells so that they stop editing on double click.
    t.list.setMobileStyle (true);
    t.list.table.updateContent();
    ASSERT_NE (t.list.editOverlay, nullptr);
    EXPECT_EQ (t.list.editOverlay->getBounds(), t.list.table.getBounds());
    EXPECT_FALSE (t.list.editOverlay->isVisible());

    auto* cell = t.cell (2, 2);
    ASSERT_NE (cell, nullptr);
    EXPECT_FALSE (cell->isEditableOnDoubleClick()); // the overlay edits, not the label

    // The click count of 2 makes this a double click. The title is the first-column text of row 2
    // ("2x1"), then " - ", the column name and ": "; the field holds the cell's own text, "2x2".
    cell->mouseUp (guitest::makeMouseEvent (*cell, { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (t.list.editOverlay->titleLabel.getText(), "2x1 - B: ");
    EXPECT_EQ (t.list.editOverlay->field.getText(), "2x2");

    t.list.editOverlay->field.setText ("new text", false);
    // ConfirmChange passes the field's text to setCellText for the cell that opened the overlay,
    // giving column 2, row 2.
    t.list.editOverlay->ConfirmChange();
    guitest::pumpMessages (300); // also lets the overlay's delayed focus step run
    ASSERT_EQ (t.edits.size(), 1);
    EXPECT_EQ (t.edits[0].column, 2);
    EXPECT_EQ (t.edits[0].row, 2);
    EXPECT_EQ (t.edits[0].text, "new text");

    // switching touch style off deletes the overlay
    t.list.setMobileStyle (false);
    EXPECT_EQ (t.list.editOverlay, nullptr);
}

TEST (DisplaysTableList, ClearedTextCallbacksAreNeverCalled)
{
    SmallTable t;
    t.list.setMobileStyle (true);
    // Both text callbacks are cleared. updateContent and resized then rebuild and lay out the
    // cells and the overlay without them.
    t.list.getCellText = nullptr;
    t.list.setCellText = nullptr;
    t.list.table.updateContent();
    t.list.table.resized();

    // The snapshot paints every row and cell with getCellText missing.
    EXPECT_NO_THROW (guitest::snapshot (t.list));

    auto* cell = t.cell (2, 1);
    ASSERT_NE (cell, nullptr);
    EXPECT_TRUE (cell->getText().isEmpty());
    EXPECT_NO_THROW (cell->mouseUp (guitest::makeMouseEvent (*cell, { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier, 2)));
    // With no getCellText the first-column part of the title is empty, leaving only " - B: ".
    EXPECT_EQ (t.list.editOverlay->titleLabel.getText(), " - B: ");
    EXPECT_NO_THROW (t.list.editOverlay->ConfirmChange());
    // textWasEdited is the label's own commit path; it is called with setCellText cleared.
    EXPECT_NO_THROW (cell->textWasEdited());
    guitest::pumpMessages (300); // the overlay's delayed focus step runs before the test ends
}

TEST (DisplaysTableList, CallbacksOfTableEvents)
{
    SmallTable t;
    juce::Array<int> firstColumn, selected, deleted;
    juce::Array<std::pair<int, bool>> sorts;
    t.list.onFirstColumnDoubleClicked = [&] (int row) { firstColumn.add (row); };
    t.list.onSelectedRowsChanged = [&] (int row) { selected.add (row); };
    t.list.onDeleteKey = [&] (int row) { deleted.add (row); };
    t.list.onSortOrderChanged = [&] (int column, bool forwards) { sorts.add ({ column, forwards }); };

    const auto e = guitest::makeMouseEvent (t.list, {});
    // The arguments are row, then column id: only the double click in column 1 reports its row.
    t.list.cellDoubleClicked (1, 1, e);
    t.list.cellDoubleClicked (1, 2, e); // another column reports nothing
    EXPECT_EQ (firstColumn, juce::Array<int> { 1 });

    // Selecting row 2 reports that row through onSelectedRowsChanged immediately, with no message
    // pumping.
    t.list.table.selectRow (2);
    EXPECT_EQ (selected, juce::Array<int> { 2 });
    t.list.deleteKeyPressed (2);
    EXPECT_EQ (deleted, juce::Array<int> { 2 });
    // Sort column 1 with false means descending, which reaches onSortOrderChanged as forwards =
    // false.
    t.list.table.getHeader().setSortColumnId (1, false);
    guitest::pumpMessages (20); // the table hears of the new order asynchronously
    ASSERT_EQ (sorts.size(), 1);
    EXPECT_EQ (sorts[0].first, 1);
    EXPECT_FALSE (sorts[0].second);
}

//==============================================================================
TEST (DisplaysTableReader, TableListFromTheSkin)
{
    // Four table entries: a full one with two columns; one in multi-selection mode and read-only;
    // one with no selection; and one with no TableList element. The lowercase "column" element is
    // skipped, and the AllowSelection values are read in any letter case.
    const char* skin =
        "<Parameter ID=\"tbl\" Label=\"List\" Type=\"TableList\" PosX=\"10\" PosY=\"20\" Width=\"300\" Height=\"200\">"
        "  <TableList HeaderHeight=\"24\" RowHeight=\"20\" AllowSelection=\"single\" MobileStyle=\"true\" BackgroundColor=\"0xFF203040\">"
        "    <Column Title=\"Name\" Width=\"120\" Sortable=\"true\" ToolTip=\"the name\"/>"
        "    <Column Title=\"Value\" Width=\"80\" ReadOnly=\"yes\"/>"
        "    <column Title=\"ignored: not exactly Column\"/>"
        "  </TableList></Parameter>"
        "<Parameter ID=\"multi\" Type=\"TableList\" Width=\"100\" Height=\"100\"><TableList AllowSelection=\"MULTI\" ReadOnly=\"1\"/></Parameter>"
        "<Parameter ID=\"none\" Type=\"TableList\" Width=\"100\" Height=\"100\"><TableList AllowSelection=\"None\"/></Parameter>"
        "<Parameter ID=\"bare\" Type=\"TableList\" Width=\"100\" Height=\"100\"/>"; // no type element: every default

    PluginUI ui;
    // The recorder collects the reports raised while the skin is parsed; it must be empty at the
    // end.
    skintest::Recorder recorder (ui);
    ui.ParseXmlUI (skintest::skinWithParameters (skin));
    // tableLists keeps the skin's order, so index 3 is the bare entry.
    ASSERT_EQ (ui.tableLists.size(), 4);
    EXPECT_EQ (ui.tableLists[3]->columnCount, 0);
    // The bare entry ends with the row height clamped to 1, as in the first test.
    EXPECT_EQ (ui.tableLists[3]->table.getRowHeight(), 1);
    EXPECT_FALSE (ui.tableLists[3]->selectionAllowed);

    auto* tbl = ui.tableLists[0];
    EXPECT_EQ (tbl->numRows, 0);
    EXPECT_EQ (tbl->getComponentID(), "tbl");
    // The Label attribute does not become the component's name.
    EXPECT_TRUE (tbl->getName().isEmpty());
    EXPECT_EQ (tbl->getBounds(), juce::Rectangle<int> (10, 20, 300, 200));
    EXPECT_EQ (tbl->table.getHeaderHeight(), 24);
    EXPECT_EQ (tbl->table.getRowHeight(), 20);
    EXPECT_FLOAT_EQ (tbl->cellFont.getHeight(), 14.0f);
    EXPECT_TRUE (tbl->selectionAllowed);
    // Sets 5 rows, selects row 1, then selects row 2 with deselectOthersFirst false. A
    // single-selection table then holds 1 row and a multi-selection table holds 2. The lambda
    // changes the list it is given.
    const auto selectedAfterTwoPicks = [] (ZelTableList& list)
    {
        list.numRows = 5;
        list.table.updateContent();
        list.table.selectRow (1);
        list.table.selectRow (2, true, false); // keep the others when the mode allows it
        return list.table.getNumSelectedRows();
    };
    EXPECT_EQ (selectedAfterTwoPicks (*tbl), 1);
    // MobileStyle="true" creates the touch-style edit overlay when the skin is read.
    EXPECT_NE (tbl->editOverlay, nullptr);
    EXPECT_EQ (tbl->table.findColour (juce::ListBox::backgroundColourId), juce::Colour (0xff203040));
    EXPECT_FALSE (tbl->readOnly);
    // Only the two exact Column elements become columns.
    EXPECT_EQ (tbl->columnCount, 2);
    EXPECT_EQ (tbl->table.getHeader().getColumnName (1), "Name");
    EXPECT_EQ (tbl->table.getHeader().getColumnWidth (1), 120);
    EXPECT_EQ (tbl->columnSpecs[0].tooltip, "the name");
    EXPECT_TRUE (tbl->columnSpecs[1].readOnly);

    EXPECT_TRUE (ui.tableLists[1]->selectionAllowed);
    EXPECT_EQ (selectedAfterTwoPicks (*ui.tableLists[1]), 2);
    EXPECT_TRUE (ui.tableLists[1]->readOnly);
    EXPECT_FALSE (ui.tableLists[2]->selectionAllowed);
    // Without MobileStyle no overlay is created.
    EXPECT_EQ (ui.tableLists[2]->editOverlay, nullptr);

    // Reading the TableList entries adds no labels to the UI.
    EXPECT_EQ (ui.labels.size(), 0);
    EXPECT_TRUE (recorder.reports.empty());
}
