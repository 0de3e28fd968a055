/*
 * Builds the artwork's text as outlines in two ways. HeadingFont reads a typeface from a font
 * file's bytes once, in its constructor, and then outlines and measures strings in it, spreading
 * the glyphs by a fixed tracking step. The wordmark is built from hand-drawn centre lines for each
 * letter in a box of height 1. Each letter is stroked into a filled outline and placed after the
 * previous one.
 */
#include "Lettering.h"

#include <stdexcept>

namespace TamberArt
{
    HeadingFont::HeadingFont (const juce::File& fontFile)
    {
        juce::MemoryBlock data;
        // Both an unreadable file and an empty one throw before any typeface is made.
        if (! fontFile.loadFileAsData (data) || data.getSize() == 0)
            throw std::runtime_error ("cannot read the font " + fontFile.getFullPathName().toStdString()
                                      + " (Debian: fonts-dejavu-core)");
        typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        if (typeface == nullptr)
            throw std::runtime_error ("not a font: " + fontFile.getFullPathName().toStdString());
    }

    juce::Path HeadingFont::outline (const juce::String& text, float height, float tracking, float x, float baseline) const
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (juce::Font (typeface).withHeight (height), text, x, baseline);
        // Glyph i moves right by tracking times i, so n glyphs gain n - 1 gaps. With a tracking of
        // 1.8, the sixth glyph shifts by 9 px. advance counts the gaps the same way.
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            glyphs.getGlyph (i).moveBy (tracking * (float) i, 0.0f);

        juce::Path path;
        glyphs.createPath (path);
        return path;
    }

    float HeadingFont::advance (const juce::String& text, float height, float tracking) const
    {
        const juce::Font font (juce::Font (typeface).withHeight (height));
        // jmax keeps an empty string from subtracting one tracking step. For example, "SOUND" at a
        // tracking of 1.8 gains 4 gaps, or 7.2 px.
        return font.getStringWidthFloat (text) + tracking * (float) juce::jmax (0, text.length() - 1);
    }

    float HeadingFont::capHeight (float height) const
    {
        // Measures the real outline of "H", so the result depends only on the font and the height,
        // not on the position.
        return outline ("H", height, 0.0f, 0.0f, 0.0f).getBounds().getHeight();
    }

    namespace
    {
        // Each letter is a set of centre lines in a box of its own width and height 1.
        struct Letter
        {
            float width;
            juce::Path strokes;
        };

        // A bowl: from (x0, top) right to where the curve starts, round to (x0, bottom).
        void addBowl (juce::Path& p, float x0, float top, float bottom, float reach)
        {
            // r is half the bowl's height, and 0.5523 is the usual cubic Bézier factor for a
            // quarter circle. For B's upper bowl (top 0, bottom 0.48, reach 0.6), r is 0.24: the
            // straight part ends at x 0.36 and the curve reaches x 0.6 at y 0.24.
            const float r = (bottom - top) * 0.5f;
            p.startNewSubPath (x0, top);
            p.lineTo (reach - r, top);
            p.cubicTo (reach - r + r * 0.5523f, top, reach, top + r - r * 0.5523f, reach, top + r);
            p.cubicTo (reach, top + r + r * 0.5523f, reach - r + r * 0.5523f, bottom, reach - r, bottom);
            p.lineTo (x0, bottom);
        }

        Letter letterT()
        {
            Letter l { 0.74f, {} };
            l.strokes.startNewSubPath (0.0f, 0.0f);
            l.strokes.lineTo (0.74f, 0.0f);
            l.strokes.startNewSubPath (0.37f, 0.0f);
            l.strokes.lineTo (0.37f, 1.0f);
            return l;
        }

        Letter letterA()
        {
            Letter l { 0.84f, {} };
            l.strokes.startNewSubPath (0.0f, 1.0f);
            l.strokes.lineTo (0.42f, 0.0f);
            l.strokes.lineTo (0.84f, 1.0f);
            // The left leg passes x 0.42 × 0.36 = 0.1512 at y 0.64, and the right leg passes 0.84
            // - 0.1512 = 0.6888. The crossbar ends exactly on both legs.
            l.strokes.startNewSubPath (0.42f * 0.36f + 0.0f, 0.64f);
            l.strokes.lineTo (0.84f - 0.42f * 0.36f, 0.64f);
            return l;
        }

        Letter letterM()
        {
            Letter l { 0.9f, {} };
            l.strokes.startNewSubPath (0.0f, 1.0f);
            l.strokes.lineTo (0.0f, 0.0f);
            l.strokes.lineTo (0.45f, 0.7f);
            l.strokes.lineTo (0.9f, 0.0f);
            l.strokes.lineTo (0.9f, 1.0f);
            return l;
        }

        Letter letterB()
        {
            Letter l { 0.66f, {} };
            l.strokes.startNewSubPath (0.0f, 0.0f);
            l.strokes.lineTo (0.0f, 1.0f);
            addBowl (l.strokes, 0.0f, 0.0f, 0.48f, 0.6f);
            // The lower bowl reaches 0.66, the letter's full width, while the upper bowl stops at
            // 0.6.
            addBowl (l.strokes, 0.0f, 0.48f, 1.0f, 0.66f);
            return l;
        }

        Letter letterE()
        {
            Letter l { 0.6f, {} };
            l.strokes.startNewSubPath (0.6f, 0.0f);
            l.strokes.lineTo (0.0f, 0.0f);
            l.strokes.lineTo (0.0f, 1.0f);
            l.strokes.lineTo (0.6f, 1.0f);
            l.strokes.startNewSubPath (0.0f, 0.49f);
            l.strokes.lineTo (0.5f, 0.49f);
            return l;
        }

        Letter letterR()
        {
            Letter l { 0.66f, {} };
            l.strokes.startNewSubPath (0.0f, 1.0f);
            l.strokes.lineTo (0.0f, 0.0f);
            addBowl (l.strokes, 0.0f, 0.0f, 0.54f, 0.64f);
            // The leg leaves the bowl's bottom line at x 0.3 and runs to the box's lower right
            // corner.
            l.strokes.startNewSubPath (0.3f, 0.54f);
            l.strokes.lineTo (0.66f, 1.0f);
            return l;
        }
    }

    juce::Path wordmarkOutline (float strokeWidth, float letterGap, float& widthOut)
    {
        const Letter letters[] = { letterT(), letterA(), letterM(), letterB(), letterE(), letterR() };
        const juce::PathStrokeType stroke (strokeWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

        juce::Path result;
        float x = 0.0f;
        for (const auto& letter : letters)
        {
            juce::Path outline;
            stroke.createStrokedPath (outline, letter.strokes);
            // Each letter is offset by the running x, which grows by the letter's width plus the
            // gap. The letter widths sum to 4.4, so with a gap of 0.34 the width is 4.4 + 5 × 0.34
            // = 6.1 once the trailing gap is removed.
            result.addPath (outline, juce::AffineTransform::translation (x, 0.0f));
            x += letter.width + letterGap;
        }
        widthOut = x - letterGap;
        // Non-zero winding fills overlapping stroke pieces as one shape instead of letting them
        // cancel out.
        result.setUsingNonZeroWinding (true);
        return result;
    }
}
