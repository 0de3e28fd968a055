/*
 * Opens an editor on a fresh processor and checks the skin's size, the hidden dialog and bubble
 * placed on the skin, the version label, and the running timer.
 */
#include "EditorFixture.h"

#include "TamberParameters.h"

TEST_F (EditorTest, ConstructionBuildsTheSkinAndOpensTheEditorToTheProcessor)
{
    auto& e = openEditor();

    EXPECT_EQ (e.getWidth(), 1024);
    EXPECT_EQ (e.getHeight(), 512);
    ASSERT_NE (e.pluginUI, nullptr);
    EXPECT_EQ (e.pluginUI->getBounds(), juce::Rectangle<int> (0, 0, 1024, 512));
    EXPECT_EQ (e.pluginUI->tabs->getTabBarDepth(), 0);
    EXPECT_NE (e.programCombo, nullptr);
    EXPECT_NE (e.helpBrowser.view, nullptr);

    ASSERT_NE (e.dialog, nullptr);
    // Both overlays are children of the skin, so they take on its scaling transform.
    EXPECT_EQ (e.dialog->getParentComponent(), e.pluginUI.get());
    EXPECT_FALSE (e.dialog->isVisible());
    ASSERT_NE (e.bubble, nullptr);
    EXPECT_EQ (e.bubble->getParentComponent(), e.pluginUI.get());
    EXPECT_FALSE (e.bubble->isVisible());

    auto* version = dynamic_cast<juce::Label*> (widget ("HELP", "lbl_VersionInfo"));
    ASSERT_NE (version, nullptr);
    EXPECT_EQ (version->getText(), "v.1.1.0");

    EXPECT_TRUE (e.isTimerRunning());
    // An interval of 33 milliseconds gives about 30 ticks a second.
    EXPECT_EQ (e.getTimerInterval(), 33);
    EXPECT_TRUE (processor->editorIsOpen.load());
}
