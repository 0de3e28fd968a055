// The logo on the main page and the about screen that it opens.
#include "EditorFixture.h"

#include "CZelLogo.h"
#include "ZelAnimatedAboutScreen.h"

#include <regex>

namespace
{
    // Prepares the processor as a device would and renders a block that starts with a loud kick,
    // so the output meter the logo follows is well above silence.
    void RenderALoudBlock (TamberAudioProcessor& processor, int blocks = 1)
    {
        processor.disableNonMainBuses();
        processor.setRateAndBufferSizeDetails (44100.0, 512);
        processor.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0);
        for (int i = 0; i < blocks; ++i)
        {
            processor.processBlock (buffer, midi);
            midi.clear();
        }
    }
}

TEST_F (EditorTest, TheLogoSitsTopRightOnTheFirstPageAndGlowsWithTheOutput)
{
    auto& e = openEditor();
    ASSERT_NE (e.logo, nullptr);
    EXPECT_EQ (e.logo->getBounds(), juce::Rectangle<int> (862, 15, 150, 50));
    EXPECT_EQ (e.logo->getParentComponent(), e.pluginUI->tabs->getTabContentComponent (0));
    EXPECT_TRUE (e.logo->isVisible());
    EXPECT_EQ (e.logo->glowColour, juce::Colour (0x40ffffff));

    // Silence: dim grey, no turning.
    e.runTimerTickForTesting();
    EXPECT_EQ (e.logo->glowColour, juce::Colour (0xff595959));
    EXPECT_EQ (e.logo->rotationStep, 0.0f);

    // A loud block: the colour and the turn follow the meter.
    RenderALoudBlock (*processor, 4);
    const float level = processor->GetMeterLevel();
    ASSERT_GT (level, 0.1f);
    e.runTimerTickForTesting();
    EXPECT_FLOAT_EQ (e.logo->rotationStep, level * 0.05f);
    const auto expected = juce::Colour::fromFloatRGBA (juce::jlimit (0.35f, 1.0f, level), 0.35f,
                                                       juce::jlimit (0.35f, 0.5f, std::sin (2.0f * level)), 1.0f);
    EXPECT_EQ (e.logo->glowColour, expected);
    EXPECT_EQ (e.logo->glowColour.getGreen(), 0x59);
    EXPECT_GT (e.logo->glowColour.getRed(), 0x59);
}

TEST_F (EditorTest, ALogoClickOpensTheAboutScreenOverTheSkin)
{
    auto& e = openEditor();
    guitest::ScopedOnDesktop onDesktop (e);
    EXPECT_EQ (e.aboutScreen, nullptr);

    guitest::peerClick (e, e.getLocalPoint (e.logo.get(), guitest::centreOf (*e.logo)));
    ASSERT_NE (e.aboutScreen, nullptr);
    auto& screen = *e.aboutScreen;
    EXPECT_EQ (screen.getParentComponent(), e.pluginUI.get());
    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (0, 0, 1024, 512));
    EXPECT_EQ (screen.sprites.size(), 24);
    EXPECT_TRUE (screen.isVisible());
    EXPECT_EQ (e.pluginUI->getChildren().getLast(), &screen);   // on top of everything

    const std::regex text ("^\nZel Tamber\n\n[^\n]+\\.example[^\n]*\n\nVersion: 1\\.1\\.0 - build date: [1-9][0-9]? [A-Z][a-z]{2} [0-9]{4}$");
    EXPECT_TRUE (std::regex_match (screen.aboutText.toStdString(), text)) << screen.aboutText;

    EXPECT_TRUE (guitest::pumpUntil ([&] { return screen.getAlpha() == 1.0f; }));
}

TEST_F (EditorTest, OpeningTheAboutScreenAgainReplacesIt)
{
    auto& e = openEditor();
    e.ShowAboutScreen();
    juce::Component::SafePointer<ZelAnimatedAboutScreen> first (e.aboutScreen.get());
    const auto firstSprites = e.aboutScreen->sprites;
    e.aboutScreen->tick = 500;

    e.ShowAboutScreen();
    EXPECT_EQ (first, nullptr);
    ASSERT_NE (e.aboutScreen, nullptr);
    EXPECT_EQ (e.aboutScreen->tick, 0);
    EXPECT_NE (e.aboutScreen->sprites[0].x, firstSprites[0].x);
    int screens = 0;
    for (auto* child : e.pluginUI->getChildren())
        screens += dynamic_cast<ZelAnimatedAboutScreen*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (screens, 1);
}

TEST_F (EditorTest, TheAboutClockStopsAt1000AndRunsOnWhileTheScreenIsHidden)
{
    auto& e = openEditor();
    e.runTimerTickForTesting();   // without a screen: nothing to advance
    e.ShowAboutScreen();
    auto& screen = *e.aboutScreen;

    for (int i = 0; i < 99; ++i)
        e.runTimerTickForTesting();
    EXPECT_EQ (screen.tick, 99);
    EXPECT_NEAR (screen.phase, 0.99f, 0.001f);
    for (int i = 0; i < 3; ++i)
        e.runTimerTickForTesting();
    EXPECT_LT (screen.phase, 0.03f);   // wrapped past 1
    EXPECT_GE (screen.phase, 0.0f);

    // A click hides it at once; the clock goes on to 1000 and stops there.
    guitest::pressMouse (screen, { 500.0f, 300.0f });
    EXPECT_FALSE (screen.isVisible());
    for (int i = 0; i < 950; ++i)
        e.runTimerTickForTesting();
    EXPECT_EQ (screen.tick, 1000);
    EXPECT_GE (screen.phase, 0.0f);
    EXPECT_LT (screen.phase, 1.0f);
}

TEST_F (EditorTest, AHiddenAboutScreenIsNotRepaintedButAShownOneMoves)
{
    auto& e = openEditor();
    guitest::ScopedOnDesktop onDesktop (e);
    e.ShowAboutScreen();
    auto& screen = *e.aboutScreen;
    auto& sprite = screen.sprites.getReference (0);
    sprite.vx = 2.0f;

    const float before = sprite.x;
    // The editor's own timer ticks and repaints.
    EXPECT_TRUE (guitest::pumpUntil ([&] { return sprite.x != before; }, 10000));

    guitest::pressMouse (screen, { 5.0f, 5.0f });
    guitest::pumpMessages (400);   // the fade-out's proxy is gone
    const float hidden = sprite.x;
    const int tick = screen.tick;
    // Several ticks, so that a repaint one of them asked for would have been painted by the last.
    EXPECT_TRUE (guitest::pumpUntil ([&] { return screen.tick >= tick + 5; }, 10000));
    EXPECT_EQ (sprite.x, hidden);
}

// An idle editor must cost next to nothing: at silence the logo is left alone, while a turning
// cog is drawn again on every tick. A probe over the logo counts the logo's repaints.
TEST_F (EditorTest, ASilentLogoIsNotRedrawnButATurningOneIs)
{
    struct PaintProbe : juce::Component
    {
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };

    auto& e = openEditor();
    guitest::ScopedOnDesktop onDesktop (e);
    PaintProbe probe;
    probe.setInterceptsMouseClicks (false, false);
    probe.setBounds (e.logo->getLocalBounds());
    e.logo->addAndMakeVisible (probe);

    // The window's first paints come when the machine gets to them: settled once 300 ms have
    // passed without one.
    int quietMs = 0;
    for (int waitedMs = 0; quietMs < 300 && waitedMs < 10000; waitedMs += 100)
    {
        const int paintsBefore = probe.paints;
        guitest::pumpMessages (100);
        quietMs = probe.paints == paintsBefore ? quietMs + 100 : 0;
    }
    ASSERT_GE (quietMs, 300) << "the logo never stopped being painted";
    probe.paints = 0;
    guitest::pumpMessages (500);   // about fifteen ticks of the editor's timer
    EXPECT_EQ (probe.paints, 0);

    RenderALoudBlock (*processor);
    ASSERT_GT (processor->GetMeterLevel(), 0.0f);

    EXPECT_TRUE (guitest::pumpUntil ([&] { return probe.paints > 3; }, 10000)) << probe.paints;
    e.logo->removeChildComponent (&probe);
}
