/*
 * Implements a TableListBox model that owns its table and draws striped rows whose colours all
 * come from the table's background. The owner supplies the row count and cell texts through public
 * fields and callbacks. paintCell draws plain text, while refreshComponentForCell gives the table
 * an editable label for every cell except those in column 1, read-only columns and custom columns.
 * Edits go back through setCellText, either from a label's own editor (desktop style) or from the
 * overlay that setMobileStyle(true) creates and ShowEditField opens. Right clicks anywhere over
 * the table reach mouseUp because the list listens to the table's whole child tree.
 */
#include "ZelTableList.h"

#include "PopupClick.h"

#include <cmath>

namespace
{
    juce::Font plainFont (float height)
    {
        // Clamps the height so that a zero or negative row height never gives the font an invalid
        // size.
        return juce::Font (juce::jlimit (0.1f, 10000.0f, height));
    }
}

//==============================================================================
ZelTableList::ZelTableList()
    : table ({}, this)
{
    // Placeholder texts such as "3x2" for row 3, column 2, so an unconfigured table still shows
    // its layout; edits are dropped until setCellText is replaced.
    getCellText = [] (int columnId, int rowNumber) { return juce::String (rowNumber) + "x" + juce::String (columnId); };
    setCellText = [] (int, int, const juce::String&) {};

    addAndMakeVisible (table);

    // The table and every cell lie over the list, so the list hears their mouse events (for the
    // right click) by listening to the table and everything in it. Listening to itself as well
    // would deliver its own events twice.
    table.addMouseListener (this, true);

    lookAndFeel.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xffa0a0a0));
    table.setLookAndFeel (&lookAndFeel);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff000000));
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff202020));
    table.setOutlineThickness (2);
    table.getHeader().setPopupMenuActive (false);

    auto* viewport = table.getViewport();
    // Only a vertical scroll bar, shown when the rows overflow; the drag mode set below also lets
    // a swipe on the rows scroll them.
    viewport->setScrollBarsShown (true, false, true, false);
    viewport->setScrollBarThickness (10);
    viewport->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
}

ZelTableList::~ZelTableList()
{
    // lookAndFeel is declared after table, so it is destroyed first; clearing it here keeps the
    // table from referring to a destroyed look and feel.
    table.setLookAndFeel (nullptr);
    table.removeMouseListener (this);
}

//==============================================================================
juce::Colour ZelTableList::contrastColour (juce::Colour c)
{
    const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    // Worked example: pure red gives sqrt(0.241) ≈ 0.49, which is below 0.5, so the ink is white;
    // pure green gives sqrt(0.691) ≈ 0.83, so the ink is black.
    const auto brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    return brightness >= 0.5f ? juce::Colour (0xff000000) : juce::Colour (0xffffffff);
}

juce::Colour ZelTableList::background() const
{
    return table.findColour (juce::ListBox::backgroundColourId);
}

juce::String ZelTableList::cellText (int columnId, int rowNumber) const
{
    // an owner may have cleared the callback: a cell then shows nothing instead of throwing
    // from inside a paint or mouse handler
    return getCellText ? getCellText (columnId, rowNumber) : juce::String();
}

const ZelTableList::colExtraSpecsStruct* ZelTableList::specsOf (int columnId) const
{
    // A linear search that returns the first entry with that id, or null for a column added other
    // than through addColumn.
    for (auto& specs : columnSpecs)
        if (specs.columnId == columnId)
            return &specs;
    return nullptr;
}

//==============================================================================
void ZelTableList::setRowHeight (int height)
{
    table.setRowHeight (juce::jmax (1, height));
    // The font is 6 px shorter than the row, so the text keeps a margin; for example, a 20 px row
    // gets a 14 px font.
    cellFont = plainFont (height >= 8 ? (float) (height - 6) : 8.0f);
}

void ZelTableList::setMobileStyle (bool mobile)
{
    mobileStyle = mobile;

    if (mobile)
    {
        // Each call with true replaces any earlier overlay with a fresh hidden one, and resized()
        // gives it the table's bounds at once.
        editOverlay = std::make_unique<MobileStyleTextEditor> (0, juce::String());
        addChildComponent (*editOverlay);
        resized();
    }
    else
    {
        // Without an overlay, ShowEditField returns at once, so desktop style edits only through
        // the labels.
        editOverlay.reset();
    }
}

void ZelTableList::addColumn (const juce::String& title, int width, bool sortable, const juce::String& tooltip, bool columnReadOnly)
{
    // Column ids run 1, 2, 3… in the order of adding, so the first column added is the id-1 column
    // that refreshComponentForCell and cellDoubleClicked treat specially.
    ++columnCount;

    int flags = juce::TableHeaderComponent::visible;
    if (sortable)
        flags |= juce::TableHeaderComponent::sortable;

    // Equal initial, minimum and maximum widths keep the user from resizing the column.
    table.getHeader().addColumn (title, columnCount, width, width, width, flags);
    columnSpecs.add ({ columnCount, tooltip, columnReadOnly });
}

//==============================================================================
void ZelTableList::resized()
{
    table.setBounds (getLocalBounds());

    // The overlay covers the whole table, not just the edited cell.
    if (editOverlay != nullptr)
        editOverlay->setBounds (table.getBounds());
}

void ZelTableList::colourChanged()
{
    if (editOverlay != nullptr)
        editOverlay->setColour (juce::Label::backgroundColourId, background().darker (0.75f).withAlpha ((juce::uint8) 0xf2));
}

void ZelTableList::mouseUp (const juce::MouseEvent& e)
{
    // Accepts only a click that IsPopupClick accepts and that ended without dragging, so
    // drag-scrolling does not trigger it.
    if (! IsPopupClick (e) || e.mouseWasDraggedSinceMouseDown())
        return;

    if (onRightClick)
        onRightClick (table.getLastRowSelected());
}

//==============================================================================
int ZelTableList::getNumRows()
{
    return numRows;
}

void ZelTableList::selectedRowsChanged (int lastRowSelected)
{
    if (onSelectedRowsChanged)
        onSelectedRowsChanged (lastRowSelected);
}

void ZelTableList::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    if (onSortOrderChanged)
        onSortOrderChanged (newSortColumnId, isForwards);
}

void ZelTableList::cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent&)
{
    // Only column 1 is reported: it has no label, so its double clicks reach the table, while the
    // labels of the other cells take their clicks themselves unless readOnly is set.
    if (columnId == 1 && onFirstColumnDoubleClicked)
        onFirstColumnDoubleClicked (rowNumber);
}

void ZelTableList::deleteKeyPressed (int lastRowSelected)
{
    if (onDeleteKey)
        onDeleteKey (lastRowSelected);
}

void ZelTableList::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    const auto b = background();

    // When selection is not allowed, a selected row keeps its stripe, so the selection is
    // invisible.
    if (rowIsSelected && selectionAllowed)
        g.fillAll (b.contrasting (0.85f));
    else if (rowNumber % 2 == 0)
        g.fillAll (b.brighter (0.15f));
    else
        g.fillAll (b);
}

void ZelTableList::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    if (! getCellText || rowNumber >= numRows)
        return;

    const auto b = background();
    // On a highlighted row the ink is the background colour itself, which stands out against the
    // contrasting fill that paintRowBackground uses.
    g.setColour (rowIsSelected && selectionAllowed ? b : contrastColour (b));
    g.setFont (cellFont);

    const auto text = getCellText (columnId, rowNumber);
    if (text.isNotEmpty())
        g.drawText (text, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

juce::Component* ZelTableList::refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                                        juce::Component* existing)
{
    const auto* specs = specsOf (columnId);

    // the first column is text only (its double click is the one reported), and a read-only
    // column shows the painted text; a component handed back is ours to delete
    if (columnId == 1 || (specs != nullptr && specs->readOnly))
    {
        delete existing;
        return nullptr;
    }

    for (auto& custom : customColumns)
    {
        if (custom.columnId != columnId)
            continue;

        // An existing component is reused as it is; one is created only when none exists, and a
        // column without createComponent then gets none and shows the painted text.
        auto* component = existing;

        if (component == nullptr && custom.createComponent)
            component = custom.createComponent (rowNumber);

        if (component != nullptr && onUpdateCustomComponent)
            onUpdateCustomComponent (component, columnId, rowNumber);

        return component;
    }

    auto* cell = dynamic_cast<EditableTextCustomComponent*> (existing);

    if (cell == nullptr)
    {
        delete existing; // a component of another kind cannot be reused here
        cell = new EditableTextCustomComponent (*this);
    }

    // touch style may have been switched since the cell was made
    cell->setEditable (false, ! mobileStyle, false);

    const auto b = background();
    cell->setColour (juce::Label::textColourId, isRowSelected && selectionAllowed ? b : contrastColour (b));
    // The table reuses labels across cells, so row and columnId are reset here; mouseUp and
    // textWasEdited use them to address the right cell.
    cell->row = rowNumber;
    cell->columnId = columnId;
    cell->setText (cellText (columnId, rowNumber), juce::dontSendNotification);

    if (specs != nullptr && specs->tooltip.isNotEmpty())
    {
        cell->tooltipText = specs->tooltip;
        cell->setTooltip (specs->tooltip);
    }

    // a read-only table lets the clicks through to its rows, so nothing can be edited
    cell->setInterceptsMouseClicks (! readOnly, ! readOnly);

    return cell;
}

//==============================================================================
void ZelTableList::ShowEditField (int row, int columnId, const juce::String& text)
{
    // Only touch style has an overlay; in desktop style the call does nothing.
    if (editOverlay == nullptr)
        return;

    auto& header = table.getHeader();
    const bool hasColumn = header.getIndexOfColumnId (columnId, false) >= 0;

    // Example: for row 3 and column 2 named "Gain" and 80 px wide, the title is row 3's column-1
    // text plus " - Gain: " and the width is 100; an unknown column gives an empty name and a
    // width of 20.
    const auto title = cellText (1, row) + " - " + (hasColumn ? header.getColumnName (columnId) : juce::String()) + ": ";
    const auto width = (hasColumn ? header.getColumnWidth (columnId) : 0) + 20;

    editOverlay->toFront (false);
    editOverlay->ShowHide (true, title, text, width, table.getRowHeight());

    // The overlay can confirm after the list is gone; the SafePointer then turns the confirmation
    // into nothing.
    juce::Component::SafePointer<ZelTableList> safeThis (this);
    editOverlay->onConfirm = [safeThis, row, columnId] (const juce::String& confirmed)
    {
        if (safeThis != nullptr && safeThis->setCellText)
            safeThis->setCellText (columnId, row, confirmed);
    };
}

//==============================================================================
ZelTableList::EditableTextCustomComponent::EditableTextCustomComponent (ZelTableList& list)
    : owner (&list)
{
    // never on a single click (touch style: never at all); losing the focus keeps the edit
    setEditable (false, ! list.mobileStyle, false);
    // Uses the current row height, so it matches the text of the painted cells.
    setFont (plainFont ((float) list.table.getRowHeight() - 6.0f));
}

void ZelTableList::EditableTextCustomComponent::mouseUp (const juce::MouseEvent& e)
{
    // A drag is a scroll on the viewport, not a click, so it neither selects nor opens the
    // overlay.
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    if (owner->mobileStyle && e.getNumberOfClicks() == 2)
    {
        owner->ShowEditField (row, columnId, getText());
        return;
    }

    // Because the label takes its own clicks, it selects its row itself, honouring modifier keys
    // as a click on the row would.
    if (owner->selectionAllowed)
        owner->table.selectRowsBasedOnModifierKeys (row, e.mods, false);
}

void ZelTableList::EditableTextCustomComponent::textWasEdited()
{
    // Hands the edited text to the owner; the label shows it until refreshComponentForCell sets
    // the text again from getCellText.
    if (owner->setCellText)
        owner->setCellText (columnId, row, getText());
}

void ZelTableList::EditableTextCustomComponent::editorShown (juce::TextEditor* editor)
{
    const auto b = owner->background();
    const auto ink = contrastColour (b);

    // Makes the in-place editor look like its cell: the contrast ink on the table background, with
    // an inverted highlight.
    editor->applyColourToAllText (ink);
    editor->setColour (juce::TextEditor::textColourId, ink);
    editor->setColour (juce::TextEditor::highlightedTextColourId, b);
    editor->setColour (juce::TextEditor::highlightColourId, b.contrasting (0.8f));
    editor->setColour (juce::TextEditor::backgroundColourId, b);
}
