#pragma once

// The editor's tests: a real processor (in a fresh HOME, so options and programs start from
// nothing) and the real editor on it, built from the embedded skin.

#include "GuiTestSupport.h"
#include "PluginProcessor.h"
#include "TamberAudioProcessorEditor.h"
#include "TempHome.h"
#include "ZelCustomComboBox.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>

class EditorTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        guitest::ignoreXErrors();
        processor = std::make_unique<TamberAudioProcessor>();
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        TempHomeTest::TearDown();
    }

    // A fresh processor (the editor first goes), for tests that build several editors.
    void RecreateProcessor()
    {
        editor.reset();
        processor = std::make_unique<TamberAudioProcessor>();
    }

    // Stores the global options, then builds the editor on the processor. The data folder has no
    // cymbal data file, so a first start would open the modal download question over the skin;
    // unless a test is about that question, it counts as answered.
    TamberAudioProcessorEditor& openEditor (const std::map<juce::String, juce::String>& options = {})
    {
        if (downloadQuestionAnswered && options.count ("DownloadAlert") == 0)
            processor->SetGlobalOption ("DownloadAlert", "1");
        for (const auto& [key, value] : options)
            processor->SetGlobalOption (key, value);
        editor = std::make_unique<TamberAudioProcessorEditor> (*processor);
        return *editor;
    }

    // The first widget with that identifier on a page of the skin; null when none has it.
    juce::Component* widget (const juce::String& page, const juce::String& id) const
    {
        auto* content = editor->pluginUI->tabs->getTabContentComponentByTabName (page);
        return content != nullptr ? editor->pluginUI->getChildComponentByID (id, content, 0) : nullptr;
    }

    // What a widget shows: a button's toggle state (1 or 0), a combo box's selected item, a
    // slider's value. NaN for anything else.
    static double shownValue (juce::Component* component)
    {
        if (auto* button = dynamic_cast<juce::Button*> (component))
            return button->getToggleState() ? 1.0 : 0.0;
        if (auto* combo = dynamic_cast<ZelCustomComboBox*> (component))
            return combo->selectedId;
        if (auto* slider = dynamic_cast<juce::Slider*> (component))
            return slider->getValue();
        return std::numeric_limits<double>::quiet_NaN();
    }

    std::unique_ptr<TamberAudioProcessor> processor;
    std::unique_ptr<TamberAudioProcessorEditor> editor;
    bool downloadQuestionAnswered = true;
};
