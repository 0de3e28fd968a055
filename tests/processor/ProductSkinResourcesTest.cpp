// The embedded product skin and its pictures, checked as data: the skin reader is not needed to
// see that every parameter has its one widget, that the module grid is regular and that every
// picture the skin names is compiled in at the size the pages are laid out for.

#include "EmbeddedResources.h"
#include "OutsideXml.h"
#include "TamberParameters.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
    // Returns nullptr when the skin is not embedded, so the suite's setup can fail with an
    // assertion instead of dereferencing.
    std::unique_ptr<juce::XmlElement> parseEmbeddedSkin()
    {
        int size = 0;
        const char* data = Tamber::FindEmbeddedFile ("Tamber.xml", size);
        if (data == nullptr)
            return nullptr;
        return Tamber::ParseUtf8Xml (data, (size_t) size);
    }

    // One Parameter element of the skin, tagged with the Name of the panel (page) holding it. The
    // element pointer points into the suite's shared skin tree and is valid only while that tree
    // lives.
    struct Widget
    {
        juce::String page;
        const juce::XmlElement* element;

        juce::String attr (const char* name) const { return element->getStringAttribute (name); }
        int number (const char* name) const { return element->getIntAttribute (name); }
        juce::Rectangle<int> bounds() const { return { number ("PosX"), number ("PosY"), number ("Width"), number ("Height") }; }
        // The widget's settings live in a child element named by its Type, for example a child
        // named CustomKnob under a knob.
        const juce::XmlElement* typeElement() const { return element->getChildByName (attr ("Type")); }
    };

    class ProductSkinTest : public ::testing::Test
    {
    protected:
        // Runs once for the suite: the tree is released into a static pointer and deleted in
        // TearDownTestSuite. The widgets are collected panel by panel in document order, which the
        // grid test relies on.
        static void SetUpTestSuite()
        {
            skin = parseEmbeddedSkin().release();
            ASSERT_NE (skin, nullptr);
            const auto* mainWindow = skin->getChildByName ("MainWindow");
            ASSERT_NE (mainWindow, nullptr);
            for (const auto* panel : mainWindow->getChildWithTagNameIterator ("Panel"))
                for (const auto* parameter : panel->getChildWithTagNameIterator ("Parameter"))
                    widgets.push_back ({ panel->getStringAttribute ("Name"), parameter });
        }

        static void TearDownTestSuite()
        {
            widgets.clear();
            delete skin;
            skin = nullptr;
        }

        // A linear scan that returns every match, so callers can check for duplicates as well as
        // absence.
        static std::vector<Widget> withId (const juce::String& id)
        {
            std::vector<Widget> found;
            for (const auto& w : widgets)
                if (w.attr ("ID") == id)
                    found.push_back (w);
            return found;
        }

        // Records a failure unless there is exactly one match. With none it returns a widget with
        // a null element, which a caller must check before use, as the grid test does.
        static Widget only (const juce::String& id)
        {
            const auto found = withId (id);
            EXPECT_EQ (found.size(), 1u) << id;
            return found.empty() ? Widget { {}, nullptr } : found.front();
        }

        static inline juce::XmlElement* skin = nullptr;
        static inline std::vector<Widget> widgets;
    };

    TEST_F (ProductSkinTest, ProductHoldsTheFourPagesInOrder)
    {
        EXPECT_EQ (skin->getTagName(), "Product");
        EXPECT_EQ (skin->getStringAttribute ("Name"), "Tamber");
        EXPECT_EQ (skin->getStringAttribute ("Code"), "VLNX");
        EXPECT_EQ (skin->getIntAttribute ("Width"), 1024);
        EXPECT_EQ (skin->getIntAttribute ("Height"), 512);

        const struct { const char* id; const char* name; const char* background; const char* colour; } expected[] = {
            { "panel_main", "MAIN", "background.png", "0xFF000000" },
            { "panel_settings", "SETTINGS", "background_settings.png", "0xFF202020" },
            { "panel_help", "HELP", "", "0xFF202020" },
            { "panel_device_settings", "DEVICE SETTINGS", "", "0xFF000000" },
        };
        std::vector<const juce::XmlElement*> panels;
        for (const auto* panel : skin->getChildByName ("MainWindow")->getChildWithTagNameIterator ("Panel"))
            panels.push_back (panel);
        // The panels must match in number before the loop indexes into the expected table.
        ASSERT_EQ (panels.size(), std::size (expected));
        for (size_t i = 0; i < panels.size(); ++i)
        {
            EXPECT_EQ (panels[i]->getStringAttribute ("ID"), expected[i].id);
            EXPECT_EQ (panels[i]->getStringAttribute ("Name"), expected[i].name);
            EXPECT_EQ (panels[i]->getStringAttribute ("Background"), expected[i].background);
            EXPECT_EQ (panels[i]->getStringAttribute ("Color"), expected[i].colour);
        }

        const auto* device = panels[3];
        EXPECT_EQ (device->getStringAttribute ("SpecialFunction"), "AudioMidiSettings");
        EXPECT_EQ (device->getStringAttribute ("WithCloseButton"), "True");
        EXPECT_EQ (device->getStringAttribute ("ContentColor"), "0xFF323230");
        EXPECT_EQ (device->getNumChildElements(), 0);
        // Only the device panel may carry a SpecialFunction.
        for (const auto* panel : panels)
            EXPECT_FALSE (panel->hasAttribute ("SpecialFunction") && panel != device);
    }

    TEST_F (ProductSkinTest, EveryParameterHasExactlyOneWidgetAndEverySliderIsAParameter)
    {
        for (const auto& row : Tamber::Parameters)
            EXPECT_EQ (withId (row.ID).size(), 1u) << row.ID;

        // Every sld_ widget must resolve to a parameter index, so no slider is left without a
        // parameter behind it.
        for (const auto& w : widgets)
            if (w.attr ("ID").startsWith ("sld_"))
                EXPECT_GE (Tamber::FindParameterIndex (w.attr ("ID")), 0) << w.attr ("ID");

        EXPECT_EQ (only ("btn_Limiter_OnOff").attr ("Type"), "RockerSwitch");
    }

    TEST_F (ProductSkinTest, WidgetCountsByType)
    {
        std::map<juce::String, int> counts;
        for (const auto& w : widgets)
            ++counts[w.attr ("Type")];

        // 77 knobs and sliders, of which 8 are sliders, leaves 69 knobs.
        EXPECT_EQ (counts["CustomKnob"] + counts["CustomSlider"], 77);
        EXPECT_EQ (counts["CustomSlider"], 8);
        EXPECT_EQ (counts["CustomComboBox"], 4);
        EXPECT_EQ (counts["RockerSwitch"], 4);
        EXPECT_EQ (counts["SingleImgButton"], 11);
        EXPECT_EQ (counts["Group"], 8);
        EXPECT_EQ (counts["HtmlView"], 1);
        EXPECT_EQ (counts["TextButton"], 2);
        EXPECT_EQ (counts["Label"], 2);
        // 77 + 4 + 4 + 11 + 8 + 1 + 2 + 2 = 109, so the listed types account for every widget and
        // no other type appears.
        EXPECT_EQ (widgets.size(), 109u);
    }

    TEST_F (ProductSkinTest, EachWidgetCarriesItsTypeElementAndTheCommonAttributes)
    {
        for (const auto& w : widgets)
        {
            const auto type = w.attr ("Type");
            for (const char* name : { "ID", "Label", "Type", "PosX", "PosY", "Width", "Height" })
                EXPECT_TRUE (w.element->hasAttribute (name)) << type << " " << w.attr ("ID") << " lacks " << name;

            // Groups are plain frames: they have no type child and no value range, so the
            // remaining checks are skipped for them.
            if (type == "Group")
            {
                EXPECT_EQ (w.element->getNumChildElements(), 0);
                EXPECT_FALSE (w.element->hasAttribute ("Min"));
                continue;
            }
            for (const char* name : { "Min", "Max", "Step", "Default" })
                EXPECT_TRUE (w.element->hasAttribute (name)) << w.attr ("ID") << " lacks " << name;
            EXPECT_NE (w.typeElement(), nullptr) << w.attr ("ID");
            EXPECT_FALSE (w.element->hasAttribute ("Shadow") || w.element->hasAttribute ("LabelSize")) << w.attr ("ID");
        }
    }

    TEST_F (ProductSkinTest, ModuleRowsFormARegularGrid)
    {
        const char* stems[] = { "sld_Sens", "sld_Filter", "sld_Pitch", "sld_Bend", "sld_Decay",
                                "sld_Balance", "sld_Click", "sld_Pan", "sld_Volume" };
        const char* firstRowCaptions[] = { "SENS", "FILTER", "PITCH", "BEND", "DECAY", "BAL", "CLICK", "PAN", "VOL" };
        const char* percussionCaptions[] = { "SENS", "FILTER", "PITCH", "BEND", "DECAY", "FM FRQ", "FM AMT", "PAN", "VOL" };
        // The defaults are the same for every row, indexed by column.
        const char* defaults[] = { "0.0", "0.0", "0.0", "0.5", "0.0", "0.0", "0.0", "0.5", "0.8" };

        std::vector<juce::String> documentOrder;
        // Collects the MAIN page's knobs, leaving out the master volume and the limiter knobs, so
        // only the six module rows remain.
        for (const auto& w : widgets)
            if (w.page == "MAIN" && w.attr ("Type") == "CustomKnob" && w.attr ("ID") != "sld_Volume"
                && ! w.attr ("ID").startsWith ("sld_Limiter"))
                documentOrder.push_back (w.attr ("ID"));
        // Six rows of nine knobs each: 6 * 9 = 54.
        ASSERT_EQ (documentOrder.size(), 54u);

        for (int m = 1; m <= 6; ++m)
        {
            for (int k = 0; k < 9; ++k)
            {
                juce::String id = juce::String (stems[k]) + "_" + juce::String (m);
                // The percussion row has FM knobs in the balance and click columns.
                if (m == 6 && k == 5) id = "sld_FM_Freq_6";
                if (m == 6 && k == 6) id = "sld_FM_Amount_6";
                SCOPED_TRACE (id);

                // Document order must run row by row, nine knobs per row.
                EXPECT_EQ (documentOrder[(size_t) ((m - 1) * 9 + k)], id);
                const auto knob = only (id);
                ASSERT_NE (knob.element, nullptr);
                EXPECT_EQ (knob.page, "MAIN");
                // Knobs sit 70 pixels apart in both directions; for example row 2, column 3 is at
                // (60 + 210, 100 + 70) = (270, 170).
                EXPECT_EQ (knob.bounds(), juce::Rectangle<int> (60 + 70 * k, 100 + 70 * (m - 1), 50, 50));
                // Only the first and the percussion rows carry captions; the rows between have
                // empty labels.
                EXPECT_EQ (knob.attr ("Label"), m == 1 ? firstRowCaptions[k] : m == 6 ? percussionCaptions[k] : "");
                EXPECT_EQ (knob.attr ("Default"), defaults[k]);
                EXPECT_EQ (knob.typeElement()->getStringAttribute ("NotchColor"), "0xFFFEFEFD");
            }
        }

        std::vector<Widget> frames;
        for (const auto& w : widgets)
            if (w.page == "MAIN" && w.attr ("Type") == "Group")
                frames.push_back (w);
        ASSERT_EQ (frames.size(), 6u);
        const char* rowNames[] = { "BASS", "SNARE", "H.TOM", "M.TOM", "L.TOM", "PERC" };
        for (int m = 0; m < 6; ++m)
        {
            EXPECT_EQ (frames[(size_t) m].attr ("Label"), rowNames[m]);
            // Each frame starts 8 pixels above its knob row (92 against 100) and spans 680 pixels.
            EXPECT_EQ (frames[(size_t) m].bounds(), juce::Rectangle<int> (0, 92 + 70 * m, 680, 60));
        }
        EXPECT_EQ (frames[5].attr ("LabelColor"), "0xFFA3FFA8");

        EXPECT_EQ (only ("sld_Volume_3").typeElement()->getStringAttribute ("BackgroundColor"), "0xFF146A61");
        EXPECT_EQ (only ("sld_Volume").typeElement()->getStringAttribute ("NotchColor"), "0xFF282020");
        EXPECT_EQ (only ("sld_Volume").typeElement()->getStringAttribute ("InnerLabel"), "VOL");
    }

    TEST_F (ProductSkinTest, RestrictionsAndChoiceItems)
    {
        int restrictions = 0;
        for (const auto& w : widgets)
            restrictions += w.element->getChildByName ("Restriction") != nullptr ? 1 : 0;
        EXPECT_EQ (restrictions, 2);

        // The pad switch belongs on every desktop platform, Linux included.
        EXPECT_EQ (only ("btn_AlwaysShowPads").element->getChildByName ("Restriction")->getStringAttribute ("ShowIf"),
                   "Windows Mac Linux");
        EXPECT_EQ (only ("btn_OpenDeviceSettings").element->getChildByName ("Restriction")->getStringAttribute ("ShowIf"),
                   "Standalone");

        // Lists a choice widget's items as ID=Text in document order; an item with ID 0 and text
        // "-" appears in the file menu.
        auto items = [] (const Widget& w)
        {
            juce::StringArray result;
            for (const auto* item : w.typeElement()->getChildWithTagNameIterator ("Item"))
                result.add (item->getStringAttribute ("ID") + "=" + item->getStringAttribute ("Text"));
            return result;
        };
        EXPECT_EQ (items (only ("cmb_FileMenu")).joinIntoString ("|"),
                   "1=Initialize Program|2=Delete Program|3=Reload Factory Bank|0=-|10=User's Manual|11=About Tamber");
        EXPECT_EQ (items (only ("cmb_OctaveShift")).joinIntoString ("|"), "1=Normal|2=Octave Down|3=Octave Up");
        const auto channels = items (only ("cmb_MidiChannel"));
        ASSERT_EQ (channels.size(), 17);
        EXPECT_EQ (channels[0], "1=Channel 1");
        EXPECT_EQ (channels[15], "16=Channel 16");
        // The seventeenth item has ID 17, the same value the processor tests use as their
        // every-channel option.
        EXPECT_EQ (channels[16], "17=OMNI");
        EXPECT_EQ (items (only ("cmb_SelectProgram")).size(), 0);
        EXPECT_EQ (only ("cmb_FileMenu").typeElement()->getStringAttribute ("MenuMode"), "True");

        EXPECT_EQ (only ("lbl_VersionInfo").typeElement()->getAllSubText().trim(), "User's manual");
        // The settings title has no ID; its text is the element text of its Label child.
        bool titleFound = false;
        // Each Label on the SETTINGS page overwrites the result, so the last such label decides;
        // it must have no ID and carry the title text.
        for (const auto& w : widgets)
            if (w.page == "SETTINGS" && w.attr ("Type") == "Label")
                titleFound = w.attr ("ID").isEmpty() && w.typeElement()->getAllSubText().trim() == "GLOBAL AND SOUND SETTINGS";
        EXPECT_TRUE (titleFound);
    }

    // Picture sizes the pages are laid out for; the three last ones no widget names.
    const std::map<juce::String, int> pictureWidths {
        { "background.png", 1024 }, { "background_settings.png", 1024 },
        { "add_w64.png", 64 }, { "arrow_left_w128.png", 128 }, { "arrow_right_w128.png", 128 },
        { "cancel_w128.png", 128 }, { "gears_w128.png", 128 }, { "menu.png", 128 },
        { "search_w256.png", 256 }, { "text_w256.png", 256 },
        { "del_w64.png", 64 }, { "document_w256.png", 256 }, { "Tamber_Icon1024.png", 1024 },
    };

    // Returns an invalid Image when the file is not embedded; size is set by the lookup.
    juce::Image decodeEmbedded (const juce::String& fileName, int& size)
    {
        const char* data = Tamber::FindEmbeddedFile (fileName, size);
        return data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }

    TEST_F (ProductSkinTest, EveryPictureTheSkinNamesIsEmbeddedAtItsSize)
    {
        juce::StringArray named;
        // Only panels with a non-empty Background name a picture, which gives two backgrounds.
        for (const auto* panel : skin->getChildByName ("MainWindow")->getChildWithTagNameIterator ("Panel"))
            if (panel->getStringAttribute ("Background").isNotEmpty())
                named.addIfNotAlreadyThere (panel->getStringAttribute ("Background"));
        for (const auto& w : widgets)
            if (w.attr ("Type") == "SingleImgButton")
                named.addIfNotAlreadyThere (w.typeElement()->getStringAttribute ("ButtonImage"));
        // Two backgrounds plus the distinct button pictures make ten names, each counted once.
        EXPECT_EQ (named.size(), 10);

        for (const auto& name : named)
        {
            SCOPED_TRACE (name.toStdString());
            // Each named picture must have a planned width, so a picture the skin names but the
            // table lacks fails here.
            ASSERT_EQ (pictureWidths.count (name), 1u);
            int size = 0;
            const auto image = decodeEmbedded (name, size);
            ASSERT_TRUE (image.isValid());
            EXPECT_GT (size, 0);
            const int width = pictureWidths.at (name);
            EXPECT_EQ (image.getWidth(), width);
            // 1024-wide backgrounds are 1024 x 512; every other picture, including the 1024 icon,
            // is square.
            EXPECT_EQ (image.getHeight(), width == 1024 && name.startsWith ("background") ? 512 : width);
        }
    }

    TEST (ProductPicturesTest, IconsAreShapesOnATransparentGroundAndBackgroundsAreOpaque)
    {
        // Walks all thirteen table entries, so the three pictures no widget names are checked too.
        for (const auto& [name, width] : pictureWidths)
        {
            SCOPED_TRACE (name.toStdString());
            int size = 0;
            const auto image = decodeEmbedded (name, size);
            ASSERT_TRUE (image.isValid());
            EXPECT_LT (size, 1024 * 1024);

            const bool background = name.startsWith ("background");
            EXPECT_EQ (image.getWidth(), width);
            EXPECT_EQ (image.getHeight(), background ? 512 : width);
            // Backgrounds carry no alpha channel; every other picture must have one.
            EXPECT_EQ (image.hasAlphaChannel(), ! background);
            if (background)
                continue;

            // Some pixels solid, most of the square clear: a drawn shape, not an empty or filled tile.
            int solid = 0, clear = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto alpha = image.getPixelAt (x, y).getAlpha();
                    solid += alpha == 255 ? 1 : 0;
                    clear += alpha == 0 ? 1 : 0;
                }
            const int pixels = image.getWidth() * image.getHeight();
            // Solid means alpha 255 and clear means alpha 0. For a 64 x 64 picture, that is more
            // than 204 solid and 409 clear pixels out of 4096.
            EXPECT_GT (solid, pixels / 20);
            EXPECT_GT (clear, pixels / 10);
        }
    }
}
