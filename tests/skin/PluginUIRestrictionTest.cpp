// The restriction rule that decides whether a skin widget is built on this platform.
#include "PluginUITestSupport.h"
#include "PluginUI_Reader.h"

#include <gtest/gtest.h>

namespace
{
    // One row of the table: the ShowIf and HideIf attributes to write, and whether the widget is
    // expected in a plugin and in the application.
    struct RestrictionCase
    {
        const char* showIf;   // null: attribute absent
        const char* hideIf;
        bool shownInPlugin;
        bool shownStandalone;
    };

    // Builds a single-line Restriction element holding only the non-null attributes. The same text
    // is parsed as input and printed as the label of a failing row.
    juce::String restrictionElement (const RestrictionCase& c)
    {
        juce::XmlElement e ("Restriction");
        if (c.showIf != nullptr) e.setAttribute ("ShowIf", c.showIf);
        if (c.hideIf != nullptr) e.setAttribute ("HideIf", c.hideIf);
        return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }
}

// The platform text ends with a blank, and in the application "Standalone " comes before "Linux ".
TEST (PluginUIRestriction, PlatformTextNamesLinuxAndTheApplication)
{
    EXPECT_EQ (Tamber::SkinPlatformText (false), "Linux ");
    EXPECT_EQ (Tamber::SkinPlatformText (true), "Standalone Linux ");
}

// ShowIf and HideIf are split on whitespace, and each token is tested as a case-sensitive
// substring of the platform text. A present ShowIf needs a matching token, any HideIf match hides
// the widget, and hiding wins. For example, "Stand" occurs only in "Standalone Linux ", so that
// widget shows in the application alone.
TEST (PluginUIRestriction, RuleTable)
{
    const RestrictionCase cases[] =
    {
        { nullptr,                nullptr,      true,  true  },
        { "",                     "",           true,  true  },
        { "Standalone",           nullptr,      false, true  },
        { "Linux",                nullptr,      true,  true  },
        { "linux",                nullptr,      false, false }, // case-sensitive
        { "Windows Mac",          nullptr,      false, false }, // a skin must name Linux to be shown here
        { "Windows Mac Linux",    nullptr,      true,  true  },
        { nullptr,                "Linux",      false, false },
        { "Linux",                "Linux",      false, false }, // hiding wins
        { nullptr,                "Standalone", true,  false },
        { "Stand",                nullptr,      false, true  }, // substring
        { "inux",                 nullptr,      true,  true  },
        { "Windows  Mac",         nullptr,      true,  true  }, // the empty token between two blanks matches
        { "Windows ",             nullptr,      true,  true  }, // a trailing separator gives an empty last token
        { "\"Linux\"",            nullptr,      false, false }, // quotes stay in the token
        { "\"Standalone Linux\"", nullptr,      false, false },
        { "Windows\tLinux",       nullptr,      true,  true  },
        { "Windows\nStandalone",  nullptr,      false, true  },
        { "Linux",                "Windows",    true,  true  },
        { "Mac",                  "Stand",      false, false },
    };

    for (const auto& c : cases)
    {
        auto restriction = juce::parseXML (restrictionElement (c));
        ASSERT_NE (restriction, nullptr);
        const auto label = restrictionElement (c);

        EXPECT_EQ (! SkinReader::restrictionHides (*restriction, Tamber::SkinPlatformText (false)), c.shownInPlugin) << label;
        EXPECT_EQ (! SkinReader::restrictionHides (*restriction, Tamber::SkinPlatformText (true)), c.shownStandalone) << label;
    }
}

// The restriction element is found ignoring case, and only the first one counts, so each mode
// builds two of the three toggles.
TEST (PluginUIRestriction, ReaderSkipsHiddenWidgetsAndFindsTheElementIgnoringCase)
{
    const auto skin = skintest::skinWithParameters (
        "<Parameter ID=\"always\" Type=\"ToggleButton\"/>"
        "<Parameter ID=\"appOnly\" Type=\"ToggleButton\"><restriction ShowIf=\"Standalone\"/></Parameter>"
        "<Parameter ID=\"pluginOnly\" Type=\"ToggleButton\"><RESTRICTION HideIf=\"Standalone\"/>"
        "  <Restriction ShowIf=\"nothing\"/></Parameter>"); // only the first restriction counts

    for (bool standalone : { false, true })
    {
        skintest::ScopedStandalone mode (standalone);
        PluginUI ui;
        ui.ParseXmlUI (skin);
        auto* page = ui.panels[0];
        ASSERT_NE (page, nullptr);

        EXPECT_NE (skintest::onPage (*page, "always"), nullptr);
        EXPECT_EQ (skintest::onPage (*page, "appOnly") != nullptr, standalone);
        EXPECT_EQ (skintest::onPage (*page, "pluginOnly") != nullptr, ! standalone);
        EXPECT_EQ (ui.toggleButtons.size(), 2);
    }
}
