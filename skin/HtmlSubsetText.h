#pragma once

#include <juce_graphics/juce_graphics.h>

// The small text readers of the HTML subset that ZelHtmlTextEdit shows: entities, attribute
// values, numbers and colours. Each is total: any text gives a defined result.
namespace HtmlSubset
{
    // What an entity (the text between '&' and ';') inserts; empty for an unknown one.
    juce::String entityText (const juce::String& entity);

    // The value of an attribute in a tag text. name is searched exactly, with its "=" (for
    // example "size="). skipFirst starts the value one character after the "=" (the quote of a
    // quoted value). The value runs up to the next double quote after its first character,
    // double quotes removed; empty when the attribute or the closing quote is missing.
    juce::String attributeValue (const juce::String& tag, const char* name, bool skipFirst);

    // A decimal integer: leading blanks skipped, an optional sign, digits up to the first
    // non-digit; 0 without digits. Saturates instead of overflowing.
    int readInt (const juce::String& text);

    // A decimal number, leading blanks skipped, read as far as a number can continue; always
    // finite (0 when nothing is read, limited to +-1e6).
    float readFloat (const juce::String& text);

    // A colour written in hexadecimal ("#ff8000"): "#" and other non-hex characters skipped,
    // the last eight digits kept, then 0xFF000000 added modulo 2^32, so six digits are opaque.
    juce::Colour readColour (const juce::String& text);

    // Perceived brightness 0..1 of a colour: sqrt (0.241 r^2 + 0.691 g^2 + 0.068 b^2).
    float perceivedBrightness (juce::Colour);
}
