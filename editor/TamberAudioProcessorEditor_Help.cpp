// The help browser: the manual's pages in the skin's help view, with a history of the pages
// visited.
#include "TamberAudioProcessorEditor.h"

#include "ZelHtmlTextEdit.h"

void TamberAudioProcessorEditor::HtmlBrowser::LoadPage (const juce::String& pageName, bool isBack)
{
    // Not built yet: until then the help view stays empty.
    juce::ignoreUnused (pageName, isBack);
}

void TamberAudioProcessorEditor::HtmlBrowser::Back()
{
}

void TamberAudioProcessorEditor::HandleHelpLink (const juce::String& target)
{
    juce::ignoreUnused (target);
}
