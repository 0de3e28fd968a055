#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A flat drop-down box. A click opens an animated list of item labels next to the box (below
// when there is room, else above), scrolled to the current item; picking an item, clicking the
// box or anything else on its page, Escape, or moving the keyboard focus elsewhere closes it.
// In menu mode the box draws nothing: it is an invisible hot spot that opens a list of commands.
//
// Colours set on the box: Label::backgroundColourId fills the box, ComboBox::outlineColourId
// outlines box and list, ComboBox::textColourId is the text, chevron, default item colour,
// marker and scroll arrows, ComboBox::backgroundColourId fills the open list.
class ZelCustomComboBox : public juce::Component,
                          public juce::KeyListener,
                          public juce::FocusChangeListener
{
public:
    // One entry of the list. Text "-" is a separator line, which has no click action.
    class ClickableLabel : public juce::Label
    {
    public:
        ClickableLabel (const juce::String& text);
        ~ClickableLabel() override = default;

        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        int itemID = 0;
        bool isSelected = false;
        bool itemEnabled = true;
        bool isSeparator = false;
        std::function<void (int itemID)> onClick;
    };

    // Holds the item labels one below the other and draws the selection marker.
    class ListContainerComponent : public juce::Component
    {
    public:
        ~ListContainerComponent() override = default;
        void paint (juce::Graphics&) override;

        int markerY = 0; // top of the marker dot; below 1 means no marker
    };

    // Scrolls the list and draws its outline and the "more above / below" arrows over it.
    class ViewportWithOverlay : public juce::Viewport
    {
    public:
        ~ViewportWithOverlay() override = default;
        void paintOverChildren (juce::Graphics&) override;
    };

    ZelCustomComboBox (int animationTime, bool drawArrow, bool menuMode);
    ~ZelCustomComboBox() override;

    void addItem (const juce::String& text, int itemID, bool enabled, juce::Colour colour);
    // Never calls onChange: this is how owners show a value.
    void setSelectedId (int itemID, juce::NotificationType = juce::dontSendNotification);
    void setFont (const juce::Font& newFont);

    void Show();
    void Hide();

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void colourChanged() override;
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;

    std::function<void()> onChange;
    bool isOpen = false;
    bool openedAbove = false;
    bool forceOpenBelow = false;
    ListContainerComponent listContainer;
    ViewportWithOverlay listView;
    int selectedId = 0;
    juce::OwnedArray<ClickableLabel> items;
    juce::Font font;
    int animationTime = 0;
    bool drawArrow = true;
    bool menuMode = false;
    int itemHeight = 0;
    int itemWidth = 0;
    juce::String shownText;

private:
    bool isPartOfList (const juce::Component*) const;
    void selectItem (int itemID);
    void markSelected (int itemID);
    void stopListeningToParent();

    // The parent whose mouse events the open list watches; kept so the registration can be
    // undone even after the box has moved to another parent.
    juce::Component::SafePointer<juce::Component> listenedParent;
    // Each Show and Hide bumps this; a delayed end-of-animation step that finds it changed
    // belongs to an animation that was overtaken and must not act any more.
    int animationGeneration = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelCustomComboBox)
};
