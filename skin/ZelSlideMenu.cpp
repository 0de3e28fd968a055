/*
 * Lays out and animates a slide-in menu. Show stacks the items below the panel's title bar, fades
 * the cover in and slides the panel from hiddenBounds to shownBounds. Hide reverses the slide and
 * hides the whole layer after animationTime. The menu listens to the mouse on the cover, the panel
 * and each plain item, so mouseMove can highlight the label under the pointer and any release
 * closes the menu. A release on an item also reports that item's ID once the slide-out has run.
 */
#include "ZelSlideMenu.h"

#include <cstdlib>

//==============================================================================
void ZelSlideMenu::MenuPanel::paint (juce::Graphics& g)
{
    g.fillAll (colour);

    g.setColour (colour.darker (0.4f));
    // The title bar is itemHeight + 5 high, and layoutItems starts the first item just below that
    // height.
    g.fillRect (0, 0, getWidth(), itemHeight + 5);

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (juce::Font ((float) itemHeight * 0.9f));
    g.drawText (title, 5, 5, getWidth() - 5, itemHeight - 10, juce::Justification::centredLeft, true);
}

void ZelSlideMenu::BackgroundCover::paint (juce::Graphics& g)
{
    // Half-transparent black dims whatever lies under the menu.
    g.fillAll (juce::Colour (0x80000000));
}

//==============================================================================
ZelSlideMenu::MenuLabel::MenuLabel (const juce::String& text, const juce::String& shortcutText)
    : juce::Label (text, text), shortcut (shortcutText)
{
}

void ZelSlideMenu::MenuLabel::paintOverChildren (juce::Graphics& g)
{
    if (shortcut.isEmpty())
        return;

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (juce::Font ((float) getHeight() * 0.65f));
    // The trailing space keeps the shortcut clear of the right edge.
    g.drawText (shortcut + " ", getLocalBounds(), juce::Justification::centredRight, true);
}

ZelSlideMenu::MenuSeparator::MenuSeparator (const juce::String& text, juce::Colour line)
    : juce::Label ("-", text), lineColour (line)
{
}

void ZelSlideMenu::MenuSeparator::paintOverChildren (juce::Graphics& g)
{
    // A separator with text draws its line along its bottom edge, under the caption. A bare
    // separator draws the line through its middle. In both cases the line is a tenth of the height
    // thick.
    const auto y = getText().isNotEmpty() ? (float) getHeight() : (float) getHeight() * 0.5f;
    g.setColour (lineColour);
    g.drawLine (0.0f, y, (float) getWidth(), y, (float) getHeight() * 0.1f);
}

//==============================================================================
ZelSlideMenu::ZelSlideMenu (int width, int height, juce::String title)
{
    setSize (width, height);
    addKeyListener (this);

    // These values match the header's defaults: 30-pixel items, no spacing and a 250 ms slide.
    itemHeight = 30;
    itemSpacing = 0;
    panel.itemHeight = 30;
    panel.repaint();
    animationTime = 250;

    cover.setBounds (0, 0, width, height);
    cover.addMouseListener (this, false);
    addChildComponent (cover);

    panel.title = title;
    panel.addMouseListener (this, false);
    addChildComponent (panel);

    menuWidth = 200;
    menuHeight = height;
    // The panel waits one panel width to the left, outside the layer, and slides in to x = 0.
    // setMenuSize replaces both rectangles.
    hiddenBounds = { -200, 0, 200, height };
    shownBounds = { 0, 0, 200, height };
    panel.setBounds (hiddenBounds);

    // The layer starts hidden, and only Show makes it visible.
    setVisible (false);
}

ZelSlideMenu::~ZelSlideMenu()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.cancelAnimation (&panel, false);
    animator.cancelAnimation (&cover, false);
    removeKeyListener (this);

    // Items last first, as they were stacked.
    for (int i = items.size(); --i >= 0;)
        items.remove (i);
}

void ZelSlideMenu::setItemHeight (int height, int spacingPercent)
{
    itemHeight = height;
    // The spacing is a percentage of the item height, limited to 0..50. Height 30 at 20 percent
    // gives (int) (20 * 30 * 0.01) = 6 pixels; 80 percent counts as 50 and gives 15.
    itemSpacing = (int) ((double) juce::jlimit (0, 50, spacingPercent) * height * 0.01);
    panel.itemHeight = height;
    panel.repaint();
}

void ZelSlideMenu::setMenuSize (int width, int height)
{
    menuWidth = width;
    menuHeight = height;
    hiddenBounds = { -width, 0, width, height };
    shownBounds = { 0, 0, width, height };
    // Parking the panel and hiding the layer means the menu needs Show again after a resize.
    panel.setBounds (hiddenBounds);
    setVisible (false);
}

void ZelSlideMenu::addMenuItem (const juce::String& text, int id, const juce::String& shortcut)
{
    juce::Label* item = nullptr;

    // A leading '-' makes a separator. All leading dashes are stripped and the rest becomes its
    // caption, so "-" alone gives a bare line.
    if (text.startsWith ("-"))
    {
        // The separator keeps its mouse events to itself, so a click on it closes nothing.
        auto* separator = new MenuSeparator (text.trimCharactersAtStart ("-"), menuColour.contrasting (0.25f));
        separator->setComponentID ("-2");
        separator->setColour (juce::Label::textColourId, separator->lineColour);
        separator->setJustificationType (juce::Justification::centred);
        item = separator;
    }
    else
    {
        auto* label = new MenuLabel (text, shortcut);
        // The id is stored as the component ID text and parsed back in mouseUp.
        label->setComponentID (juce::String (id));
        // Only plain items forward their mouse events, which is how mouseMove and mouseUp learn
        // which label was hit.
        label->addMouseListener (this, false);
        item = label;
    }

    items.add (item);
    panel.addAndMakeVisible (item);
}

void ZelSlideMenu::layoutItems()
{
    // Below the title bar, each item itemHeight high with itemSpacing between; a separator
    // without text needs only half the height for its line.
    int y = itemHeight + 5 + itemSpacing;
    const juce::Font font ((float) itemHeight * 0.6f);

    for (auto* item : items)
    {
        const bool bareSeparator = dynamic_cast<MenuSeparator*> (item) != nullptr && item->getText().isEmpty();
        const int h = bareSeparator ? itemHeight / 2 : itemHeight;

        item->setBounds (0, y, menuWidth, h);
        item->setFont (font);

        // Only plain items get white text; separators keep the line colour given in addMenuItem.
        if (dynamic_cast<MenuLabel*> (item) != nullptr)
            item->setColour (juce::Label::textColourId, juce::Colours::white);

        y += h + itemSpacing;
    }
}

void ZelSlideMenu::Show()
{
    // Bumping the generation makes any delayed hide still pending from an earlier Hide do nothing.
    ++animationGeneration;
    layoutItems();

    auto& animator = juce::Desktop::getInstance().getAnimator();
    // Cancelling stops a running slide-out, so the panel restarts cleanly from hiddenBounds below.
    animator.cancelAnimation (&panel, false);
    animator.cancelAnimation (&cover, false);

    setVisible (true);
    toFront (false);

    cover.setBounds (getLocalBounds());
    if (animationTime > 0)
    {
        // Hiding the cover first makes fadeIn start from transparent, even if the cover was still
        // fully shown.
        cover.setVisible (false);
        animator.fadeIn (&cover, animationTime);
    }
    else
    {
        cover.setAlpha (1.0f);
        cover.setVisible (true);
    }

    panel.setAlpha (1.0f);
    panel.setBounds (hiddenBounds);
    panel.setVisible (true);
    animator.animateComponent (&panel, shownBounds, 1.0f, animationTime, false, 0.0, 0.0);

    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
}

void ZelSlideMenu::Hide()
{
    const int generation = ++animationGeneration;
    auto& animator = juce::Desktop::getInstance().getAnimator();

    // The slide-out always starts from shownBounds, even if the opening slide was still running.
    panel.setBounds (shownBounds);
    animator.animateComponent (&panel, hiddenBounds, 1.0f, animationTime, true, 0.0, 0.0);

    if (animationTime > 0 && cover.isShowing())
        animator.animateComponent (&cover, cover.getBounds(), 0.0f, animationTime, true, 1.0, 1.0);

    cover.setVisible (false);

    juce::Component::SafePointer<ZelSlideMenu> safeThis (this);
    // The delay matches the slide, so the layer disappears once the panel is out. A Show in
    // between changes animationGeneration, and the stale call then does nothing.
    juce::Timer::callAfterDelay (animationTime, [safeThis, generation]
    {
        if (auto* menu = safeThis.getComponent())
            if (menu->animationGeneration == generation)
                menu->setVisible (false);
    });
}

//==============================================================================
void ZelSlideMenu::mouseMove (const juce::MouseEvent& e)
{
    // Every item's highlight is cleared first, so at most one label is lit. Moving over the cover
    // or the panel only clears.
    for (auto* item : items)
        item->setColour (juce::Label::backgroundColourId, juce::Colour (0x00ffffff));

    if (auto* label = dynamic_cast<juce::Label*> (e.eventComponent))
        label->setColour (juce::Label::backgroundColourId, menuColour.brighter (0.4f));
}

void ZelSlideMenu::mouseUp (const juce::MouseEvent& e)
{
    // Every release closes the menu, including a click on an item.
    Hide();

    auto* label = dynamic_cast<juce::Label*> (e.eventComponent);
    if (label == nullptr)
        return;

    // An id of -1 is replaced by the item's position in items.
    int id = std::atoi (label->getComponentID().toRawUTF8());
    if (id == -1)
        id = items.indexOf (label);

    if (onItemClicked == nullptr)
        return;

    // The owner may delete the menu or empty the callback during the slide-out, so both are
    // looked at again when the call is due.
    juce::Component::SafePointer<ZelSlideMenu> safeThis (this);
    juce::Timer::callAfterDelay (animationTime, [safeThis, id]
    {
        if (auto* menu = safeThis.getComponent())
            if (auto callback = menu->onItemClicked)
                callback (id);
    });
}

void ZelSlideMenu::resized()
{
    cover.setSize (getWidth(), getHeight());
}

bool ZelSlideMenu::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto modifiers = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                         | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;

    // Only a bare Escape closes the menu; with Shift, Ctrl, Alt or Command held it is ignored.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! key.getModifiers().testFlags (modifiers))
        Hide();

    // Returning true consumes every key, not just Escape, while the menu has the focus.
    return true;
}
