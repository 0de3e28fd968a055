#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The about screen: 24 translucent hexagons that drift, bounce off the edges, turn and cycle
// their hue over a dark background, with a text box naming the product during the first
// ticks. The editor's timer advances `tick` and `phase` and repaints it; every paint moves
// the hexagons one step. A click fades it out; it then stays hidden until replaced.
class ZelAnimatedAboutScreen : public juce::Component
{
public:
    static constexpr int numSprites = 24;
    static constexpr float spriteSize = 80.0f;
    static constexpr int textBoxTicks = 750; // the text box shows while tick is below this
    static constexpr int lastTick = 1000;    // the editor's timer stops counting here
    static constexpr int fadeMilliseconds = 250;
    static constexpr juce::uint32 backgroundColour = 0xff242428;
    static constexpr juce::uint32 textBoxColour = 0xe0606666;
    static constexpr juce::uint32 textColour = 0xfff0f0fa;

    struct HexagonSprite
    {
        juce::Path outline;
        float x = 0.0f, y = 0.0f;   // top-left corner of the sprite's 80 x 80 box
        float vx = 0.0f, vy = 0.0f; // pixels per paint
        float spin = 0.0f;          // radians per paint
        juce::Colour colour;
    };

    ZelAnimatedAboutScreen();

    juce::String aboutText;
    int tick = 0;
    float phase = 0.0f;
    juce::Array<HexagonSprite> sprites;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The text of the box for a maker's web address, a version and a build date.
    static juce::String makeAboutText (const juce::String& webAddress, const juce::String& version,
                                       const juce::String& buildDate);
    // A compiler date ("Aug  4 2023", as __DATE__ gives it) as "4 Aug 2023"; the text as it
    // stands when it is not in that form.
    static juce::String formatCompilerDate (const char* compilerDate);
    // The date this program was compiled, as formatCompilerDate gives it.
    static juce::String buildDate();

private:
    // One step of a sprite's drift: it reverses (velocity and spin) when it passed an edge.
    static void moveSprite (HexagonSprite& sprite, float width, float height);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelAnimatedAboutScreen)
};
