// The stored global options as the editor shows them at construction, and the layout they choose.
#include "EditorFixture.h"

namespace
{
    // One set of stored global options and what the editor should show for it. The doubles are the
    // values the settings widgets report.
    struct OptionCase
    {
        const char* name;
        std::map<juce::String, juce::String> stored;
        int height;               // editor height
        double padsSwitch;        // "btn_AlwaysShowPads"
        double octaveShift;       // "cmb_OctaveShift"
        double midiChannel;       // "cmb_MidiChannel"
        double receiveMidiPC;     // "btn_ReceiveMidiPC"
        double resetAllPhases;    // "btn_ResetAllPhases"
    };

    // Only the exact text "1" chooses the pads layout of height 768. The octave control shows the
    // stored shift plus 1: "2" gives 3, "-1" gives 0, and no digits keeps the default of 1. A
    // channel is read from its digits after the space, so " 5" gives 5, and "omni" gives 0. With
    // nothing stored the channel shows 17. The flag "1x" counts as 1.
    const OptionCase optionCases[] = {
        { "nothing stored", {}, 512, 0, 1, 17, 1, 0 },
        { "pads exactly 1", { { "AlwaysShowPads", "1" } }, 768, 1, 1, 17, 1, 0 },
        { "pads 0", { { "AlwaysShowPads", "0" } }, 512, 0, 1, 17, 1, 0 },
        { "pads true", { { "AlwaysShowPads", "true" } }, 512, 0, 1, 17, 1, 0 },
        { "pads with a space", { { "AlwaysShowPads", " 1" } }, 512, 0, 1, 17, 1, 0 },
        { "octave up", { { "OctaveShift", "2" } }, 512, 0, 3, 17, 1, 0 },
        { "octave -1 has no item", { { "OctaveShift", "-1" } }, 512, 0, 0, 17, 1, 0 },
        { "octave without digits", { { "OctaveShift", "up" } }, 512, 0, 1, 17, 1, 0 },
        { "channel, flags, leading space", { { "MidiChannel", " 5" }, { "ReceiveMidiPC", "0" }, { "ResetAllPhases", "1x" } }, 512, 0, 1, 5, 0, 1 },
        { "channel without digits", { { "MidiChannel", "omni" } }, 512, 0, 1, 0, 1, 0 },
    };
}

TEST_F (EditorTest, StoredOptionsShowOnTheirControlsAndChooseTheLayout)
{
    for (const auto& c : optionCases)
    {
        SCOPED_TRACE (c.name);
        // The options are read when the editor is built, so each case needs a new fixture and a
        // new editor.
        TearDown();
        SetUp();
        auto& e = openEditor (c.stored);

        // Only the height follows the options; the width stays 1024.
        EXPECT_EQ (e.getWidth(), 1024);
        EXPECT_EQ (e.getHeight(), c.height);
        EXPECT_EQ (e.editorHeight, c.height);
        EXPECT_EQ (e.alwaysShowPads, c.height == 768);
        EXPECT_EQ (shownValue (widget ("SETTINGS", "btn_AlwaysShowPads")), c.padsSwitch);
        EXPECT_EQ (shownValue (widget ("SETTINGS", "cmb_OctaveShift")), c.octaveShift);
        EXPECT_EQ (shownValue (widget ("SETTINGS", "cmb_MidiChannel")), c.midiChannel);
        EXPECT_EQ (shownValue (widget ("SETTINGS", "btn_ReceiveMidiPC")), c.receiveMidiPC);
        EXPECT_EQ (shownValue (widget ("SETTINGS", "btn_ResetAllPhases")), c.resetAllPhases);

        // Whatever the layout, the skin shows at scale 1 in the top 512 pixels.
        EXPECT_EQ (e.pluginUI->getBoundsInParent(), juce::Rectangle<int> (0, 0, 1024, 512));
        // Showing the options changes nothing: no option is written back.
        EXPECT_EQ (processor->GetGlobalOption ("AlwaysShowPads", "absent"),
                   c.stored.count ("AlwaysShowPads") ? c.stored.at ("AlwaysShowPads") : juce::String ("absent"));
    }
}

// The drag that covers the whole range is as long as the slider is wide, or 400 pixels if the
// slider is narrower.
TEST_F (EditorTest, ASliderNeedsADragOfItsWidthButAtLeast400PixelsForItsWholeRange)
{
    auto& e = openEditor();

    // The narrowest and the widest slider that drag by distance.
    juce::Slider* narrowest = nullptr;
    juce::Slider* widest = nullptr;
    // Sliders with a rotary style other than plain Rotary, and without velocity mode, are the ones
    // that drag by distance.
    for (auto* page : e.pluginUI->panels)
        for (auto* child : page->getChildren())
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
                if (slider->isRotary() && slider->getSliderStyle() != juce::Slider::Rotary && ! slider->getVelocityBasedMode())
                {
                    if (narrowest == nullptr || slider->getWidth() < narrowest->getWidth()) narrowest = slider;
                    if (widest == nullptr || slider->getWidth() > widest->getWidth()) widest = slider;
                }
    ASSERT_NE (narrowest, nullptr);
    // At least one slider must be narrower than 400, so the 400-pixel minimum is exercised.
    ASSERT_LT (narrowest->getWidth(), 400);

    for (auto* slider : { narrowest, widest })
    {
        SCOPED_TRACE (slider->getComponentID().toStdString());
        // A slider 300 wide gets an extent of 400, and a quarter drag is 100 pixels. A slider 600
        // wide gets 600, and a quarter is 150.
        const float extent = (float) juce::jmax (slider->getWidth(), 400);
        // Starting at the minimum makes the proportion after the drag equal to the distance moved.
        slider->setValue (slider->getMinimum(), juce::dontSendNotification);

        // A quarter of the extent upwards moves a quarter of the range.
        const auto from = guitest::centreOf (*slider);
        guitest::pressMouse (*slider, from);
        guitest::dragMouse (*slider, from, from + juce::Point<float> (0.0f, -extent / 4.0f));
        guitest::releaseMouse (*slider, from + juce::Point<float> (0.0f, -extent / 4.0f), {}, true, from);

        // A quarter of the extent should cover 0.25 of the range, within 0.01 for rounding to the
        // slider's steps.
        EXPECT_NEAR (slider->valueToProportionOfLength (slider->getValue()), 0.25, 0.01);
    }
}
