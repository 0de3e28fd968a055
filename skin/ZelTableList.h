#pragma once

#include "MobileStyleTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A table of fixed columns with striped rows, an optional single or multiple row selection and
// text cells edited in place (desktop style: double click) or through the full-surface text-entry
// overlay (touch style). The list holds no data: the row count is a field, cell texts come from
// getCellText and edited texts go to setCellText; every user action has its own callback.
class ZelTableList : public juce::Component,
                     public juce::TableListBoxModel
{
public:
    struct colExtraSpecsStruct
    {
        int columnId = 0;
        juce::String tooltip;
        bool readOnly = false;
    };

    struct CustomColumnComponentStruct
    {
        int columnId = 0;
        std::function<juce::Component* (int rowNumber)> createComponent;
    };

    // The label of an editable cell.
    class EditableTextCustomComponent : public juce::Label
    {
    public:
        explicit EditableTextCustomComponent (ZelTableList& owner);
        ~EditableTextCustomComponent() override = default;

        void mouseUp (const juce::MouseEvent&) override;
        void textWasEdited() override;
        void editorShown (juce::TextEditor*) override;

        ZelTableList* owner;
        int row = 0;
        int columnId = 0;
        juce::String tooltipText;
    };

    ZelTableList();
    ~ZelTableList() override;

    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;
    void colourChanged() override;

    int getNumRows() override;
    void selectedRowsChanged (int lastRowSelected) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    void cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    void deleteKeyPressed (int lastRowSelected) override;

    void setRowHeight (int height);
    void setMobileStyle (bool mobile);
    void addColumn (const juce::String& title, int width, bool sortable, const juce::String& tooltip, bool readOnly);

    // Opens the overlay for one cell; confirming hands the text to setCellText for that cell.
    void ShowEditField (int row, int columnId, const juce::String& text);

    // Opaque black on a bright colour, opaque white on a dark one.
    static juce::Colour contrastColour (juce::Colour background);
    // The table's background colour, which every cell colour is derived from.
    juce::Colour background() const;
    // The cell text, or empty while getCellText is unset.
    juce::String cellText (int columnId, int rowNumber) const;

    std::function<void (juce::Component* component, int columnId, int rowNumber)> onUpdateCustomComponent;
    std::function<juce::String (int columnId, int rowNumber)> getCellText;
    std::function<void (int columnId, int rowNumber, const juce::String& text)> setCellText;
    std::function<void (int lastRowSelected)> onSelectedRowsChanged;
    std::function<void (int rowNumber)> onFirstColumnDoubleClicked;
    std::function<void (int row)> onRightClick;
    std::function<void (int lastRowSelected)> onDeleteKey;
    std::function<void (int columnId, bool forwards)> onSortOrderChanged;
    std::unique_ptr<MobileStyleTextEditor> editOverlay;
    juce::TableListBox table;
    juce::Font cellFont { 14.0f };
    int numRows = 0;
    int columnCount = 0;
    bool selectionAllowed = true;
    bool mobileStyle = false;
    bool readOnly = false;
    juce::LookAndFeel_V4 lookAndFeel;
    juce::Array<colExtraSpecsStruct> columnSpecs;
    juce::Array<CustomColumnComponentStruct> customColumns;

private:
    const colExtraSpecsStruct* specsOf (int columnId) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelTableList)
};
