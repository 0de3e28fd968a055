// A skin that is missing, empty or lacks the pages and widgets the editor places things on:
// the editor is built, lives and goes without touching what is not there.
#include "EditorFixture.h"
#include "PluginUITestSupport.h"

namespace
{
    struct SkinCase
    {
        const char* name;
        bool present;
        juce::String text;
        bool zeroByteFirst;  // the bytes start with a zero byte, so the text is empty
        int pages;           // built from the text
    };

    const juce::String knob = "<Parameter ID=\"sld_Volume\" Label=\"\" Type=\"CustomKnob\" PosX=\"10\" PosY=\"10\" Width=\"50\" Height=\"50\" Min=\"0\" Max=\"1\" Step=\"0\" Default=\"0\"/>";

    const SkinCase skinCases[] = {
        { "no skin resource", false, {}, false, 0 },
        { "empty skin text (a zero byte before the skin)", true, skintest::skinWithPanels ("<Panel ID=\"m\" Name=\"MAIN\" Color=\"0xFF202020\"/>"), true, 0 },
        { "not a skin", true, "<Nothing/>", false, 0 },
        { "no pages", true, skintest::skinWithPanels ({}), false, 0 },
        { "neither MAIN nor HELP", true, skintest::skinWithPanels ("<Panel ID=\"p\" Name=\"OTHER\" Color=\"0xFF202020\">" + knob + "</Panel>"), false, 1 },
        { "MAIN without program list, HELP without view", true,
          skintest::skinWithPanels ("<Panel ID=\"m\" Name=\"MAIN\" Color=\"0xFF202020\">" + knob + "</Panel>"
                                    "<Panel ID=\"h\" Name=\"HELP\" Color=\"0xFF202020\"/>"), false, 2 },
    };
}

TEST_F (EditorTest, AMissingEmptyOrIncompleteSkinNeverCrashesTheEditor)
{
    for (const auto& c : skinCases)
    {
        SCOPED_TRACE (c.name);
        skintest::ScopedSkinResources resources;
        if (c.present)
        {
            // (An empty block cannot be served: copying one is undefined in the framework.)
            juce::MemoryBlock bytes;
            if (c.zeroByteFirst)
                bytes.append ("", 1);
            bytes.append (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8());
            resources.add ("Tamber_xml", bytes);
        }

        {
            RecreateProcessor();
            auto& e = openEditor ({ { "AlwaysShowPads", "1" } });
            ASSERT_NE (e.pluginUI, nullptr);
            EXPECT_EQ (e.pluginUI->tabs->getNumTabs(), c.pages);
            EXPECT_EQ (e.programCombo, nullptr);
            EXPECT_EQ (e.helpBrowser.view, nullptr);
            EXPECT_EQ (e.getHeight(), 768);

            for (const auto* message : { "UpdateParameter=0", "UpdateUI", "ProgramChanged", "CloseDialog",
                                         "AlertDownload", "CloseDownloader", "CloseDialog" })
                e.actionListenerCallback (message);

            processor->triggeredModules.add (1);
            e.runTimerTickForTesting();
            for (const auto& size : { juce::Point<int> (2048, 1024), juce::Point<int> (0, 0), juce::Point<int> (1024, 512) })
                e.setSize (size.x, size.y);
            (void) guitest::snapshot (e);
        }
        editor.reset();
        EXPECT_FALSE (processor->editorIsOpen.load());
    }
}
