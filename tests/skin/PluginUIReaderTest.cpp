// The skin document: product, pages, backgrounds, the type table and what bad skins build.
#include "GuiTestSupport.h"
#include "PluginUITestSupport.h"
#include "AudioMidiSettingsHost.h"
#include "PluginUI_Widgets.h"

#include <gtest/gtest.h>

namespace
{
    // Sums every widget list the reader can fill, shadowers included, so a count of 0 shows a skin
    // built nothing anywhere.
    int widgetCount (const PluginUI& ui)
    {
        return ui.groups.size() + ui.imgKnobs.size() + ui.imgButtons.size() + ui.singleImgButtons.size()
             + ui.imgSliders.size() + ui.sliders.size() + ui.comboBoxes.size() + ui.customComboBoxes.size()
             + ui.toggleButtons.size() + ui.textButtons.size() + ui.labels.size() + ui.backgrounds.size()
             + ui.padsXY.size() + ui.needleVuMeters.size() + ui.htmlViews.size() + ui.tableLists.size()
             + ui.slideSelectors.size() + ui.textFields.size() + ui.textEditors.size() + ui.keyboards.size()
             + ui.vuMeters.size() + ui.animations.size() + ui.slideMenus.size() + ui.leds.size()
             + ui.shadowers.size();
    }
}

// The helper skin's product sets code, name and size, while setSize keeps the earlier top-left
// corner (7, 9). With only one page, the tab bar depth drops to 0.
TEST (PluginUIReader, ProductSetsCodeNameAndSizeAndOnePageHidesTheTabBar)
{
    PluginUI ui;
    const int depthBefore = ui.tabs->getTabBarDepth();
    ASSERT_GT (depthBefore, 0);

    ui.setTopLeftPosition (7, 9);
    ui.ParseXmlUI (skintest::skinWithParameters ({}));

    EXPECT_EQ (ui.productCode, "TMB");
    EXPECT_EQ (ui.productName, "Tamber");
    EXPECT_EQ (ui.getBounds(), juce::Rectangle<int> (7, 9, 1024, 512));
    ASSERT_EQ (ui.tabs->getNumTabs(), 1);
    EXPECT_EQ (ui.tabs->getTabBarDepth(), 0);

    auto* page = ui.panels[0];
    EXPECT_EQ (ui.tabs->getTabContentComponent (0), page);
    EXPECT_EQ (page->getName(), "pnl_Main");
    EXPECT_EQ (page->getDescription(), "Panel: MAIN");
    EXPECT_EQ (ui.tabs->getTabBackgroundColour (0), juce::Colour (0xff202020));

    // resized lays out only while the host is visible, so the host is shown before calling it.
    ui.setVisible (true);
    ui.resized();
    // no tab strip: the single page fills the host but for the container's outline
    EXPECT_LE (page->getY(), 1);
    EXPECT_GE (page->getHeight(), 510);
    EXPECT_GE (page->getWidth(), 1022);
}

TEST (PluginUIReader, TwoPagesKeepTheTabBarAndOtherElementsAreSkipped)
{
    PluginUI ui;
    const int depthBefore = ui.tabs->getTabBarDepth();
    ui.ParseXmlUI (skintest::skinWithPanels (
        "<Panel ID=\"a\" Name=\"MAIN\"/><!-- a comment --><panel ID=\"lower\" Name=\"x\"/><Other/>"
        "<Panel ID=\"b\" Name=\"SETTINGS\"><parameter ID=\"skipped\" Type=\"ToggleButton\"/></Panel>"));

    // Element names under MainWindow are case-sensitive. Lowercase "panel", "Other" and the
    // comment are skipped, and the lowercase "parameter" inside SETTINGS builds nothing. With two
    // pages, the tab bar keeps its default depth.
    ASSERT_EQ (ui.tabs->getNumTabs(), 2); // "Panel" and "Parameter" are matched exactly
    EXPECT_EQ (ui.tabs->getTabNames(), juce::StringArray ("MAIN", "SETTINGS"));
    EXPECT_EQ (ui.tabs->getTabBarDepth(), depthBefore);
    EXPECT_EQ (widgetCount (ui), 0);
}

// Skins that fail to parse or have a root other than Product must leave the host with no tabs, no
// pages and its earlier size. The last case, a Product with a processing instruction and text
// before MainWindow, must do the same.
TEST (PluginUIReader, BadSkinsBuildNothingAndNeverCrash)
{
    const char* nothingBuilt[] =
    {
        "",
        "not xml at all",
        "<Product Width=\"100\" Height=\"50\"><MainWindow><Panel Name=\"A\"></MainWindow>",   // not well formed
        "<Skin Width=\"100\" Height=\"50\"><MainWindow><Panel Name=\"A\"/></MainWindow></Skin>", // another root
        "<Product Width=\"100\"><?pi text?>x<MainWindow><Panel Name=\"A\"/></MainWindow></Product>",
    };

    for (auto* text : nothingBuilt)
    {
        PluginUI ui;
        ui.setSize (3, 4);
        ui.ParseXmlUI (text);
        EXPECT_EQ (ui.tabs->getNumTabs(), 0) << text;
        EXPECT_EQ (ui.panels.size(), 0) << text;
        EXPECT_EQ (ui.getWidth(), 3) << text;
    }

    // A product without a main window still takes its size; the element names ignore case.
    PluginUI noMainWindow;
    // The root name is matched ignoring case, and Code, Width and Height still apply when there is
    // no MainWindow to build pages from.
    noMainWindow.ParseXmlUI ("<product Code=\"C\" Width=\"300\" Height=\"200\"><Window/></product>");
    EXPECT_EQ (noMainWindow.getBounds().getWidth(), 300);
    EXPECT_EQ (noMainWindow.productCode, "C");
    EXPECT_EQ (noMainWindow.tabs->getNumTabs(), 0);

    PluginUI mainWindowInOtherCase;
    // Only the first main-window element, found ignoring case, supplies pages, so the second one's
    // "B" never appears.
    mainWindowInOtherCase.ParseXmlUI ("<PRODUCT Width=\"10\" Height=\"10\"><mainwindow><Panel Name=\"A\"/></mainwindow>"
                                      "<MainWindow><Panel Name=\"B\"/></MainWindow></PRODUCT>");
    EXPECT_EQ (mainWindowInOtherCase.tabs->getTabNames(), juce::StringArray ("A"));
}

// An unknown type, a lowercase type, a missing type and a pad without its knob picture each build
// nothing, not even a label or shadow. None of them stops the reader: the two ToggleButton
// siblings are the only children, in skin order.
TEST (PluginUIReader, UnknownAndNotYetBuiltTypesLeaveNoTraceAndSiblingsAreBuilt)
{
    PluginUI ui;
    ui.ParseXmlUI (skintest::skinWithParameters (
        "<Parameter ID=\"first\" Type=\"ToggleButton\"/>"
        "<Parameter ID=\"unknown\" Type=\"Knobby\" Label=\"x\" Shadow=\"0xFF000000,4,1,1\"/>"
        "<Parameter ID=\"lower\" Type=\"togglebutton\"/>"
        "<Parameter ID=\"empty\"/>"
        "<Parameter ID=\"pad\" Type=\"PadXY\" Label=\"pad\"/>" // no knob picture: no pad
        "<Parameter ID=\"last\" Type=\"ToggleButton\"/>"));

    auto* page = ui.panels[0];
    ASSERT_NE (page, nullptr);
    ASSERT_EQ (page->getNumChildComponents(), 2);
    EXPECT_EQ (page->getChildComponent (0)->getComponentID(), "first");
    EXPECT_EQ (page->getChildComponent (1)->getComponentID(), "last");
    EXPECT_EQ (widgetCount (ui), 2);
}

TEST (PluginUIReader, BackgroundIsLookedUpByResourceNameAndLiesUnderEveryWidget)
{
    skintest::ScopedSkinResources resources;
    // The 64x32 red PNG is registered under the name the reader derives from the file name, so
    // "my-back.png" is looked up as "myback_png".
    resources.add ("myback_png", guitest::encodePng (guitest::makeSolidPicture (64, 32, juce::Colours::red)));

    PluginUI ui;
    ui.ParseXmlUI (skintest::skinWithPanels (
        "<Panel ID=\"a\" Name=\"A\" Background=\"my-back.png\"><Parameter ID=\"t\" Type=\"ToggleButton\"/></Panel>"
        "<Panel ID=\"b\" Name=\"B\" Background=\"missing.png\"/>"));

    EXPECT_NE (std::find (resources.lookedUp.begin(), resources.lookedUp.end(), "myback_png"), resources.lookedUp.end());
    ASSERT_EQ (ui.backgrounds.size(), 1);
    auto* page = ui.panels[0];
    // The background is the page's first child, so every widget sits above it; it is placed at the
    // origin at the picture's own size.
    EXPECT_EQ (page->getChildComponent (0), ui.backgrounds[0]);
    EXPECT_EQ (ui.backgrounds[0]->getBounds(), juce::Rectangle<int> (0, 0, 64, 32));
    EXPECT_EQ (ui.backgrounds[0]->getImage().getPixelAt (3, 3), juce::Colour (juce::Colours::red));
    // A background whose resource is not found adds no child.
    EXPECT_EQ (ui.panels[1]->getNumChildComponents(), 0);
}

namespace
{
    // Stands in for the application's main window.
    struct FakeMainWindow : juce::DocumentWindow, AudioMidiSettingsHost
    {
        FakeMainWindow() : juce::DocumentWindow ("main", juce::Colours::black, 0) {}

        // Counts each panel request, so the test can check how many settings pages asked for one.
        std::unique_ptr<juce::Component> createAudioMidiSettingsPanel() override
        {
            ++panelsMade;
            auto panel = std::make_unique<juce::Component> ("settings panel");
            panel->setLookAndFeel (&panelLook); // the reader colours the panel's own look, not the process's
            return panel;
        }

        // Owned by the window, so the panel using it must drop it or be destroyed before the
        // window is.
        juce::LookAndFeel_V4 panelLook;
        int panelsMade = 0;
    };

    // Two pages share the AudioMidiSettings function so the test can check that only one gets a
    // panel. The first page also carries a widget and a colour.
    const juce::String settingsSkin = skintest::skinWithPanels (
        "<Panel ID=\"main\" Name=\"MAIN\"/>"
        "<Panel ID=\"dev\" Name=\"DEVICES\" Color=\"0xFF123456\" SpecialFunction=\"AudioMidiSettings\" WithCloseButton=\"true\">"
        "  <Parameter ID=\"onDevicePage\" Type=\"ToggleButton\"/></Panel>"
        "<Panel ID=\"dev2\" Name=\"DEVICES2\" SpecialFunction=\"AudioMidiSettings\" WithCloseButton=\"true\"/>");
}

// A plugin build drops settings pages together with their widgets: only MAIN remains and no toggle
// is built.
TEST (PluginUIReader, SettingsPageExistsOnlyInTheApplication)
{
    skintest::ScopedStandalone plugin (false);
    PluginUI ui;
    ui.ParseXmlUI (settingsSkin);
    EXPECT_EQ (ui.tabs->getTabNames(), juce::StringArray ("MAIN"));
    EXPECT_EQ (ui.toggleButtons.size(), 0);
    EXPECT_EQ (ui.settingsComponent, nullptr);
}

// In the application without a host window, settings pages still become tabs with their widgets,
// but there is no settings component and no CLOSE button.
TEST (PluginUIReader, SettingsPageWithoutMainWindowHasItsWidgetsButNoPanel)
{
    skintest::ScopedStandalone application (true);
    PluginUI ui;
    ui.ParseXmlUI (settingsSkin);
    EXPECT_EQ (ui.tabs->getTabNames(), juce::StringArray ("MAIN", "DEVICES", "DEVICES2"));
    EXPECT_EQ (ui.settingsComponent, nullptr);
    EXPECT_EQ (ui.toggleButtons.size(), 1);
    EXPECT_EQ (ui.textButtons.size(), 0);
}

// With a window able to make the panel, the first settings page shows it in a viewport inset 10 on
// each side of the 1024x512 page, giving 1004x492. The panel keeps width 1004 and gets height 690,
// taller than the viewport.
TEST (PluginUIReader, SettingsPageShowsTheMainWindowsPanelInAViewportWithACloseButton)
{
    skintest::ScopedStandalone application (true);
    FakeMainWindow window;
    guitest::ScopedOnDesktop onDesktop (window);

    auto ui_ = std::make_unique<PluginUI>();
    auto& ui = *ui_;
    skintest::Recorder recorder (ui);
    ui.ParseXmlUI (settingsSkin);

    ASSERT_NE (ui.settingsComponent, nullptr);
    EXPECT_EQ (window.panelsMade, 1); // the second settings page gets none
    EXPECT_EQ (ui.settingsComponent->getBounds(), juce::Rectangle<int> (0, 0, 1004, 690));
    EXPECT_EQ (ui.settingsViewport.getBounds(), juce::Rectangle<int> (10, 10, 1004, 492));
    EXPECT_EQ (ui.settingsViewport.getViewedComponent(), ui.settingsComponent.get());
    EXPECT_EQ (ui.settingsViewport.getParentComponent(), ui.panels[1]);
    // The panel's background takes the page's Color attribute.
    EXPECT_EQ (ui.settingsComponent->findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xff123456));

    ASSERT_EQ (ui.textButtons.size(), 1);
    auto* close = ui.textButtons[0];
    EXPECT_EQ (close->getComponentID(), "btn_CloseAudioMidiSettingsPanel");
    EXPECT_EQ (close->getName(), "CLOSE");
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (10, 10, 80, 30));
    EXPECT_EQ (close->getParentComponent(), ui.panels[1]);

    // stacking: viewport, CLOSE button, then the page's widgets
    auto* page = ui.panels[1];
    EXPECT_EQ (page->getIndexOfChildComponent (&ui.settingsViewport), 0);
    EXPECT_EQ (page->getIndexOfChildComponent (close), 1);
    EXPECT_EQ (page->getIndexOfChildComponent (skintest::onPage (*page, "onDevicePage")), 2);

    // The CLOSE click reports its ID with value 0 and the product code, but not synchronously, so
    // the test pumps until the report arrives.
    close->triggerClick();
    guitest::pumpUntil ([&] { return ! recorder.reports.empty(); });
    ASSERT_EQ (recorder.reports.size(), 1u);
    EXPECT_EQ (recorder.reports[0].id, "btn_CloseAudioMidiSettingsPanel");
    EXPECT_EQ (recorder.reports[0].value, 0.0);
    EXPECT_EQ (recorder.reports[0].code, "TMB");

    // The panel still points at the window's panelLook. Clearing it and destroying ui here keeps
    // both from outliving the window.
    ui.settingsComponent->setLookAndFeel (nullptr);
    ui_.reset(); // before the window that owns the panel's look
}
