/*
 * Checks the audio settings panel against holders made by the shell fixtures. Each test builds a
 * holder whose stub processor has a chosen number of inputs, sometimes opens the fake device,
 * builds the panel through makePanel and inspects the panel's colours, child layout and mute
 * toggle. The panel has no parent, so the test sets its size itself, and every expected rectangle
 * below assumes the default 500 x 550. The last test goes through the standalone window instead
 * and checks that it builds the same panel type once it has a holder.
 */
#include "SettingsComponent.h"
#include "ShellFixtures.h"
#include "StandaloneFilterWindow.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace shelltest;
using Panel = ZelStandalone::StandalonePluginHolder::SettingsComponent;

namespace
{
    class SettingsPanelTest : public TempHomeTest
    {
    protected:
        // The device manager and the channel limits both come from the holder. A test can
        // therefore change what the panel offers only by changing the holder before this call.
        std::unique_ptr<Panel> makePanel (ZelStandalone::StandalonePluginHolder& holder, int width = 500, int height = 550)
        {
            auto panel = std::make_unique<Panel> (holder, holder.deviceManager,
                                                  holder.getMaxSettingsInputChannels(),
                                                  holder.getMaxSettingsOutputChannels());
            panel->setSize (width, height);
            return panel;
        }

        // Each call takes a fresh snapshot, so the component paints again with its current
        // colours. On the default panel, (499, 549) is the bottom-right pixel.
        static juce::Colour pixelAt (juce::Component& c, int x, int y)
        {
            return c.createComponentSnapshot (c.getLocalBounds()).getPixelAt (x, y);
        }
    };
}

TEST_F (SettingsPanelTest, ColoursOfTheDarkLookAndFeel)
{
    auto holder = makeHolder (nullptr, stubFactory (0));
    auto panel = makePanel (*holder);
    auto& laf = panel->getLookAndFeel();

    struct Expect { int id; juce::uint32 argb; };
    // The ids are looked up through the panel's own look-and-feel, and std::hex prints a failing
    // id in the same form as this table.
    for (const auto& e : { Expect { 0x1005700, 0xff000000 }, Expect { 0x1000b00, 0xff000000 }, Expect { 0x1000700, 0xff000000 },
                           Expect { 0x1002800, 0xff000000 }, Expect { 0x1000100, 0xff000000 }, Expect { 0x1000400, 0xff808080 } })
        EXPECT_EQ (laf.findColour (e.id).getARGB(), e.argb) << std::hex << e.id;

    // Because the panel has its own look-and-feel, the setColour below changes this panel and not
    // the default one that other components fall back on.
    EXPECT_NE (&laf, &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_TRUE (panel->isOpaque());
    EXPECT_EQ (pixelAt (*panel, 499, 549), juce::Colours::black);

    // A host recolours the background through the panel's look-and-feel.
    laf.setColour (0x1005700, juce::Colour (0xff323230));
    // The pixel follows the new colour with no repaint call, because pixelAt paints afresh. The
    // other colour checked here keeps its value.
    EXPECT_EQ (pixelAt (*panel, 499, 549), juce::Colour (0xff323230));
    EXPECT_EQ (laf.findColour (0x1000400).getARGB(), 0xff808080u);
}

TEST_F (SettingsPanelTest, WithoutAudioInputTheSelectorFillsThePanelAndNoToggleIsShown)
{
    auto holder = makeHolder (nullptr, stubFactory (0));
    // stubFactory (0) gives a processor with no input bus, so the panel never makes the mute
    // toggle one of its children.
    chooseFakeDevice (*holder, false);
    auto panel = makePanel (*holder);

    EXPECT_FALSE (panel->getMuteButton().isShowing());
    EXPECT_EQ (panel->getMuteButton().getParentComponent(), nullptr);
    // The selector then fits its height to its own rows; its place and width are the panel's.
    EXPECT_EQ (panel->getDeviceSelector().getBounds().withHeight (550), panel->getLocalBounds());
    EXPECT_EQ (panel->getDeviceSelector().getItemHeight(), 24);
}

TEST_F (SettingsPanelTest, WithAudioInputTheMuteToggleSitsAboveTheSelectorAndFollowsTheHolder)
{
    // Two inputs give the stub a stereo input bus, which is the case where the toggle appears.
    auto holder = makeHolder (nullptr, stubFactory (2));
    chooseFakeDevice (*holder, false);
    auto panel = makePanel (*holder);
    auto& toggle = panel->getMuteButton();

    EXPECT_TRUE (toggle.isVisible());
    EXPECT_EQ (toggle.getButtonText(), "Mute audio input");
    // The toggle ends at 175 + 300 = 475, leaving 25 pixels to the right edge. The selector starts
    // at 12 + 24 = 36, directly under the toggle.
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (175, 12, 300, 24));
    EXPECT_EQ (panel->getDeviceSelector().getBounds().withHeight (1), juce::Rectangle<int> (0, 36, 500, 1));
    EXPECT_TRUE (toggle.getToggleState());

    holder->shouldMuteInput = false;
    // The toggle follows the holder's value at once, with no pumping of messages.
    EXPECT_FALSE (toggle.getToggleState());

    // getMuteButton only gives a const reference, so the cast is needed to click the button as a
    // user would.
    juce::Button& button = const_cast<juce::ToggleButton&> (toggle);
    button.triggerClick();
    // The click's effect on the holder's atomic muteInput is checked only after the message loop
    // has run.
    pumpMessages();
    EXPECT_TRUE ((bool) holder->shouldMuteInput.getValue());
    EXPECT_TRUE (holder->muteInput.load());
}

TEST_F (SettingsPanelTest, WithNoAudioDeviceOpenThePanelShowsOnlyTheSelectorFromItsTop)
{
    auto holder = makeHolder (nullptr, stubFactory (0));
    // Closing the device before the panel is built covers the case where the panel starts with
    // nothing open.
    holder->deviceManager.closeAudioDevice();
    auto panel = makePanel (*holder);

    // The selector's own lists tell what is open; the panel adds nothing of its own above them,
    // neither while no device is open nor once one opens.
    EXPECT_EQ (panel->getNumChildComponents(), 1);
    EXPECT_EQ (panel->getChildComponent (0), &panel->getDeviceSelector());
    EXPECT_EQ (panel->getDeviceSelector().getPosition(), juce::Point<int> (0, 0));

    // This opens a device while the panel already exists. Pumping lets the selector's change
    // notifications arrive before the child count is checked again.
    chooseFakeDevice (*holder, true);
    pumpMessages();
    EXPECT_EQ (panel->getNumChildComponents(), 1);
    EXPECT_EQ (panel->getDeviceSelector().getPosition(), juce::Point<int> (0, 0));
}

TEST_F (SettingsPanelTest, TheWindowBuildsThePanelForItsHolder)
{
    ZelStandalone::StandaloneFilterWindow window ("Tamber", juce::Colours::black);
    // A window that has no plugin holder gives no panel.
    EXPECT_EQ (window.createAudioMidiSettingsPanel(), nullptr);

    juce::PropertySet settings;
    window.setPluginHolder (makeHolder (&settings, stubFactory (0)));
    auto panel = window.createAudioMidiSettingsPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_NE (dynamic_cast<Panel*> (panel.get()), nullptr);
    panel = nullptr;

    // The skin's device settings page finds the window on the desktop.
    EXPECT_EQ (AudioMidiSettingsHost::findOnDesktop(), &window);
}
