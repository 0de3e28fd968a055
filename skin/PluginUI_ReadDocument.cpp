/*
 * Builds the plug-in's interface from a skin's XML text. ParseXmlUI checks the Product root, sizes
 * the UI and turns each Panel under MainWindow into a tab page. Each Parameter on a page passes
 * the restriction check, becomes a short-lived Widget and is handed to the builder the type table
 * names. An AudioMidiSettings panel exists only in the standalone application and is built at most
 * once per host. If a call adds exactly one page, the tab bar is hidden.
 */
#include "PluginUI_Reader.h"

#include "AudioMidiSettingsHost.h"
#include "OutsideXml.h"
#include "SkinPlatform.h"

namespace SkinReader
{
    // The search is linear and takes the first exact name match; an unknown or empty type gives
    // null, and the caller then builds nothing.
    Builder builderForType (const juce::String& type)
    {
        // The skin format's types in its order; compared exactly, so a type written in another
        // letter case builds nothing.
        static const struct { const char* name; Builder build; } table[] =
        {
            { "Group",            buildGroup },
            { "ImgKnob",          buildImgKnob },
            { "ImgButton",        buildImgButton },
            { "SquareButton",     buildSquareButton },
            { "SingleImgButton",  buildSingleImgButton },
            { "ImgSlider",        buildImgSlider },
            { "Slider",           buildSlider },
            { "CustomSlider",     buildCustomSlider },
            { "CustomKnob",       buildCustomKnob },
            { "ComboBox",         buildComboBox },
            { "CustomComboBox",   buildCustomComboBox },
            { "ToggleButton",     buildToggleButton },
            { "RadioButton",      buildRadioButton },
            { "TextButton",       buildTextButton },
            { "Label",            buildLabel },
            { "PadXY",            buildPadXY },
            { "NeedleVuMeter",    buildNeedleVuMeter },
            { "Keyboard",         buildKeyboard },
            { "HtmlView",         buildHtmlView },
            { "TableList",        buildTableList },
            { "ImgSlideSelector", buildImgSlideSelector },
            { "TextField",        buildTextField },
            { "TextEditor",       buildTextEditor },
            { "vuMeter",          buildVuMeter },
            { "ImgAnimation",     buildImgAnimation },
            { "SlideMenu",        buildSlideMenu },
            { "RockerSwitch",     buildRockerSwitch },
            { "LED",              buildLed },
        };

        for (auto& entry : table)
            if (type == entry.name)
                return entry.build;

        return nullptr;
    }

    namespace
    {
        void buildParameter (PluginUI& host, juce::Component& page, const juce::XmlElement& parameter,
                             const juce::String& platformText)
        {
            // Only the first Restriction child, matched in any letter case, is consulted.
            if (auto* restriction = childIgnoringCase (parameter, "Restriction"))
                if (restrictionHides (*restriction, platformText))
                    return;

            // The Widget lives only for this call, so a builder must copy anything it keeps, as
            // reporter does with the ID.
            Widget widget (host, page, parameter);

            if (auto build = builderForType (widget.type))
                build (widget);
        }

        // The standalone application's audio and MIDI settings panel, shown through the host's
        // viewport; W and H are the skin's size.
        void buildSettingsPage (PluginUI& host, juce::Component& page, const juce::XmlElement& panel,
                                int skinWidth, int skinHeight)
        {
            // If no settings window is open on the desktop, the panel stays an ordinary page with
            // no settings view.
            auto* window = AudioMidiSettingsHost::findOnDesktop();
            if (window == nullptr)
                return;

            auto settings = window->createAudioMidiSettingsPanel();
            if (settings == nullptr)
                return;

            // The host owns the settings component; the viewport below only shows it.
            host.settingsComponent = std::move (settings);
            auto& panelComponent = *host.settingsComponent;
            // The height is fixed at 690: an 800 by 600 skin gives a 780 by 690 panel in a 780 by
            // 580 viewport, which scrolls by 110 pixels.
            panelComponent.setBounds (0, 0, skinWidth - 20, 690);

            auto& panelLook = panelComponent.getLookAndFeel();
            panelLook.setColour (juce::ResizableWindow::backgroundColourId, colour (&panel, "Color"));

            host.settingsViewport.setBounds (10, 10, skinWidth - 20, skinHeight - 20);
            // false means the viewport does not delete the component, since host.settingsComponent
            // already owns it.
            host.settingsViewport.setViewedComponent (&panelComponent, false);
            // Both scroll bars stay hidden, but vertical scrolling is still allowed, so dragging
            // is the only way to scroll.
            host.settingsViewport.setScrollBarsShown (false, false, true, false);
            host.settingsViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
            page.addAndMakeVisible (host.settingsViewport);

            const auto contentColourText = text (&panel, "ContentColor");

            // Without ContentColor, the lists, menus and buttons keep their look-and-feel colours.
            if (contentColourText.isNotEmpty())
            {
                const auto contentColour = colourFromText (contentColourText);
                panelLook.setColour (juce::ComboBox::backgroundColourId, contentColour);
                panelLook.setColour (juce::ListBox::backgroundColourId, contentColour);
                panelLook.setColour (juce::PopupMenu::backgroundColourId, contentColour);
                panelLook.setColour (juce::TextButton::buttonColourId, contentColour);
            }

            if (boolean (&panel, "WithCloseButton", false))
            {
                // The host owns the button in its textButtons list and hears its click as a
                // listener; the component ID identifies it.
                auto* close = host.textButtons.add (new juce::TextButton ("CLOSE"));
                page.addAndMakeVisible (*close);
                close->setComponentID ("btn_CloseAudioMidiSettingsPanel");
                close->setName ("CLOSE");
                close->setBounds (10, 10, 80, 30);
                close->addListener (&host);
                close->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
            }
        }

        void buildPanel (PluginUI& host, const juce::XmlElement& panel, bool standalone, int skinWidth, int skinHeight)
        {
            const auto specialFunction = text (&panel, "SpecialFunction");
            // The special function is matched exactly.
            const bool isSettingsPage = specialFunction == "AudioMidiSettings";

            // the audio and MIDI settings belong to the application; a plug-in's host has its own
            if (isSettingsPage && ! standalone)
                return;

            const auto name = text (&panel, "Name");
            // The page's component name is the panel's ID; the tab shows the panel's Name.
            auto* page = host.panels.add (new juce::Component (text (&panel, "ID")));
            page->setDescription ("Panel: " + name);

            // The page belongs to the host's list, which outlives every use the tab container
            // makes of it; the container is not asked to delete it.
            host.tabs->addTab (name, colour (&panel, "Color"), page, false);

            const auto backgroundFile = text (&panel, "Background");
            // A missing or unloadable Background simply leaves the page without a picture.
            const auto background = backgroundFile.isNotEmpty() ? picture (backgroundFile) : juce::Image();

            if (background.isValid())
            {
                auto* view = host.backgrounds.add (new juce::ImageComponent());
                view->setImage (background, juce::RectanglePlacement::doNotResize);
                view->setBounds (0, 0, background.getWidth(), background.getHeight());
                // Z-order 0 puts the picture behind every widget that is added to the page later.
                page->addAndMakeVisible (*view, 0);
            }

            // Only the first settings panel builds the view; a later one still gets a page and its
            // parameters.
            if (isSettingsPage && host.settingsComponent == nullptr)
                buildSettingsPage (host, *page, panel, skinWidth, skinHeight);

            const auto platformText = Tamber::SkinPlatformText (standalone);

            // Only children tagged exactly "Parameter" are built, in document order, so a later
            // widget lies above an earlier one on the page.
            for (auto* child : panel.getChildIterator())
                if (child->getTagName() == "Parameter")
                    buildParameter (host, *page, *child, platformText);
        }
    }
}

void PluginUI::ParseXmlUI (const juce::String& xmlText)
{
    using namespace SkinReader;

    // The skin is read like any outside text: a damaged one must not hang or crash the parser.
    const auto utf8 = xmlText.toUTF8();
    // sizeInBytes counts the terminating null, which the parser is not given.
    auto document = Tamber::ParseUtf8Xml (utf8.getAddress(), utf8.sizeInBytes() - 1);

    // The root tag may be written in any letter case; any other root, or text that fails to parse,
    // leaves the UI untouched.
    if (document == nullptr || ! document->getTagName().equalsIgnoreCase ("Product"))
        return;

    productCode = text (document.get(), "Code");
    productName = text (document.get(), "Name");
    const int skinWidth = integer (document.get(), "Width");
    const int skinHeight = integer (document.get(), "Height");
    // The size is set before MainWindow is looked for, so a skin without one still resizes the UI.
    setSize (skinWidth, skinHeight);

    auto* mainWindow = childIgnoringCase (*document, "MainWindow");
    if (mainWindow == nullptr)
        return;

    const bool standalone = Tamber::IsRunningStandalone();
    // Counting the existing pages first means only this call's pages decide whether the tab bar is
    // hidden.
    const int pagesBefore = tabs->getNumTabs();

    for (auto* child : mainWindow->getChildIterator())
        if (child->getTagName() == "Panel")
            buildPanel (*this, *child, standalone, skinWidth, skinHeight);

    // Depth 0 hides the tab bar when this skin added exactly one page, since there is nothing to
    // switch between.
    if (tabs->getNumTabs() - pagesBefore == 1)
        tabs->setTabBarDepth (0);
}
