/*
 * A combo box that draws its own closed face and, on a click, slides a scrolling list of clickable
 * labels open inside its parent, below or above the box depending on the room. Show and Hide
 * animate the list viewport with the desktop animator and, after the same delay, set isOpen and
 * attach or detach the box as a mouse listener on the parent; a generation counter lets only the
 * latest delayed step take effect. While the list is open, a mouse-up on the parent outside the
 * list, an unmodified Escape or focus moving elsewhere closes it. Picking an item marks it
 * selected, closes the list and calls onChange.
 */
#include "ZelCustomComboBox.h"

//==============================================================================
ZelCustomComboBox::ClickableLabel::ClickableLabel (const juce::String& text)
    : juce::Label (text, text)
{
}

void ZelCustomComboBox::ClickableLabel::mouseUp (const juce::MouseEvent& e)
{
    // A drag scrolls the list; only a plain click picks.
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    if (onClick != nullptr)
    {
        auto callback = onClick; // the pick may refill the list and delete this label
        callback (itemID);
    }
}

void ZelCustomComboBox::ClickableLabel::paint (juce::Graphics& g)
{
    // A separator item draws a 2-pixel line across its middle, stopping 5 pixels short of the
    // right edge, in a darkened text colour instead of its text.
    if (isSeparator)
    {
        const auto y = (float) (getHeight() / 2);
        g.setColour (findColour (juce::Label::textColourId).darker (0.4f));
        g.drawLine (0.0f, y, (float) getWidth() - 5.0f, y, 2.0f);
        return;
    }

    juce::Label::paint (g);
}

//==============================================================================
void ZelCustomComboBox::ListContainerComponent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ComboBox::backgroundColourId));

    // A markerY below 1 draws no dot; Show leaves a 20-pixel margin left of each row, so the
    // 11-pixel dot fits at x 6.
    if (markerY >= 1)
    {
        g.setColour (findColour (juce::ComboBox::textColourId));
        g.fillEllipse (6.0f, (float) markerY, 11.0f, 11.0f);
    }
}

//==============================================================================
void ZelCustomComboBox::ViewportWithOverlay::paintOverChildren (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    const auto outline = findColour (juce::ComboBox::outlineColourId);
    // An outline colour with ARGB 0 means no border.
    if (outline.getARGB() != 0)
    {
        g.setColour (outline);
        g.drawRect (0.0f, 0.0f, w, h, 1.0f);
    }

    // Arrows would flicker on a list that is still growing or shrinking.
    if (juce::Desktop::getInstance().getAnimator().isAnimating())
        return;

    g.setColour (findColour (juce::ComboBox::textColourId).withAlpha ((juce::uint8) 0x80));

    const auto top = getViewPositionY();
    const auto contentHeight = getViewedComponent() != nullptr ? getViewedComponent()->getHeight() : 0;

    // The lower arrow shows while content remains below the view: 10 rows of 20 in a 100-pixel
    // view show it until top reaches 100.
    if (top < contentHeight - getHeight())
        g.drawArrow ({ w - 10.0f, h - 30.0f, w - 10.0f, h - 4.0f }, 2.0f, 10.0f, 10.0f);

    if (top > 0)
        g.drawArrow ({ w - 10.0f, 30.0f, w - 10.0f, 4.0f }, 2.0f, 10.0f, 10.0f);
}

//==============================================================================
ZelCustomComboBox::ZelCustomComboBox (int animationTimeMs, bool shouldDrawArrow, bool isMenuMode)
    : animationTime (animationTimeMs), drawArrow (shouldDrawArrow), menuMode (isMenuMode)
{
    // Dragging anywhere in the list scrolls it; scroll bars stay hidden but vertical scrolling is
    // still allowed.
    listView.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    listView.setScrollBarsShown (false, false, true, false);
    // Registered so that focus moving elsewhere can close the list; removed again in the
    // destructor.
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

ZelCustomComboBox::~ZelCustomComboBox()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    // The running slide is cancelled and the list viewport is taken out of the parent it was added
    // to before this box's members are destroyed.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&listView, false);
    stopListeningToParent();

    if (auto* parent = listView.getParentComponent())
        parent->removeChildComponent (&listView);

    listView.setViewedComponent (nullptr, false);
    items.clear();
}

// Items keep the order they are added in. A text of exactly "-" makes a separator that never
// picks, and a disabled item gets no click callback. A colour with ARGB 0 takes the box's text
// colour as it is at this call, so colours must be set before the items are added.
void ZelCustomComboBox::addItem (const juce::String& text, int itemID, bool enabled, juce::Colour colour)
{
    auto* item = new ClickableLabel (text);
    item->itemID = itemID;
    item->itemEnabled = enabled;
    item->setEnabled (enabled);

    if (text == "-")
        item->isSeparator = true;
    else if (enabled)
        item->onClick = [this] (int id) { selectItem (id); };

    item->setColour (juce::Label::textColourId,
                     colour.getARGB() == 0 ? findColour (juce::ComboBox::textColourId) : colour);
    items.add (item);
}

// Every item whose ID matches is flagged, and shownText becomes the last match's text; an ID that
// matches nothing clears every flag but leaves shownText as it was.
void ZelCustomComboBox::markSelected (int itemID)
{
    selectedId = itemID;

    for (auto* item : items)
    {
        item->isSelected = item->itemID == itemID;
        if (item->isSelected)
            shownText = item->getText();
    }
}

// The notification argument is ignored; onChange is not called here.
void ZelCustomComboBox::setSelectedId (int itemID, juce::NotificationType)
{
    markSelected (itemID);
    repaint();
}

// Show later gives each item a font sized from the row height, replacing the one set here; paint
// uses the stored font only for the closed face.
void ZelCustomComboBox::setFont (const juce::Font& newFont)
{
    font = newFont;

    for (auto* item : items)
        item->setFont (newFont);

    repaint();
}

// onChange runs last, after the list has started closing, so the owner already sees the new
// selectedId.
void ZelCustomComboBox::selectItem (int itemID)
{
    markSelected (itemID);
    repaint();
    Hide();
    repaint();

    if (onChange != nullptr)
    {
        auto callback = onChange; // the owner may replace onChange while it runs
        callback();
    }
}

//==============================================================================
void ZelCustomComboBox::Show()
{
    // Without a parent there is nowhere to put the list, so nothing opens.
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    // Rows default to the box's own size; a 24-pixel box gives 24-pixel rows with a 14-pixel font
    // (H - 10), and rows under 11 pixels get a 0.1 font.
    const int H = itemHeight > 0 ? itemHeight : getHeight();
    const int W = itemWidth > 0 ? itemWidth : getWidth();
    const int n = items.size();
    const float F = H >= 11 ? (float) juce::jmin (H - 10, 10000) : 0.1f;

    int selectedIndex = -1;
    for (int i = 0; i < n; ++i)
    {
        auto* item = items.getUnchecked (i);
        listContainer.addAndMakeVisible (item);
        item->setBounds (20, i * H, W - 20, H);
        item->setFont (juce::Font (F));

        if (selectedIndex < 0 && item->isSelected)
            selectedIndex = i;
    }

    // The dot is centred on the selected row: H 24 and selectedIndex 2 give 3*24 - 5 - 12 = 55; a
    // selectedId that matches no item gives index -1 and a negative markerY, so no dot.
    if (! menuMode && selectedId > 0)
        listContainer.markerY = (selectedIndex + 1) * H - 5 - H / 2;

    listContainer.setSize (W, n * H);

    const int x = getX();
    const int y = getY();
    const int P = parent->getHeight();
    const int L = n * H;
    const int B = y + H;

    int startTop = 0, finalTop = 0, finalHeight = 0;
    // Parent height 400, box at y 300 and rows of 20 give B 320, with 80 below against 300 above,
    // so a 10-row list (200) opens above, to finalTop 100 with height 200.
    if (P - B > y || L < P - B || forceOpenBelow)
    {
        openedAbove = false;
        startTop = B;
        finalTop = B;
        // Below the box, the list is clipped at the parent's bottom and the rest is reached by
        // scrolling.
        finalHeight = juce::jmin (B + L, P) - B;
    }
    else
    {
        openedAbove = true;
        startTop = y;
        finalTop = juce::jmax (0, y - L);
        finalHeight = y - finalTop;
    }

    // A list that would pass the parent's right edge is moved so that it ends at the box's left
    // edge.
    const int finalX = x + W > parent->getWidth() ? x - W : x;

    if (listView.getViewedComponent() != &listContainer)
        listView.setViewedComponent (&listContainer, false);

    // The viewport starts as a zero-height strip at the box and the animator grows it to its final
    // rectangle; the view starts with the selected row at the top.
    listView.setBounds (x, startTop, getWidth(), 0);
    listView.setViewPosition (0, juce::jmax (0, selectedIndex * H));
    parent->addAndMakeVisible (listView);

    juce::Desktop::getInstance().getAnimator().animateComponent (
        &listView, { finalX, finalTop, W, finalHeight }, 1.0f, animationTime, false, 0.0, 0.0);

    // Each Show or Hide bumps the generation, so the delayed step of an earlier close finds a
    // newer value and does nothing after a quick reopen.
    const int generation = ++animationGeneration;
    juce::Component::SafePointer<ZelCustomComboBox> safeThis (this);

    juce::Timer::callAfterDelay (animationTime, [safeThis, generation]
    {
        auto* box = safeThis.getComponent();
        if (box == nullptr || box->animationGeneration != generation)
            return;

        auto* p = box->getParentComponent();
        if (p == nullptr)
            return;

        // Listening to the parent and all its children lets a click outside the list close it; the
        // listener is moved only when the parent has changed.
        if (box->listenedParent.getComponent() != p)
        {
            box->stopListeningToParent();
            p->addMouseListener (box, true);
            box->listenedParent = p;
        }

        // isOpen becomes true only when the slide ends; until then a click on the box runs Show
        // again.
        box->isOpen = true;
    });
}

void ZelCustomComboBox::Hide()
{
    if (! isShowing())
        return;

    // The list shrinks back into the edge of the box it opened from.
    const int edge = openedAbove ? getY() : getBottom();
    juce::Desktop::getInstance().getAnimator().animateComponent (
        &listView, { getX(), edge, getWidth(), 0 }, 1.0f, animationTime, false, 0.0, 0.0);

    const int generation = ++animationGeneration;
    juce::Component::SafePointer<ZelCustomComboBox> safeThis (this);

    juce::Timer::callAfterDelay (animationTime, [safeThis, generation]
    {
        auto* box = safeThis.getComponent();
        // The removal also needs the box to still be on screen; otherwise the list stays where it
        // is.
        if (box == nullptr || box->animationGeneration != generation || ! box->isShowing())
            return;

        if (auto* parent = box->listView.getParentComponent())
            parent->removeChildComponent (&box->listView);

        box->stopListeningToParent();
        box->isOpen = false;
    });
}

void ZelCustomComboBox::stopListeningToParent()
{
    if (auto* parent = listenedParent.getComponent())
        parent->removeMouseListener (this);

    listenedParent = nullptr;
}

// Tells releases and focus on the viewport, its container or any item apart from those elsewhere.
bool ZelCustomComboBox::isPartOfList (const juce::Component* c) const
{
    if (c == &listView || c == &listContainer)
        return true;

    for (auto* item : items)
        if (c == item)
            return true;

    return false;
}

//==============================================================================
void ZelCustomComboBox::mouseUp (const juce::MouseEvent& e)
{
    // This also receives every mouse-up on the parent page while the list is open.
    if (! isOpen && e.eventComponent == this)
    {
        Show();
        return;
    }

    if (isPartOfList (e.eventComponent))
        return;

    // Any other release closes the list, a second click on the box while it is open included.
    Hide();
}

void ZelCustomComboBox::paint (juce::Graphics& g)
{
    // In menu mode the box draws nothing itself; only the opened list is seen.
    if (menuMode)
        return;

    const int w = getWidth();
    const int h = getHeight();

    g.fillAll (findColour (juce::Label::backgroundColourId));

    g.setColour (findColour (juce::ComboBox::outlineColourId));
    g.drawRect (0, 0, w, h, 1);

    g.setColour (findColour (juce::ComboBox::textColourId));

    if (drawArrow)
    {
        juce::Path chevron;
        chevron.startNewSubPath ((float) (w - 27), (float) (h / 2 - 2));
        chevron.lineTo ((float) (w - 20), (float) (h / 2 + 3));
        chevron.lineTo ((float) (w - 13), (float) (h / 2 - 2));
        g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered,
                                                     juce::PathStrokeType::butt));
    }

    // The text is three quarters of the box height less 8, at least 8 before scaling: a 24-pixel
    // box gives 12.
    font.setHeight ((float) juce::jmax (h - 8, 8) * 0.75f);
    g.setFont (font);
    g.drawFittedText (shownText, 2, 2, w - 4, h - 4, juce::Justification::centredLeft, 1, 0.0f);
}

// The list is a child of the parent, not of the box, so the box's colours are copied onto its
// parts here.
void ZelCustomComboBox::colourChanged()
{
    listContainer.setColour (juce::ComboBox::backgroundColourId, findColour (juce::ComboBox::backgroundColourId));
    listContainer.setColour (juce::ComboBox::textColourId, findColour (juce::ComboBox::textColourId));
    listView.setColour (juce::ComboBox::textColourId, findColour (juce::ComboBox::textColourId));
    listView.setColour (juce::ComboBox::outlineColourId, findColour (juce::ComboBox::outlineColourId));
}

// Every key is reported as handled, whether or not it closed the list.
bool ZelCustomComboBox::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto modifiers = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                         | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;

    if (isOpen && key.getKeyCode() == juce::KeyPress::escapeKey
        && ! key.getModifiers().testFlags (modifiers))
        Hide();

    return true;
}

void ZelCustomComboBox::globalFocusChanged (juce::Component* focusedComponent)
{
    // A null focus (focus lost) also closes the list; focus changes while any desktop animation
    // runs are ignored.
    if (isShowing() && isOpen && focusedComponent != this && ! isPartOfList (focusedComponent)
        && ! juce::Desktop::getInstance().getAnimator().isAnimating())
        Hide();
}
