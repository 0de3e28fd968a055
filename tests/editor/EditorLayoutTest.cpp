// Where the skin and the pad board go when the editor's size changes, and what shows around them.
#include "EditorFixture.h"

namespace
{
    juce::Rectangle<int> shownBounds (juce::Component& c) { return c.getBoundsInParent(); }
}

TEST_F (EditorTest, TheNormalLayoutScalesTheSkinUniformlyAndCentresIt)
{
    auto& e = openEditor();

    struct Case { int width, height; float scale; juce::Rectangle<int> skin; };
    const Case cases[] = {
        { 1024, 512, 1.0f, { 0, 0, 1024, 512 } },
        { 2048, 1024, 2.0f, { 0, 0, 2048, 1024 } },
        { 1024, 1024, 1.0f, { 0, 256, 1024, 512 } },   // black bands above and below
        { 2048, 512, 1.0f, { 512, 0, 1024, 512 } },    // ... or left and right
        { 512, 512, 0.5f, { 0, 128, 512, 256 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        e.setSize (c.width, c.height);
        EXPECT_EQ (e.pluginUI->getTransform(), juce::AffineTransform::scale (c.scale));
        EXPECT_EQ (e.pluginUI->getWidth(), 1024);   // the skin keeps its own coordinates
        EXPECT_EQ (shownBounds (*e.pluginUI), c.skin);
    }

    // What the skin leaves free shows the editor's black background.
    e.setSize (1024, 1024);
    const auto picture = guitest::snapshot (e);
    EXPECT_EQ (guitest::countPixelsDifferentFrom (picture, juce::Colours::black, { 0, 0, 1024, 256 }, 0), 0);
    EXPECT_EQ (guitest::countPixelsDifferentFrom (picture, juce::Colours::black, { 0, 768, 1024, 256 }, 0), 0);
    EXPECT_GT (guitest::countPixelsDifferentFrom (picture, juce::Colours::black, { 0, 256, 1024, 512 }), 1000);

    // A collapsed editor keeps the last layout instead of dividing by nothing.
    e.setSize (0, 0);
    EXPECT_EQ (e.pluginUI->getTransform(), juce::AffineTransform::scale (1.0f));
}

TEST_F (EditorTest, ThePadLayoutScalesTheSkinByWidthAtTheTopWithTheBoardBelow)
{
    auto& e = openEditor ({ { "AlwaysShowPads", "1" } });
    ASSERT_EQ (e.getHeight(), 768);

    struct Case { int width, height; juce::Rectangle<int> skin, board; };
    const Case cases[] = {
        { 1024, 768, { 0, 0, 1024, 512 }, { 0, 512, 1024, 256 } },
        { 512, 384, { 0, 0, 512, 256 }, { 0, 256, 512, 128 } },
        { 1024, 600, { 0, 0, 1024, 512 }, { 0, 512, 1024, 88 } },   // what is left below
        { 1024, 400, { 0, 0, 1024, 512 }, { 0, 512, 1024, 0 } },    // nothing left
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        e.setSize (c.width, c.height);
        EXPECT_EQ (shownBounds (*e.pluginUI), c.skin);
        if (e.padBoard != nullptr)
            EXPECT_EQ (e.padBoard->getBounds(), c.board);
    }

    if (e.padBoard == nullptr)
        GTEST_SKIP() << "the pad board is not built yet; the skin's places were checked";

    // Back in the normal layout the board keeps its place below the skin, with no height.
    e.alwaysShowPads = false;
    e.editorHeight = 512;
    e.setSize (1024, 512);
    EXPECT_EQ (e.padBoard->getBounds(), juce::Rectangle<int> (0, 512, 1024, 0));
}
