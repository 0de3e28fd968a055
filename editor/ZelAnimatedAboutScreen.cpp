/*
 * Draws the animated about screen. resized scatters the hexagon sprites with random positions,
 * speeds, spins and hues. Each paint moves every sprite one step, rotates it and shifts its hue by
 * phase. While tick is below textBoxTicks, paint also draws the about text in a rounded box. A
 * click starts the fade-out; the static helpers build the about text and the build date.
 */
#include "ZelAnimatedAboutScreen.h"

#include "CHexagonPad.h"

ZelAnimatedAboutScreen::ZelAnimatedAboutScreen()
{
    // paint fills every pixel with the background, so JUCE need not paint what lies behind.
    setOpaque (true);
}

// Every resize throws the sprites away and makes new ones inside the new bounds, so the animation
// starts over.
void ZelAnimatedAboutScreen::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    sprites.clearQuick();

    for (int i = 0; i < numSprites; ++i)
    {
        // A fresh seed from the clocks for every sprite, so each opening looks different.
        juce::Random random;
        random.setSeedRandomly();

        HexagonSprite sprite;
        sprite.outline = CHexagonPad::makeUnitHexagon();
        sprite.outline.setUsingNonZeroWinding (true);
        // The box's top-left corner lies in 0..w-80, so every sprite starts fully inside.
        sprite.x = (w - spriteSize) * random.nextFloat();
        sprite.y = (h - spriteSize) * random.nextFloat();
        // Speeds lie in -5..5 pixels per paint, and spin in 0..0.1 radians per paint.
        sprite.vx = random.nextFloat() * 10.0f - 5.0f;
        sprite.vy = random.nextFloat() * 10.0f - 5.0f;
        sprite.spin = random.nextFloat() * 0.1f;
        sprite.colour = juce::Colour::fromHSV (random.nextFloat(), 0.5f, 0.5f, 1.0f).withAlpha ((juce::uint8) 0xb2);
        sprites.add (sprite);
    }
}

void ZelAnimatedAboutScreen::moveSprite (HexagonSprite& sprite, float width, float height)
{
    // No clamping: a sprite passes an edge by less than one step and comes back the next.
    sprite.x += sprite.vx;
    // Reversing the spin as well makes the hexagon turn the other way after each bounce.
    if (sprite.x < 0.0f || sprite.x > width - spriteSize)
    {
        sprite.vx = -sprite.vx;
        sprite.spin = -sprite.spin;
    }
    sprite.y += sprite.vy;
    if (sprite.y < 0.0f || sprite.y > height - spriteSize)
    {
        sprite.vy = -sprite.vy;
        sprite.spin = -sprite.spin;
    }
}

void ZelAnimatedAboutScreen::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (backgroundColour));

    for (auto& sprite : sprites)
    {
        // The animation advances once per paint, so its speed follows the repaint rate.
        moveSprite (sprite, (float) w, (float) h);

        const juce::Rectangle<float> box (sprite.x, sprite.y, spriteSize, spriteSize);
        auto& outline = sprite.outline;
        // The path keeps every earlier rotation, and its bounds change as it turns. Each paint
        // therefore first fits it back into its 80 x 80 box and then turns it further about its
        // centre. A path with empty bounds is not fitted.
        const auto current = outline.getBounds();
        if (current.getWidth() > 0.0f && current.getHeight() > 0.0f)
            outline.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                        .getTransformToFit (current, box));
        const auto centre = outline.getBounds().getCentre();
        outline.applyTransform (juce::AffineTransform::rotation (sprite.spin, centre.x, centre.y));

        // While phase stays in 0..1 the sum stays below 2, so one subtraction brings it back into
        // 0..1.
        float hue = sprite.colour.getHue() + phase;
        if (hue >= 1.0f)
            hue -= 1.0f;
        g.setColour (sprite.colour.withHue (hue));
        g.fillPath (outline);
    }

    if (tick < textBoxTicks)
    {
        // A 400 x 200 box centred on the screen: at 800 x 600 its corner is at (200, 200).
        const juce::Rectangle<float> box ((float) (w / 2 - 200), (float) (h / 2 - 100), 400.0f, 200.0f);
        g.setColour (juce::Colour (textBoxColour));
        g.fillRoundedRectangle (box, 10.0f);
        g.setColour (juce::Colour (textColour));
        g.setFont (20.0f);
        // One line is allowed for each line of the text, so drawFittedText need not join lines.
        g.drawFittedText (aboutText, box.toNearestInt(), juce::Justification::centred,
                          juce::StringArray::fromLines (aboutText).size());
    }
}

void ZelAnimatedAboutScreen::mouseDown (const juce::MouseEvent&)
{
    juce::Desktop::getInstance().getAnimator().fadeOut (this, fadeMilliseconds);
}

juce::String ZelAnimatedAboutScreen::makeAboutText (const juce::String& webAddress, const juce::String& version,
                                                    const juce::String& date)
{
    // The leading newline and the blank lines spread the text over the box's height.
    return "\nZel Tamber\n\n" + webAddress + "\n\nVersion: " + version + " - build date: " + date;
}

juce::String ZelAnimatedAboutScreen::formatCompilerDate (const char* compilerDate)
{
    // The compiler writes "Mmm dd yyyy" with the day padded by a blank.
    const juce::String text (compilerDate);
    // The blank that pads a one-digit day yields an empty token, which removeEmptyStrings drops.
    auto parts = juce::StringArray::fromTokens (text, " ", {});
    parts.removeEmptyStrings();
    if (parts.size() != 3 || parts[0].length() != 3 || parts[1].isEmpty() || ! parts[1].containsOnly ("0123456789")
        || parts[2].length() != 4 || ! parts[2].containsOnly ("0123456789"))
        return text;
    // getIntValue drops a leading zero, so a day of "04" becomes "4".
    return juce::String (parts[1].getIntValue()) + " " + parts[0] + " " + parts[2];
}

juce::String ZelAnimatedAboutScreen::buildDate()
{
    return formatCompilerDate (__DATE__);
}
