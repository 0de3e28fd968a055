#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A full-size layer over its parent: a dimming cover and a menu panel that slides in from the
// left. Show opens it; clicking an item slides it out and, once the animation has run, calls
// onItemClicked with the item's ID; a click anywhere else or Escape closes it without a call.
// Items whose text begins with "-" are separators.
class ZelSlideMenu : public juce::Component, public juce::KeyListener
{
public:
    class MenuPanel : public juce::Component
    {
    public:
        ~MenuPanel() override = default;
        void paint (juce::Graphics&) override;

        int itemHeight = 30;
        juce::Colour colour { 0x00000000 };
        juce::String title;
    };

    class BackgroundCover : public juce::Component
    {
    public:
        ~BackgroundCover() override = default;
        void paint (juce::Graphics&) override;
    };

    class MenuLabel : public juce::Label
    {
    public:
        MenuLabel (const juce::String& text, const juce::String& shortcutText);
        ~MenuLabel() override = default;
        void paintOverChildren (juce::Graphics&) override;

        juce::String shortcut;
    };

    class MenuSeparator : public juce::Label
    {
    public:
        MenuSeparator (const juce::String& text, juce::Colour line);
        ~MenuSeparator() override = default;
        void paintOverChildren (juce::Graphics&) override;

        juce::Colour lineColour;
    };

    ZelSlideMenu (int width, int height, juce::String title);
    ~ZelSlideMenu() override;

    void setItemHeight (int height, int spacingPercent);
    void setMenuSize (int width, int height);
    void addMenuItem (const juce::String& text, int id, const juce::String& shortcut);

    // Opens the menu: brings it to the front, lays out the items, fades the cover in, slides
    // the panel in and takes the keyboard focus so that Escape works.
    void Show();
    void Hide();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;
    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;

    std::function<void (int)> onItemClicked;
    MenuPanel panel;
    BackgroundCover cover;
    juce::OwnedArray<juce::Label> items;
    juce::Colour menuColour { 0x00000000 };
    juce::Rectangle<int> hiddenBounds;
    juce::Rectangle<int> shownBounds;
    int itemHeight = 30;
    int menuWidth = 200;
    int menuHeight = 0;
    int itemSpacing = 0;
    int animationTime = 250;

private:
    void layoutItems();

    // Bumped by Show and Hide: the delayed end of a closing that a newer Show overtook must not
    // hide the reopened menu.
    int animationGeneration = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelSlideMenu)
};
