// The logo on the main page and the about screen over the whole skin.
#include "TamberAudioProcessorEditor.h"

#include "CZelLogo.h"
#include "PluginProcessor.h"
#include "ZelAnimatedAboutScreen.h"

#include <cmath>

// The maker's web site; the build may set it (the manual uses the same address).
#ifndef TAMBER_WEB_ADDRESS
 #define TAMBER_WEB_ADDRESS "https://www.corvane.example/tamber/"
#endif

void TamberAudioProcessorEditor::MakeLogo (juce::Component& firstPage)
{
    logo = std::make_unique<CZelLogo>();
    logo->setBounds (pluginUI->getWidth() - 162, 15, 150, 50);
    logo->glowColour = juce::Colour (0x40ffffff);   // until the first timer tick
    logo->repaint();
    // The logo lives as long as the editor, so `this` outlives the callback.
    logo->onClick = [this] (const juce::MouseEvent&) { ShowAboutScreen(); };
    firstPage.addAndMakeVisible (*logo);
}

void TamberAudioProcessorEditor::ShowAboutScreen()
{
    juce::Component* parent = pluginUI.get();
    if (audioProcessor.isMobileStandalone)
        parent = getTopLevelComponent();
    if (parent == nullptr)
        return;

    // The previous screen (faded out or not) leaves its parent as it is destroyed.
    aboutScreen = std::make_unique<ZelAnimatedAboutScreen>();
    aboutScreen->setBounds (0, 0, parent->getWidth(), parent->getHeight());
    parent->addChildComponent (*aboutScreen);
    aboutScreen->aboutText = ZelAnimatedAboutScreen::makeAboutText (TAMBER_WEB_ADDRESS, JucePlugin_VersionString,
                                                                    ZelAnimatedAboutScreen::buildDate());
    aboutScreen->toFront (true);
    juce::Desktop::getInstance().getAnimator().fadeIn (aboutScreen.get(), ZelAnimatedAboutScreen::fadeMilliseconds);

    // Its clock runs on the animation timer.
    ResumeAnimation();
}

void TamberAudioProcessorEditor::AdvanceAboutScreen()
{
    if (aboutScreen == nullptr)
        return;

    if (aboutScreen->tick < ZelAnimatedAboutScreen::lastTick)
        ++aboutScreen->tick;
    aboutScreen->phase += 0.01f;
    if (aboutScreen->phase >= 1.0f)
        aboutScreen->phase -= 1.0f;

    // Every paint moves the hexagons, so a hidden screen needs none; its clock runs on.
    if (aboutScreen->isVisible())
        aboutScreen->repaint();
}

void TamberAudioProcessorEditor::AnimateLogo (float level)
{
    if (logo == nullptr)
        return;

    const float red = juce::jlimit (0.35f, 1.0f, level);
    const float blue = juce::jlimit (0.35f, 0.5f, std::sin (2.0f * level));
    const auto glow = juce::Colour::fromFloatRGBA (red, 0.35f, blue, 1.0f);
    const float step = level * 0.05f;

    // At silence nothing about the logo changes from tick to tick: no repaint, so an idle
    // editor costs next to nothing. A turning cog moves every tick.
    const bool changed = step > 0.0f || glow != logo->glowColour || step != logo->rotationStep;
    logo->rotationStep = step;
    logo->glowColour = glow;
    if (changed)
        logo->repaint();
}
