/*
 * Builds a one-off drop shadow beside a target widget. The constructor sizes and parents itself
 * from the target's current bounds and shifts the target's shape into its own coordinates. paint
 * then draws the stored DropShadow along that shape while the target still exists and is visible.
 */
#include "ZelDropShadower.h"

ZelDropShadower::ZelDropShadower (juce::Component& targetComponent, juce::Colour colour, int radius,
                                  juce::Point<int> offset, juce::Path targetShape)
    : target (&targetComponent), shadow (colour, radius, offset)
{
    const auto targetBounds = targetComponent.getBounds();
    setBounds (targetBounds.getX() + offset.x - radius,
               targetBounds.getY() + offset.y - radius,
               juce::jmax (0, targetBounds.getWidth() + 2 * radius),
               juce::jmax (0, targetBounds.getHeight() + 2 * radius));

    // A decoration: clicks on its margin belong to whatever lies beneath it.
    setInterceptsMouseClicks (false, false);

    setVisible (true);

    if (auto* parent = targetComponent.getParentComponent())
        parent->addChildComponent (this);

    // In the shadower's own coordinates the target sits at (radius - dx, radius - dy).
    const auto shiftX = (float) (radius - offset.x);
    const auto shiftY = (float) (radius - offset.y);

    if (! targetShape.isEmpty())
    {
        shape = std::move (targetShape);
        shape.applyTransform (juce::AffineTransform::translation (shiftX, shiftY));
    }
    else
    {
        shape.addRectangle (shiftX, shiftY, (float) targetBounds.getWidth(), (float) targetBounds.getHeight());
    }

    // Raises the target above the newly added shadow sibling without taking keyboard focus.
    targetComponent.toFront (false);
}

void ZelDropShadower::paint (juce::Graphics& g)
{
    if (target != nullptr && target->isVisible())
        shadow.drawForPath (g, shape);
}
