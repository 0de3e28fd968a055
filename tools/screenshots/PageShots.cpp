#include "PageShots.h"

#include "TamberAudioProcessorEditor.h"

namespace Screenshots
{
    juce::StringArray PageNames (TamberAudioProcessorEditor& editor)
    {
        if (editor.pluginUI == nullptr || editor.pluginUI->tabs == nullptr)
            return {};
        return editor.pluginUI->tabs->getTabNames();
    }

    juce::Image RenderPage (TamberAudioProcessorEditor& editor, const juce::String& pageName)
    {
        if (! PageNames (editor).contains (pageName))
            return {};

        editor.pluginUI->setCurrentTabByName (pageName);

        // Page changes, fades and repaints arrive through the message loop.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }

    juce::String FileNameForPage (const juce::String& pageName)
    {
        return pageName.trim().toLowerCase().replaceCharacter (' ', '-') + ".png";
    }
}
