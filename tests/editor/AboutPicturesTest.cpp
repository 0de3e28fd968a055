// Not a check: writes the logo, the about screen and the pad board to PNG for a person to look
// at. Run with --gtest_also_run_disabled_tests --gtest_filter=*Pictures*; the files go to the
// folder named by TAMBER_PICTURES (the temp folder when unset).
#include "CZelLogo.h"
#include "PadKeyboard.h"
#include "ZelAnimatedAboutScreen.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    juce::File picturesFolder()
    {
        const auto env = juce::SystemStats::getEnvironmentVariable ("TAMBER_PICTURES", {});
        return env.isNotEmpty() ? juce::File (env) : juce::File::getSpecialLocation (juce::File::tempDirectory);
    }

    // The component on a black backdrop, as the editor shows it, at twice the size.
    void save (juce::Component& c, const juce::String& name, juce::Colour backdrop = juce::Colours::black)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth() * 2, c.getHeight() * 2, true);
        {
            juce::Graphics g (image);
            g.fillAll (backdrop);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            c.paintEntireComponent (g, true);
        }
        guitest::savePng (image, picturesFolder().getChildFile (name));
    }
}

TEST (AboutPictures, DISABLED_WritesPictures)
{
    CZelLogo logo;
    logo.setSize (150, 50);
    save (logo, "logo-white.png", juce::Colour (0xff303036));
    logo.glowColour = juce::Colour (0xff595980);   // silence
    save (logo, "logo-silence.png", juce::Colour (0xff303036));
    logo.glowColour = juce::Colour (0xffff597a);   // loud
    logo.rotationStep = 0.2f;
    save (logo, "logo-loud.png", juce::Colour (0xff303036));

    ZelAnimatedAboutScreen about;
    about.setSize (1024, 512);
    about.aboutText = ZelAnimatedAboutScreen::makeAboutText ("www.corvane.example", "1.1.0",
                                                             ZelAnimatedAboutScreen::buildDate());
    for (int i = 0; i < 30; ++i)
    {
        juce::Image scratch (juce::Image::ARGB, 1024, 512, true);
        juce::Graphics g (scratch);
        about.paint (g);
        about.phase += 0.01f;
    }
    auto image = about.createComponentSnapshot (about.getLocalBounds());
    guitest::savePng (image, picturesFolder().getChildFile ("about.png"));
    about.tick = 800;
    guitest::savePng (about.createComponentSnapshot (about.getLocalBounds()), picturesFolder().getChildFile ("about-late.png"));

    PadKeyboard board;
    board.setSize (1024, 256);
    board.pads[0]->brightness = 1.0f;
    board.pads[6]->brightness = 0.7f;
    save (board, "padboard.png");

    juce::Component page;
    page.setSize (60, 480);
    const juce::uint32 colours[] = { 0xff8b0000, 0xff008b8b, 0xffffa500, 0xffe9967a, 0xff8a2be2, 0xff90ee90 };
    juce::OwnedArray<CHexagonPad> pads;
    for (int i = 0; i < 6; ++i)
    {
        auto* pad = pads.add (new CHexagonPad());
        pad->setColour (juce::TextButton::buttonColourId, juce::Colour (colours[i]));
        pad->setBounds (15, 12 + 70 * i, 30, 30);
        pad->brightness = i == 1 ? 1.0f : 0.4f;
        page.addAndMakeVisible (pad);
    }
    save (page, "small-pads.png", juce::Colour (0xff303036));
}

#include "EditorFixture.h"

// The editor with the pad board, a lit pad and the logo after a tick, then the about screen.
TEST_F (EditorTest, DISABLED_WritesEditorPictures)
{
    auto& e = openEditor ({ { "AlwaysShowPads", "1" } });
    e.runTimerTickForTesting();
    e.smallPads[0]->brightness = 1.0f;
    e.padBoard->pads[2]->brightness = 1.0f;
    guitest::savePng (guitest::snapshot (e), picturesFolder().getChildFile ("editor-pads.png"));

    e.ShowAboutScreen();
    guitest::pumpMessages (400);
    guitest::savePng (guitest::snapshot (e), picturesFolder().getChildFile ("editor-about.png"));
}
