// The reader's control types on small skins with generated pictures: which list each widget
// lands in, identity, bounds, the slider set-up (range, default, double-click value, drag
// length), value reports of every button kind, captions, shadows and dropped widgets.
#include "GuiTestSupport.h"
#include "PluginUITestSupport.h"
#include "PluginUI_Widgets.h"
#include "ZelCustomKnob.h"
#include "ZelCustomSlider.h"
#include "ZelSquareButton2.h"

#include <gtest/gtest.h>

namespace
{
    // Pictures every case may name: a 64-frame knob strip, a 4-frame button strip, a fader
    // handle and track, and an icon.
    void addPictures (skintest::ScopedSkinResources& resources)
    {
        // The skins below name these pictures knob.png, button.png, handle.png, track.png and
        // icon.png. The knob strip is 50 pixels wide and 64 × 50 = 3200 tall, so with Frames="64"
        // a frame is 50 high, and with no Frames the whole strip is one 3200-high frame.
        resources.add ("knob_png", guitest::encodePng (guitest::makePictureStrip (64, 50, 50)));
        // An 80-pixel-high strip. A latching button with Frames="4" cuts it into four 20-pixel
        // frames, and a momentary one cuts it into two 40-pixel frames.
        resources.add ("button_png", guitest::encodePng (guitest::makePictureStrip (4, 20, 20)));
        // The handle is 20 high, so the travel of a picture fader is its height less 20. A
        // 200-high fader gets 180 and a 100-high fader gets 80.
        resources.add ("handle_png", guitest::encodePng (guitest::makeSolidPicture (30, 20, juce::Colours::yellow)));
        // A valid background for the fader's track, which the reader keeps in backgroundImage.
        resources.add ("track_png", guitest::encodePng (guitest::makeSolidPicture (30, 200, juce::Colours::blue)));
        // Its width of 64 is what a square button's icon is checked against.
        resources.add ("icon_png", guitest::encodePng (guitest::makeSolidPicture (64, 32, juce::Colours::orange)));
    }

    // Valid only after read has passed its check that the skin gave exactly one panel.
    juce::Component& mainPage (PluginUI& ui) { return *ui.panels[0]; }

    template <typename T>
    T* widget (PluginUI& ui, const juce::String& id = "w")
    {
        // Null both when nothing on the page has the ID and when the widget found is not a T.
        return dynamic_cast<T*> (skintest::onPage (mainPage (ui), id));
    }

    juce::Label* caption (PluginUI& ui, const juce::String& id = "w")
    {
        // The reader files a caption under "label_for_" plus the widget's ID. Null means no
        // caption was made.
        return dynamic_cast<juce::Label*> (skintest::onPage (mainPage (ui), "label_for_" + id));
    }

    // Clicks whatever the page's hit test finds at the widget's centre, as real input would.
    void clickThroughPage (PluginUI& ui, juce::Component& target)
    {
        // getComponentAt finds nothing on an invisible component, so the page is shown first.
        auto& page = mainPage (ui);
        page.setVisible (true);
        // The target's bounds are in the page's coordinates, which holds for a direct child of the
        // page.
        const auto centre = target.getBounds().getCentre();
        // Nothing is clicked when the hit test lands on the page itself. This lets a widget that
        // refuses the pointer (Mouse="false") show up as a click that reports nothing.
        if (auto* hit = page.getComponentAt (centre); hit != nullptr && hit != &page)
            guitest::clickMouse (*hit, hit->getLocalPoint (&page, centre).toFloat());
    }

    // Each test calls read once. The skin resources and the PluginUI live until the test ends.
    struct ControlsReaderFixture : ::testing::Test
    {
        // Holds the pictures that addPictures registers, for the widgets to load while the skin is
        // parsed.
        skintest::ScopedSkinResources resources;
        std::unique_ptr<PluginUI> ui;

        void read (const juce::String& parameters)
        {
            // The pictures must be in place before ParseXmlUI runs, because the widgets load them
            // while being built.
            addPictures (resources);
            ui = std::make_unique<PluginUI>();
            ui->setVisible (true); // as in the editor: the pages take their size from a visible host
            // skinWithParameters wraps the given Parameter elements in a whole skin with one page.
            ui->ParseXmlUI (skintest::skinWithParameters (parameters));
            // A fatal assertion inside this helper returns only from read. The calling test goes
            // on, and its own ASSERTs on the widgets stop it.
            ASSERT_EQ (ui->panels.size(), 1);
        }
    };

    //==============================================================================
    struct SliderCase
    {
        // Used both as the test's name and by PrintTo.
        const char* name;
        // Written as the Parameter's Type. sliderIn also uses it to pick the list the widget
        // should land in.
        const char* type;
        // The child element that sets the widget up. It is pasted into the Parameter unchanged.
        const char* typeElement;
        int width, height;
        // The bounds expected after reading. These can differ from PosX/PosY/Width/Height: in
        // SliderHorizontal a LabelWidth of 60 moves x from 10 to 70 and narrows 200 to 140.
        juce::Rectangle<int> bounds;
        // The expected getMouseDragSensitivity. The cases show it is not simply the widget's
        // length: a 30×200 picture fader expects 128.
        int dragLength;
        int textBoxWidth; // -1: no text box
        int decimals;     // -1: not checked
        // Written as the Parameter's Step. With "0.1", SliderStepped expects one decimal in its
        // text box.
        const char* step = "0";
    };

    // Lets gtest print a failing case by its name instead of dumping the struct's bytes.
    void PrintTo (const SliderCase& c, std::ostream* os) { *os << c.name; }

    // Returns null unless the list for the type holds exactly one widget. A widget filed in the
    // wrong list, or filed twice, therefore fails the test's ASSERT_NE.
    juce::Slider* sliderIn (PluginUI& ui, const juce::String& type)
    {
        if (type == "ImgKnob")
            return ui.imgKnobs.size() == 1 ? ui.imgKnobs[0] : nullptr;
        if (type == "ImgSlider")
            return ui.imgSliders.size() == 1 ? ui.imgSliders[0] : nullptr;
        // Slider, CustomSlider and CustomKnob all land in the same sliders list.
        return ui.sliders.size() == 1 ? ui.sliders[0] : nullptr;
    }
}

class ControlsReadSliders : public ControlsReaderFixture, public ::testing::WithParamInterface<SliderCase> {};

TEST_P (ControlsReadSliders, ListIdentityBoundsRangeDefaultDragLengthAndReports)
{
    const auto c = GetParam();
    // Every case shares the range 0 to 10 with default 2.5, so the value, double-click and drag
    // checks below use the same numbers.
    read (juce::String ("<Parameter ID=\"w\" Label=\"Level\" Type=\"") + c.type + "\" PosX=\"10\" PosY=\"20\" Width=\""
          + juce::String (c.width) + "\" Height=\"" + juce::String (c.height) + "\" Min=\"0\" Max=\"10\" Step=\"" + c.step
          + "\" Default=\"2.5\">" + c.typeElement + "</Parameter>");

    auto* slider = sliderIn (*ui, c.type);
    ASSERT_NE (slider, nullptr);
    // The widget in the list must be the same object the page finds by its ID.
    EXPECT_EQ (skintest::onPage (mainPage (*ui), "w"), slider);
    // The widget's name comes from the Parameter's Label.
    EXPECT_EQ (slider->getName(), "Level");
    EXPECT_EQ (slider->getBounds(), c.bounds);
    EXPECT_EQ (slider->getMouseDragSensitivity(), c.dragLength);
    EXPECT_EQ (slider->getMinimum(), 0.0);
    EXPECT_EQ (slider->getMaximum(), 10.0);
    EXPECT_DOUBLE_EQ (slider->getValue(), 2.5);
    EXPECT_TRUE (slider->isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (slider->getDoubleClickReturnValue(), 2.5);
    // A case with textBoxWidth -1 must have no text box at all. Any other case checks only the
    // box's width.
    if (c.textBoxWidth < 0)
        EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::NoTextBox);
    else
        EXPECT_EQ (slider->getTextBoxWidth(), c.textBoxWidth);
    if (c.decimals >= 0)
        EXPECT_EQ (slider->getNumDecimalPlacesToDisplay(), c.decimals);

    // The recorder is attached after building. An empty report list then shows that setting the
    // initial value did not call the callback.
    skintest::Recorder recorder (*ui);
    EXPECT_TRUE (recorder.reports.empty()) << "building reports nothing";

    // A drag of the full drag length from the middle moves the value by the whole range.
    slider->setValue (5.0, juce::dontSendNotification);
    const auto from = guitest::centreOf (*slider);
    const bool horizontal = slider->getSliderStyle() == juce::Slider::LinearHorizontal;
    // Horizontal sliders are dragged right and all others up. A quarter of the drag length is a
    // quarter of the range of 10, so the value should go from 5 to 7.5. For a drag length of 128
    // that is a 32-pixel move.
    const auto to = horizontal ? from + juce::Point<float> ((float) c.dragLength / 4.0f, 0.0f)
                               : from - juce::Point<float> (0.0f, (float) c.dragLength / 4.0f);
    guitest::pressMouse (*slider, from);
    guitest::dragMouse (*slider, from, to);
    // The release carries the press position as where the mouse went down, so it ends one whole
    // drag gesture.
    guitest::releaseMouse (*slider, to, juce::ModifierKeys::leftButtonModifier, true, from);
    // (The framework's own linear slider jumps to the pointer instead.)
    if (! slider->getSliderSnapsToMousePosition() || slider->isRotary())
        EXPECT_NEAR (slider->getValue(), 7.5, 0.05);
    // Even where the value check is skipped, the drag must end with a TMB report for "w" that
    // carries the slider's current value.
    ASSERT_FALSE (recorder.reports.empty());
    EXPECT_EQ (recorder.reports.back().code, "TMB");
    EXPECT_EQ (recorder.reports.back().id, "w");
    EXPECT_NEAR (recorder.reports.back().value, slider->getValue(), 1e-9);

    // A double click returns to the default and reports it (the fader does so asynchronously).
    guitest::doubleClickMouse (*slider, from);
    // pumpUntil runs the message loop until the last report carries the default. This gives an
    // asynchronous report time to arrive.
    EXPECT_TRUE (guitest::pumpUntil ([&] { return recorder.reports.back().value == 2.5; }));
    EXPECT_DOUBLE_EQ (slider->getValue(), 2.5);
}

// The lambda turns each case's name into the test's name. SliderVertical keeps its bounds despite
// LabelWidth, and CustomKnobWithTextBox's text box spans the knob's whole 60-pixel width.
INSTANTIATE_TEST_SUITE_P (Types, ControlsReadSliders, ::testing::Values (
    SliderCase { "ImgKnob40x40", "ImgKnob", "<ImgKnob KnobImage=\"knob.png\" Frames=\"64\"/>", 40, 40, { 10, 20, 40, 40 }, 128, -1, -1 },
    SliderCase { "ImgKnob200x60", "ImgKnob", "<ImgKnob KnobImage=\"knob.png\" Frames=\"64\"/>", 200, 60, { 10, 20, 200, 60 }, 200, -1, -1 },
    SliderCase { "ImgSlider30x200", "ImgSlider", "<ImgSlider SliderImage=\"handle.png\"/>", 30, 200, { 10, 20, 30, 200 }, 128, -1, -1 },
    SliderCase { "ImgSlider30x100", "ImgSlider", "<ImgSlider SliderImage=\"handle.png\"/>", 30, 100, { 10, 20, 30, 100 }, 100, -1, -1 },
    SliderCase { "SliderVertical", "Slider", "<Slider Orientation=\"Vertical\" LabelWidth=\"60\" ShowLabel=\"Left\"/>", 30, 200, { 10, 20, 30, 200 }, 200, -1, 2 },
    SliderCase { "SliderHorizontal", "Slider", "<Slider LabelWidth=\"60\"/>", 200, 30, { 70, 20, 140, 30 }, 200, 40, 2 },
    SliderCase { "SliderStepped", "Slider", "<Slider/>", 200, 30, { 10, 20, 200, 30 }, 200, 40, 1, "0.1" },
    SliderCase { "CustomSlider", "CustomSlider", "<CustomSlider Color=\"0xFF88938D\"/>", 150, 30, { 10, 20, 150, 30 }, 150, -1, -1 },
    SliderCase { "CustomKnob", "CustomKnob", "<CustomKnob/>", 60, 60, { 10, 20, 60, 60 }, 128, -1, -1 },
    SliderCase { "CustomKnobWithTextBox", "CustomKnob", "<CustomKnob ShowTextBox=\"true\"/>", 60, 80, { 10, 20, 60, 80 }, 128, 60, -1 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
namespace
{
    struct ButtonCase
    {
        const char* name;
        // The whole Parameter element, passed to read unchanged.
        const char* parameter; // a Parameter with ID "w"
        bool latching;
        // Checked only when the widget is a juce::Button.
        bool startsOn;
        // The value of the single TMB report one click should give.
        double reportAfterClick; // < 0: no report at all
    };

    void PrintTo (const ButtonCase& c, std::ostream* os) { *os << c.name; }
}

class ControlsReadButtons : public ControlsReaderFixture, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P (ControlsReadButtons, InitialStateAndWhatAClickReports)
{
    const auto c = GetParam();
    // Each case brings its own complete Parameter. The bounds come from CONTROLS_BOUNDS, defined
    // below.
    read (c.parameter);

    auto* target = skintest::onPage (mainPage (*ui), "w");
    ASSERT_NE (target, nullptr);
    EXPECT_EQ (target->getBounds(), juce::Rectangle<int> (10, 20, 40, 30));

    // A widget that is not a juce::Button skips the check of its starting state.
    if (auto* button = dynamic_cast<juce::Button*> (target))
        EXPECT_EQ (button->getToggleState(), c.startsOn);

    skintest::Recorder recorder (*ui);
    EXPECT_TRUE (recorder.reports.empty());

    // The click goes through the page's hit test, as real input would, rather than straight to the
    // widget.
    clickThroughPage (*ui, *target);

    if (c.reportAfterClick < 0.0)
    {
        EXPECT_TRUE (recorder.reports.empty());
        return;
    }

    // One click gives exactly one report. A press and a release that each report would fail here.
    ASSERT_EQ (recorder.reports.size(), 1u);
    EXPECT_EQ (recorder.reports[0].code, "TMB");
    EXPECT_EQ (recorder.reports[0].id, "w");
    // Plain equality works because the expected values are the exact numbers 0 and 1.
    EXPECT_EQ (recorder.reports[0].value, c.reportAfterClick);

    // The callback is looked up when the click happens: without one, a click reports nothing.
    ui->onValueChanged = nullptr;
    // No expectation follows. The case passes as long as the click runs without a callback set.
    clickThroughPage (*ui, *target);
}

// A string fragment that joins its neighbours by literal concatenation. It places every widget at
// x 10, y 20, 40 wide and 30 high.
#define CONTROLS_BOUNDS " PosX=\"10\" PosY=\"20\" Width=\"40\" Height=\"30\""

// Default 0.5 counts as on for a latching button, whose click then reports 0. A momentary button
// starts off even with Default 1 and reports 0 after a whole click. A SquareButton latches only
// when ButtonType is absent. A SingleImgButton with Mouse="false" reports nothing.
INSTANTIATE_TEST_SUITE_P (Types, ControlsReadButtons, ::testing::Values (
    ButtonCase { "ImgButtonLatchingHalfDefault", "<Parameter ID=\"w\" Type=\"ImgButton\" Default=\"0.5\"" CONTROLS_BOUNDS "><ImgButton ButtonImage=\"button.png\" ButtonType=\"Latch\" Frames=\"4\"/></Parameter>", true, true, 0.0 },
    ButtonCase { "ImgButtonLatchingOff", "<Parameter ID=\"w\" Type=\"ImgButton\" Default=\"0\"" CONTROLS_BOUNDS "><ImgButton ButtonImage=\"button.png\" ButtonType=\"Latch\" Frames=\"4\"/></Parameter>", true, false, 1.0 },
    ButtonCase { "ImgButtonMomentary", "<Parameter ID=\"w\" Type=\"ImgButton\" Default=\"1\"" CONTROLS_BOUNDS "><ImgButton ButtonImage=\"button.png\" Frames=\"4\"/></Parameter>", false, false, 0.0 },
    ButtonCase { "SquareButtonLatchesWithoutButtonType", "<Parameter ID=\"w\" Type=\"SquareButton\" Label=\"Go\" Default=\"0.5\"" CONTROLS_BOUNDS "><SquareButton/></Parameter>", true, true, 0.0 },
    ButtonCase { "SquareButtonEmptyButtonTypeIsMomentary", "<Parameter ID=\"w\" Type=\"SquareButton\" Label=\"Go\" Default=\"0.5\"" CONTROLS_BOUNDS "><SquareButton ButtonType=\"\"/></Parameter>", false, false, 0.0 },
    ButtonCase { "SquareButtonOtherButtonTypeIsMomentary", "<Parameter ID=\"w\" Type=\"SquareButton\" Label=\"Go\"" CONTROLS_BOUNDS "><SquareButton ButtonType=\"Push\"/></Parameter>", false, false, 0.0 },
    ButtonCase { "SingleImgButton", "<Parameter ID=\"w\" Type=\"SingleImgButton\" Label=\"Menu\"" CONTROLS_BOUNDS "><SingleImgButton ButtonImage=\"icon.png\"/></Parameter>", false, false, 0.0 },
    ButtonCase { "SingleImgButtonWithoutMouse", "<Parameter ID=\"w\" Type=\"SingleImgButton\"" CONTROLS_BOUNDS "><SingleImgButton ButtonImage=\"icon.png\" Mouse=\"false\"/></Parameter>", false, false, -1.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ControlsReaderFixture, PictureButtonsTakeTheirFramesOpacityAndLists)
{
    // m is momentary and reversed, l is latching, and s is a single-picture button at opacity
    // 0.25.
    read ("<Parameter ID=\"m\" Type=\"ImgButton\"" CONTROLS_BOUNDS "><ImgButton ButtonImage=\"button.png\" Frames=\"4\" Action=\"Reversed\"/></Parameter>"
          "<Parameter ID=\"l\" Type=\"ImgButton\"" CONTROLS_BOUNDS "><ImgButton ButtonImage=\"button.png\" ButtonType=\"Latch\" Frames=\"4\"/></Parameter>"
          "<Parameter ID=\"s\" Label=\"Menu\" Type=\"SingleImgButton\"" CONTROLS_BOUNDS "><SingleImgButton ButtonImage=\"icon.png\" Opacity=\"0.25\"/></Parameter>");

    // Only two entries, because the SingleImgButton goes to its own list.
    ASSERT_EQ (ui->imgButtons.size(), 2);
    // Frames="4" is ignored for a momentary button. The 80-high strip becomes 2 frames of 80 / 2 =
    // 40.
    EXPECT_EQ (ui->imgButtons[0]->frames, 2) << "a momentary button reads its strip as two frames";
    EXPECT_EQ (ui->imgButtons[0]->frameHeight, 40);
    EXPECT_TRUE (ui->imgButtons[0]->reversed);
    EXPECT_EQ (ui->imgButtons[1]->frames, 4);
    // A latching button uses all four frames: 80 / 4 = 20.
    EXPECT_EQ (ui->imgButtons[1]->frameHeight, 20);

    ASSERT_EQ (ui->singleImgButtons.size(), 1);
    EXPECT_FLOAT_EQ (ui->singleImgButtons[0]->opacity, 0.25f);
    EXPECT_EQ (ui->singleImgButtons[0]->getName(), "Menu");
    EXPECT_EQ (ui->singleImgButtons[0]->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_TRUE (ui->labels.isEmpty()) << "picture buttons have no caption";
}

TEST_F (ControlsReaderFixture, ImgKnobFramesDirectionAndDisabling)
{
    // a has no Frames. b has 64 frames and is reversed and disabled. Neither gives a Default.
    read ("<Parameter ID=\"a\" Type=\"ImgKnob\" Max=\"1\"" CONTROLS_BOUNDS "><ImgKnob KnobImage=\"knob.png\"/></Parameter>"
          "<Parameter ID=\"b\" Type=\"ImgKnob\" Max=\"1\"" CONTROLS_BOUNDS "><ImgKnob KnobImage=\"knob.png\" Frames=\"64\" Action=\"Reversed\" Disabled=\"true\"/></Parameter>");

    ASSERT_EQ (ui->imgKnobs.size(), 2);
    EXPECT_EQ (ui->imgKnobs[0]->frames, 1) << "no Frames: the strip is one frame";
    // One frame takes the strip's whole height of 64 × 50 = 3200.
    EXPECT_EQ (ui->imgKnobs[0]->frameHeight, 64 * 50);
    EXPECT_TRUE (ui->imgKnobs[0]->isEnabled());
    EXPECT_EQ (ui->imgKnobs[1]->frameHeight, 50);
    EXPECT_TRUE (ui->imgKnobs[1]->reversed);
    EXPECT_FALSE (ui->imgKnobs[1]->isEnabled());
    // With 64 frames numbered 0 to 63, a reversed knob shows its last frame where an ordinary one
    // shows frame 0.
    EXPECT_EQ (ui->imgKnobs[1]->frameForCurrentValue(), 63) << "reversed at its minimum";
}

//==============================================================================
namespace
{
    struct SquareCaptionCase
    {
        const char* name;
        const char* typeElement;
        // Written as the Parameter's Label. It is expected as both the button's text and its name
        // in every case.
        const char* label;
        // Whether a label_for_w caption is expected at all.
        bool hasCaption;
        // Above means the caption's left edge is at 100 and its bottom at the button's top.
        // Otherwise its right edge is at the button's left and its top at 100.
        bool captionAbove;
        // The expected textOff and textOn, each of which may fall back to the Label or stay empty.
        const char* offText;
        const char* onText;
    };

    void PrintTo (const SquareCaptionCase& c, std::ostream* os) { *os << c.name; }
}

class ControlsReadSquareButtonTexts : public ControlsReaderFixture, public ::testing::WithParamInterface<SquareCaptionCase> {};

TEST_P (ControlsReadSquareButtonTexts, TextsAndTheCaptionRule)
{
    const auto c = GetParam();
    // The button is placed at 100,100, 60 wide and 30 high, so the caption checks below compare
    // against 100.
    read (juce::String ("<Parameter ID=\"w\" Type=\"SquareButton\" Label=\"") + c.label + "\" PosX=\"100\" PosY=\"100\" Width=\"60\" Height=\"30\">"
          + c.typeElement + "</Parameter>");

    auto* button = widget<ZelSquareButton2> (*ui);
    ASSERT_NE (button, nullptr);
    // A SquareButton is filed among the toggle buttons.
    ASSERT_EQ (ui->toggleButtons.size(), 1);
    EXPECT_EQ (button->getButtonText(), c.label);
    EXPECT_EQ (button->getName(), c.label);
    EXPECT_EQ (button->textOff, c.offText);
    EXPECT_EQ (button->textOn, c.onText);

    auto* label = caption (*ui);
    // Compares the caption's presence with the case, so an unexpected caption fails as surely as a
    // missing one.
    ASSERT_EQ (label != nullptr, c.hasCaption);
    if (label == nullptr)
        return;

    EXPECT_EQ (label->getText(), c.label);
    if (c.captionAbove)
    {
        EXPECT_EQ (label->getX(), 100);
        EXPECT_EQ (label->getBottom(), 100);
    }
    else
    {
        EXPECT_EQ (label->getRight(), 100);
        EXPECT_EQ (label->getY(), 100);
    }
}

// A caption appears only when the Label, TextOn and TextOff are all given. It goes left with an
// empty LabelPosition and above otherwise. Without TextOn and TextOff both texts show the Label,
// TextOff alone serves for both states, and TextOn alone leaves the off text empty.
INSTANTIATE_TEST_SUITE_P (Cases, ControlsReadSquareButtonTexts, ::testing::Values (
    SquareCaptionCase { "AllThreeGiveACaptionAbove", "<SquareButton TextOn=\"ON\" TextOff=\"OFF\"/>", "Mode", true, true, "OFF", "ON" },
    SquareCaptionCase { "EmptyLabelPositionPutsItLeft", "<SquareButton TextOn=\"ON\" TextOff=\"OFF\" LabelPosition=\"\"/>", "Mode", true, false, "OFF", "ON" },
    SquareCaptionCase { "NoTextsShowTheLabel", "<SquareButton/>", "Mode", false, true, "Mode", "Mode" },
    SquareCaptionCase { "OnlyTextOffIsBothTexts", "<SquareButton TextOff=\"OFF\"/>", "Mode", false, true, "OFF", "OFF" },
    SquareCaptionCase { "OnlyTextOnLeavesTheOffTextEmpty", "<SquareButton TextOn=\"ON\"/>", "Mode", false, true, "", "ON" }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (ControlsReaderFixture, SquareButtonColourIconDisablingAndShadow)
{
    // The Shadow list is colour, radius, x offset and y offset. b names a picture that is not
    // among the resources.
    read ("<Parameter ID=\"a\" Type=\"SquareButton\" Label=\"A\"" CONTROLS_BOUNDS " Shadow=\"0x80000000,10,2,2\">"
          "<SquareButton Color=\"0xFF3060A0\" ButtonImage=\"icon.png\" Disabled=\"true\"/></Parameter>"
          "<Parameter ID=\"b\" Type=\"SquareButton\" Label=\"B\"" CONTROLS_BOUNDS "><SquareButton ButtonImage=\"missing.png\"/></Parameter>");

    auto* a = widget<ZelSquareButton2> (*ui, "a");
    auto* b = widget<ZelSquareButton2> (*ui, "b");
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (a->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff3060a0));
    EXPECT_EQ (b->findColour (juce::TextButton::buttonColourId), juce::Colour (0x00000000)) << "no Color: transparent";
    // A missing icon leaves the square button without one, but the button is still built, unlike
    // the picture widgets that are dropped.
    EXPECT_TRUE (a->icon.isValid());
    EXPECT_EQ (a->icon.getWidth(), 64);
    EXPECT_FALSE (b->icon.isValid());
    EXPECT_FALSE (a->isEnabled());
    EXPECT_TRUE (b->isEnabled());

    // Only a gives a Shadow, so b gets no shadower.
    ASSERT_EQ (ui->shadowers.size(), 1);
    auto* shadower = ui->shadowers[0];
    // The 10,20,40,30 target is grown by the radius of 10 on each side to 0,10,60,50, then moved
    // by the 2,2 offset.
    EXPECT_EQ (shadower->getBounds(), juce::Rectangle<int> (2, 12, 60, 50));
    // The target sits at 10 − 2 = 8 and 20 − 12 = 8 inside the shadower, so the shape takes the
    // target's 40 by 30 there.
    EXPECT_EQ (shadower->getShape().getBounds(), juce::Rectangle<float> (8.0f, 8.0f, 40.0f, 30.0f));
    EXPECT_EQ (shadower->getShadow().colour, juce::Colour (0x80000000));
    auto& page = mainPage (*ui);
    EXPECT_EQ (page.getIndexOfChildComponent (shadower) + 1, page.getIndexOfChildComponent (a)) << "directly behind its button";
}

//==============================================================================
TEST_F (ControlsReaderFixture, CustomKnobColoursInnerLabelShadowAndCaption)
{
    // a's Shadow has spaces after its commas. b's Shadow gives only a colour, and b has no Label.
    read ("<Parameter ID=\"a\" Label=\"Tune\" Type=\"CustomKnob\" PosX=\"100\" PosY=\"100\" Width=\"50\" Height=\"50\" Shadow=\"0x80000000, 10, 2, 2\">"
          "<CustomKnob BackgroundColor=\"0xFF102030\" OutlineColor=\"\" NotchColor=\"0xFFFF0000\" InnerLabel=\"HP\"/></Parameter>"
          "<Parameter ID=\"b\" Type=\"CustomKnob\" PosX=\"200\" PosY=\"100\" Width=\"50\" Height=\"50\" Shadow=\"0xFF000000\">"
          "<CustomKnob LabelPosition=\"Left\"/></Parameter>");

    auto* a = widget<ZelCustomKnob> (*ui, "a");
    auto* b = widget<ZelCustomKnob> (*ui, "b");
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    // Custom knobs land in the plain sliders list.
    EXPECT_EQ (ui->sliders.size(), 2);

    EXPECT_EQ (a->findKnobColour (juce::Slider::backgroundColourId), juce::Colour (0xff102030));
    EXPECT_EQ (a->findKnobColour (juce::Slider::textBoxOutlineColourId), juce::Colour (0xff606060)) << "empty: the knob's own";
    EXPECT_EQ (a->findKnobColour (juce::Slider::thumbColourId), juce::Colour (0xffff0000));
    EXPECT_EQ (a->innerLabel, "HP");
    // With no BackgroundColor the knob keeps its own 0xff404040.
    EXPECT_EQ (b->findKnobColour (juce::Slider::backgroundColourId), juce::Colour (0xff404040));
    EXPECT_TRUE (b->innerLabel.isEmpty());

    // Shadows follow the knob's disc; a knob without Label still has its shadow.
    ASSERT_EQ (ui->shadowers.size(), 2);
    // The 100,100,50,50 knob grown by 10 gives 90,90,70,70, and the 2,2 offset moves it to 92,92.
    EXPECT_EQ (ui->shadowers[0]->getBounds(), juce::Rectangle<int> (92, 92, 70, 70));
    // The knob's disc is 42 wide, inset 4 within the 50-pixel knob. Inside the shadower the knob
    // starts at 8, so the disc starts at 8 + 4 = 12.
    EXPECT_EQ (ui->shadowers[0]->getShape().getBounds(), juce::Rectangle<float> (12.0f, 12.0f, 42.0f, 42.0f));
    EXPECT_EQ (ui->shadowers[0]->getShadow().radius, 10);
    // A Shadow with only a colour gets radius 0.
    EXPECT_EQ (ui->shadowers[1]->getShadow().radius, 0);
    EXPECT_EQ (ui->shadowers[1]->getShadow().colour, juce::Colour (0xff000000));

    auto* label = caption (*ui, "a");
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (label->getBottom(), 100) << "above by default";
    // b has no Label, so LabelPosition="Left" alone makes no caption.
    EXPECT_EQ (caption (*ui, "b"), nullptr);
}

TEST_F (ControlsReaderFixture, AKnobCaptionKeepsItsSideBordersAndIsSqueezedBetweenThemWhenTooWide)
{
    read ("<Parameter ID=\"a\" Label=\"FM FRQ\" LabelColor=\"0xFFFFFFFF\" Type=\"CustomKnob\" PosX=\"100\" PosY=\"100\" Width=\"50\" Height=\"50\">"
          "<CustomKnob/></Parameter>");
    auto* label = caption (*ui, "a");
    ASSERT_NE (label, nullptr);
    // juce::BorderSize takes top, left, bottom, right. A 5-pixel border on each side leaves 50 −
    // 10 = 40 pixels for the text.
    EXPECT_EQ (label->getBorderSize(), juce::BorderSize<int> (1, 5, 1, 5));
    // The caption is as wide as the knob, so the room between its borders is exactly 40.
    ASSERT_EQ (label->getWidth(), 50);

    // The ink of the caption against the ink of the same text drawn at its natural width.
    const auto inkBounds = [] (const juce::Image& image)
    {
        // Ink is any pixel that differs from transparent by more than the tolerance of 60.
        return guitest::boundsOfPixelsDifferentFrom (image, juce::Colour (0x00000000), 60);
    };
    // Starts cleared to transparent, so only the drawn text counts as ink.
    juce::Image natural (juce::Image::ARGB, 200, 40, true);
    {
        juce::Graphics g (natural);
        g.setColour (juce::Colours::white);
        g.setFont (label->getFont());
        // Drawn at x 10 on a 200-pixel-wide image, so the text has room to reach its natural
        // width.
        g.drawSingleLineText (label->getText(), 10, 30);
    }
    const int naturalInk = inkBounds (natural).getWidth();
    // the case needs a text that fits the knob's 50 px but not the 40 between the borders
    ASSERT_GT (naturalInk, 40);
    ASSERT_LE (naturalInk, 50);

    // squeezed by the label into the room between its borders (a pixel of antialiasing spare)
    const auto ink = inkBounds (guitest::snapshot (*label));
    // The left border of 5 less one pixel of antialiasing gives 4. The right side allows 50 − 5 +
    // 1 = 46.
    EXPECT_GE (ink.getX(), 4);
    EXPECT_LE (ink.getRight(), 46);
    // Narrower than the natural ink means the text was squeezed, not merely clipped at the
    // borders.
    EXPECT_LT (ink.getWidth(), naturalInk);
}

TEST_F (ControlsReaderFixture, CustomSliderColourStyleShadowAndCaption)
{
    // a has a radius-4 shadow moved 0,3 down. b has no Color, no Label and no Shadow.
    read ("<Parameter ID=\"a\" Label=\"Vol\" Type=\"CustomSlider\" PosX=\"100\" PosY=\"100\" Width=\"150\" Height=\"30\" Shadow=\"0x80000000,4,0,3\">"
          "<CustomSlider Color=\"0xFF88938D\" MobileStyle=\"true\" LabelPosition=\"\"/></Parameter>"
          "<Parameter ID=\"b\" Type=\"CustomSlider\" PosX=\"100\" PosY=\"200\" Width=\"150\" Height=\"30\"><CustomSlider/></Parameter>");

    auto* a = widget<ZelCustomSlider> (*ui, "a");
    auto* b = widget<ZelCustomSlider> (*ui, "b");
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (a->barColour, juce::Colour (0xff88938d));
    EXPECT_TRUE (a->mobileStyle);
    EXPECT_EQ (b->barColour, juce::Colour (0x00000000)) << "no Color: transparent";
    EXPECT_FALSE (b->mobileStyle);
    // The bar runs the slider's full 150-pixel width.
    EXPECT_EQ (a->barWidth, 150);
    EXPECT_EQ (a->thumbWidth, 26);

    ASSERT_EQ (ui->shadowers.size(), 1);
    // The 100,100,150,30 slider grown by 4 gives 96,96,158,38, and the 0,3 offset moves it to
    // 96,99.
    EXPECT_EQ (ui->shadowers[0]->getBounds(), juce::Rectangle<int> (96, 99, 158, 38));
    // The slider sits at 100 − 96 = 4 and 100 − 99 = 1 inside the shadower, and keeps its 150 by
    // 30 size.
    EXPECT_EQ (ui->shadowers[0]->getShape().getBounds(), juce::Rectangle<float> (4.0f, 1.0f, 150.0f, 30.0f));

    auto* label = caption (*ui, "a");
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getRight(), 100) << "an empty LabelPosition puts the caption left";
    // b has no Label, so it gets no caption.
    EXPECT_EQ (caption (*ui, "b"), nullptr);
}

TEST_F (ControlsReaderFixture, ImgSliderHandleTrackAndItsOwnOpaqueShadow)
{
    // a has a track picture and a Shadow. b names a background that is not among the resources.
    read ("<Parameter ID=\"a\" Type=\"ImgSlider\" PosX=\"10\" PosY=\"20\" Width=\"30\" Height=\"200\" Max=\"1\" Shadow=\"0x40102030,6,3,5\">"
          "<ImgSlider SliderImage=\"handle.png\" SliderBackground=\"track.png\"/></Parameter>"
          "<Parameter ID=\"b\" Type=\"ImgSlider\" PosX=\"50\" PosY=\"20\" Width=\"30\" Height=\"100\" Max=\"1\">"
          "<ImgSlider SliderImage=\"handle.png\" SliderBackground=\"missing.png\"/></Parameter>");

    ASSERT_EQ (ui->imgSliders.size(), 2);
    auto* a = ui->imgSliders[0];
    auto* b = ui->imgSliders[1];
    // Travel is the height less the 20-pixel handle: 200 − 20 = 180 and 100 − 20 = 80.
    EXPECT_EQ (a->travel, 180);
    EXPECT_EQ (b->travel, 80);
    EXPECT_TRUE (a->backgroundImage.isValid());
    // A missing background still gives a fader. Only a missing handle drops the widget.
    EXPECT_FALSE (b->backgroundImage.isValid());

    EXPECT_TRUE (a->shadowOn);
    EXPECT_EQ (a->handleShadow.colour, juce::Colour (0xff102030)) << "the alpha is forced opaque";
    EXPECT_EQ (a->handleShadow.radius, 6);
    // The fader keeps the radius and offset from the Shadow list.
    EXPECT_EQ (a->handleShadow.offset, juce::Point<int> (3, 5));
    // shadowOffsetY holds the y offset of 5 taken from the Shadow list.
    EXPECT_EQ (a->shadowOffsetY, 5);
    EXPECT_FALSE (b->shadowOn);
    EXPECT_TRUE (ui->shadowers.isEmpty()) << "the fader draws its own shadow";
}

//==============================================================================
class ControlsReadMissingPicture : public ControlsReaderFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P (ControlsReadMissingPicture, DropsTheWidgetWithItsCaptionAndShadow)
{
    // Each case is a picture widget that ends up without its picture.
    read (GetParam());

    // The page keeps no child at all: no widget, no caption for Label "x" and no shadower.
    EXPECT_EQ (mainPage (*ui).getNumChildComponents(), 0);
    EXPECT_TRUE (ui->imgKnobs.isEmpty());
    EXPECT_TRUE (ui->imgButtons.isEmpty());
    EXPECT_TRUE (ui->singleImgButtons.isEmpty());
    EXPECT_TRUE (ui->imgSliders.isEmpty());
    EXPECT_TRUE (ui->labels.isEmpty());
    EXPECT_TRUE (ui->shadowers.isEmpty());
    // The ID "w" cannot be found on the UI itself either.
    EXPECT_EQ (ui->getChildComponentByID ("w"), nullptr);
}

// The cases cover a picture that is absent from the resources, an empty ButtonImage, a Parameter
// with no type element, and a fader with a background but no SliderImage.
INSTANTIATE_TEST_SUITE_P (Types, ControlsReadMissingPicture, ::testing::Values (
    "<Parameter ID=\"w\" Label=\"x\" Type=\"ImgKnob\" Shadow=\"0xFF000000,4,0,0\"" CONTROLS_BOUNDS "><ImgKnob KnobImage=\"missing.png\" Frames=\"4\"/></Parameter>",
    "<Parameter ID=\"w\" Label=\"x\" Type=\"ImgButton\"" CONTROLS_BOUNDS "><ImgButton ButtonImage=\"\"/></Parameter>",
    "<Parameter ID=\"w\" Label=\"x\" Type=\"SingleImgButton\"" CONTROLS_BOUNDS "/>",
    "<Parameter ID=\"w\" Label=\"x\" Type=\"ImgSlider\" Shadow=\"0xFF000000,4,0,0\"" CONTROLS_BOUNDS "><ImgSlider SliderBackground=\"track.png\"/></Parameter>"));
