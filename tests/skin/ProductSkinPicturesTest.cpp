// Not a check: writes the product skin's pages, as the skin toolkit builds them, to PNG files for
// a person to look at. Run with --gtest_also_run_disabled_tests; TAMBER_PICTURES_DIR names the
// folder (default: the system's temp folder).
#include "GuiTestSupport.h"
#include "PluginUI.h"
#include "EmbeddedResources.h"

#include <gtest/gtest.h>

TEST (ProductSkinPictures, DISABLED_WritePages)
{
    guitest::ignoreXErrors();
    int size = 0;
    const char* skin = Tamber::FindEmbeddedFile ("Tamber.xml", size);
    ASSERT_NE (skin, nullptr);

    PluginUI ui;
    ui.setSize (1024, 512);
    ui.ParseXmlUI (juce::String::fromUTF8 (skin, size));
    guitest::ScopedOnDesktop onDesktop (ui);
    ui.setVisible (true);
    ui.resized(); // the host lays out its pages only while it is visible
    EXPECT_GT (ui.tabs->getNumTabs(), 0);

    const auto folder = juce::SystemStats::getEnvironmentVariable ("TAMBER_PICTURES_DIR",
                                                                   juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
    for (const auto* page : { "MAIN", "SETTINGS", "HELP", "DEVICE SETTINGS" })
    {
        ui.setCurrentTabByName (page);
        guitest::pumpMessages (300);
        const auto png = guitest::encodePng (ui.createComponentSnapshot (ui.getLocalBounds()));
        const auto file = juce::File (folder).getChildFile ("skin-" + juce::String (page).replaceCharacter (' ', '_') + ".png");
        EXPECT_TRUE (file.replaceWithData (png.getData(), png.getSize()));
    }
}
