// The skin host: construction, listener bodies, Update, the lookups, tabs and destruction.
#include "GuiTestSupport.h"
#include "PluginUITestSupport.h"
#include "PluginUI_Widgets.h"

#include <gtest/gtest.h>

#include <limits>

// Construction alone must make tabs a visible child of the host, give the host and the tooltip
// window the host's own lookAndFeel, and leave the tooltip window without a parent. The colour
// checks fix the palette that the look-and-feel receives at construction.
TEST (PluginUIHost, ConstructionSetsColoursTabsAndTooltipDelay)
{
    PluginUI ui;
    ASSERT_NE (ui.tabs, nullptr);
    EXPECT_EQ (ui.tabs->getParentComponent(), &ui);
    EXPECT_TRUE (ui.tabs->isVisible());
    EXPECT_EQ (ui.tabs->getOrientation(), juce::TabbedButtonBar::TabsAtTop);
    // The outline colour has alpha 0, so the container's outline is fully transparent.
    EXPECT_EQ (ui.tabs->findColour (juce::TabbedComponent::outlineColourId), juce::Colour (0x00000000));
    EXPECT_EQ (&ui.getLookAndFeel(), &ui.lookAndFeel);
    EXPECT_EQ (&ui.tooltipWindow.getLookAndFeel(), &ui.lookAndFeel);
    EXPECT_EQ (ui.tooltipWindow.getParentComponent(), nullptr);

    auto& lf = ui.lookAndFeel;
    EXPECT_EQ (lf.findColour (juce::ScrollBar::thumbColourId), juce::Colour (0xffa0a0a8));
    EXPECT_EQ (lf.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff000000));
    EXPECT_EQ (lf.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xfa101010));
    EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xfa101010));
    EXPECT_EQ (lf.findColour (juce::TooltipWindow::backgroundColourId), juce::Colour (0xffe2dd20));
    EXPECT_EQ (lf.findColour (juce::TooltipWindow::textColourId), juce::Colour (0xff101010));
    EXPECT_EQ (lf.findColour (juce::TooltipWindow::outlineColourId), juce::Colour (0xff2d0f02));
}

// resized lays out tabs only while the host is visible. The hidden resize to 300x200 leaves the
// 10x10 bounds untouched; after showing, 400x250 makes tabs fill the host exactly from the origin.
TEST (PluginUIHost, ResizedMovesTheTabsOnlyWhileVisible)
{
    PluginUI ui;
    ui.setVisible (false);
    ui.tabs->setBounds (0, 0, 10, 10);
    ui.setSize (300, 200);
    EXPECT_EQ (ui.tabs->getBounds(), juce::Rectangle<int> (0, 0, 10, 10));

    ui.setVisible (true);
    ui.setSize (400, 250);
    EXPECT_EQ (ui.tabs->getBounds(), juce::Rectangle<int> (0, 0, 400, 250));
}

// Each listener body reports productCode, the component ID and a numeric value, but only once a
// callback is set. The three calls made before the recorder exists must leave nothing behind, so
// all five reports come from the later calls.
TEST (PluginUIHost, ListenerBodiesReportOnlyWithACallback)
{
    PluginUI ui;
    ui.productCode = "P";
    juce::Slider slider;
    slider.setComponentID ("sld");
    slider.setRange (0.0, 10.0);
    slider.setValue (4.0, juce::dontSendNotification);
    juce::ToggleButton toggle;
    toggle.setComponentID ("btn");
    juce::ComboBox box;
    box.setComponentID ("cmb");
    box.addItem ("a", 17);

    // without a callback nothing happens
    ui.sliderValueChanged (&slider);
    ui.buttonClicked (&toggle);
    ui.comboBoxChanged (&box);

    // From here on, each listener call yields exactly one report, in call order.
    skintest::Recorder recorder (ui);
    ui.sliderValueChanged (&slider);
    ui.buttonClicked (&toggle);
    toggle.setToggleState (true, juce::dontSendNotification);
    ui.buttonClicked (&toggle);
    ui.comboBoxChanged (&box);
    box.setSelectedId (17, juce::dontSendNotification);
    ui.comboBoxChanged (&box);

    ASSERT_EQ (recorder.reports.size(), 5u);
    EXPECT_EQ (recorder.reports[0].code, "P");
    EXPECT_EQ (recorder.reports[0].id, "sld");
    EXPECT_EQ (recorder.reports[0].value, 4.0);
    // A toggle reports 0 when off and 1 when on. The box reports 0 with nothing selected and 17
    // afterwards, so the selected item ID, not its index, is the value.
    EXPECT_EQ (recorder.reports[1].value, 0.0);
    EXPECT_EQ (recorder.reports[2].value, 1.0);
    EXPECT_EQ (recorder.reports[3].value, 0.0);
    EXPECT_EQ (recorder.reports[4].value, 17.0);
}

// Notes played on keyboardState reach onMidiMessage only while the callback is set, so the note on
// channel 1 played before it is set is dropped.
TEST (PluginUIHost, KeyboardNotesBecomeMidiMessages)
{
    PluginUI ui;
    ui.keyboardState.noteOn (1, 60, 1.0f); // no callback: nothing

    std::vector<juce::MidiMessage> messages;
    ui.onMidiMessage = [&] (const juce::MidiMessage& m) { messages.push_back (m); };

    ui.keyboardState.noteOn (1, 62, 1.0f);
    ui.keyboardState.noteOn (3, 64, 0.5f);
    ui.keyboardState.noteOff (3, 64, 0.25f);

    ASSERT_EQ (messages.size(), 3u);
    // The status byte is 0x90 plus the channel minus one for note-on and 0x80 plus it for
    // note-off, so channel 3 gives 0x92 and 0x82.
    EXPECT_EQ (messages[0].getRawData()[0], 0x90);
    EXPECT_EQ (messages[0].getRawData()[1], 62);
    // Velocity is scaled from 0..1 to 0..127 and the expected bytes show the fraction dropped: 1.0
    // gives 127, 0.5 gives 63 (from 63.5) and 0.25 gives 31 (from 31.75).
    EXPECT_EQ (messages[0].getRawData()[2], 127);
    EXPECT_EQ (messages[1].getRawData()[0], 0x92);
    EXPECT_EQ (messages[1].getRawData()[2], 63);
    EXPECT_EQ (messages[2].getRawData()[0], 0x82);
    EXPECT_EQ (messages[2].getRawData()[2], 31);
    EXPECT_EQ (messages[0].getTimeStamp(), 0.0);
}

namespace
{
    // "shared" is declared twice, as a slider with step 0.5 and as a toggle, to check that Update
    // reaches every widget carrying the ID rather than only the first. "push" and "text" are types
    // whose updates must produce no report.
    const juce::String updateSkin = skintest::skinWithParameters (
        "<Parameter ID=\"shared\" Type=\"Slider\" Min=\"0\" Max=\"10\" Step=\"0.5\"/>"
        "<Parameter ID=\"shared\" Type=\"ToggleButton\"/>"
        "<Parameter ID=\"latch\" Type=\"ToggleButton\"/>"
        "<Parameter ID=\"radio\" Type=\"RadioButton\"><RadioButton GroupID=\"1\"/></Parameter>"
        "<Parameter ID=\"push\" Type=\"TextButton\"/>"
        "<Parameter ID=\"box\" Type=\"ComboBox\"><ComboBox><Item ID=\"1\" Text=\"a\"/><Item ID=\"3\" Text=\"c\"/></ComboBox></Parameter>"
        "<Parameter ID=\"text\" Type=\"TextEditor\"/>");
}

// Update sets widgets by ID without reporting back: even with sendNotification and after pumping
// messages, the recorder stays empty.
TEST (PluginUIHost, UpdateShowsValuesEverywhereAndNeverReports)
{
    PluginUI ui;
    ui.ParseXmlUI (updateSkin);
    skintest::Recorder recorder (ui);
    ASSERT_EQ (ui.sliders.size(), 1);
    ASSERT_EQ (ui.toggleButtons.size(), 2);
    ASSERT_EQ (ui.comboBoxes.size(), 1);
    auto* slider = ui.sliders[0];
    auto* sharedToggle = ui.toggleButtons[0];
    auto* latch = ui.toggleButtons[1];
    // The RadioButton type is built into textButtons, which is why toggleButtons holds only
    // "shared" and "latch".
    auto* radio = ui.textButtons[0];
    auto* box = ui.comboBoxes[0];

    // one identifier, two lists
    ui.Update ("shared", 7.3, juce::sendNotification);
    // The slider snaps 7.3 to its 0.5 step, giving 7.5.
    EXPECT_EQ (slider->getValue(), 7.5);
    EXPECT_TRUE (sharedToggle->getToggleState());

    // A button turns on exactly for values above zero. The tiny positive 1e-9 counts, while zero,
    // negatives and NaN (whose comparisons are all false) leave it off.
    const struct { double value; bool on; } buttonCases[] =
    {
        { 1.0, true }, { 0.0, false }, { 1e-9, true }, { -1.0, false },
        { std::numeric_limits<double>::quiet_NaN(), false }, { 0.5, true },
    };

    for (auto c : buttonCases)
    {
        ui.Update ("latch", c.value, juce::sendNotificationSync);
        ui.Update ("radio", c.value, juce::sendNotificationSync);
        EXPECT_EQ (latch->getToggleState(), c.on) << c.value;
        EXPECT_EQ (radio->getToggleState(), c.on) << c.value;
    }

    // The box selects the value truncated to an item ID: 3.9 selects 3 and 1.0 selects 1. -0.7
    // truncates to 0, which names no item, and 1e300 also ends with nothing selected (ID 0).
    const struct { double value; int id; } boxCases[] = { { 3.9, 3 }, { 1.0, 1 }, { -0.7, 0 }, { 1e300, 0 } };

    for (auto c : boxCases)
    {
        ui.Update ("box", c.value, juce::sendNotificationSync);
        EXPECT_EQ (box->getSelectedId(), c.id) << c.value;
    }

    // An unknown ID, a TextEditor and a TextButton must also take Update without any report,
    // including one that would only arrive through the message queue.
    ui.Update ("slider-that-is-not-there", 1.0);
    ui.Update ("text", 1.0);
    ui.Update ("push", 1.0);
    guitest::pumpMessages (30); // anything posted would arrive now

    EXPECT_TRUE (recorder.reports.empty());
}

// The meters are placed straight into their lists on a page in panels, with no parsed skin. With
// 50 frames, the frame is the value times 49, truncated. So 1.5 gives 73 on the needle, which is
// not clamped, while the animation clamps to its last frame, 49, and 0.7 gives 34 from 34.3.
TEST (PluginUIHost, UpdateDrivesMetersAnimationsAndLeds)
{
    PluginUI ui;
    auto& page = *ui.panels.add (new juce::Component());

    auto* needle = ui.needleVuMeters.add (new NeedleVuMeter (guitest::makeSolidPicture (10, 10, juce::Colours::black),
                                                            guitest::makePictureStrip (50, 10, 10), 50));
    auto* animation = ui.animations.add (new ImgAnimation (guitest::makePictureStrip (50, 10, 10), 50));
    auto* led = ui.leds.add (new ZelRealisticLED());
    for (juce::Component* c : { (juce::Component*) needle, (juce::Component*) animation, (juce::Component*) led })
    {
        c->setComponentID ("meter");
        page.addAndMakeVisible (c);
    }

    ui.Update ("meter", 1.5);
    EXPECT_EQ (needle->currentFrame, 73); // not limited
    EXPECT_EQ (animation->currentFrame, 49);
    // The LED level is capped at 1.0 for values above one.
    EXPECT_EQ (led->level, 1.0f);

    ui.Update ("meter", -0.2);
    EXPECT_EQ (animation->currentFrame, 0);
    EXPECT_EQ (led->level, 0.4f);

    ui.Update ("meter", 0.7);
    EXPECT_FLOAT_EQ (led->level, 0.7f);
    EXPECT_EQ (animation->currentFrame, 34);
}

// Image knob, image slider, image toggle and the custom box all take values from Update without
// notifying anyone. The host listens to three of them and the box counts onChange calls, yet
// neither fires.
TEST (PluginUIHost, UpdateReachesTheToolkitsSlidersButtonsAndCustomBoxesSilently)
{
    PluginUI ui;
    skintest::Recorder recorder (ui);
    auto& page = *ui.panels.add (new juce::Component());
    // A four-frame 20x20 strip is enough picture for both the image knob and the image button.
    const auto strip = guitest::makePictureStrip (4, 20, 20);

    auto* knob = ui.imgKnobs.add (new ImgRotaryKnob (strip, 4, false));
    auto* fader = ui.imgSliders.add (new ImgVerticalSlider());
    auto* imgButton = ui.imgButtons.add (new ImgToggleButton (strip, true, false, 4));
    auto* box = ui.customComboBoxes.add (new ZelCustomComboBox (0, true, false));
    int boxChanges = 0;
    box->onChange = [&] { ++boxChanges; };
    box->addItem ("zero", 0, true, {});
    box->addItem ("three", 3, true, {});

    for (juce::Component* c : { (juce::Component*) knob, (juce::Component*) fader, (juce::Component*) imgButton, (juce::Component*) box })
    {
        c->setComponentID ("x");
        page.addAndMakeVisible (c);
        c->setBounds (0, 0, 40, 40);
    }

    knob->addListener (&ui);
    fader->addListener (&ui);
    imgButton->addListener (&ui);

    ui.Update ("x", 0.75);
    EXPECT_EQ (knob->getValue(), 0.75);
    EXPECT_EQ (fader->getValue(), 0.75);
    EXPECT_TRUE (imgButton->getToggleState());
    // The custom box also truncates, and here item 0 exists: 0.75 selects it, 3.9 selects 3, and
    // shownText follows the selected item's text.
    EXPECT_EQ (box->selectedId, 0); // 0.75 truncates to item 0
    EXPECT_EQ (box->shownText, "zero");

    ui.Update ("x", 3.9);
    EXPECT_EQ (box->selectedId, 3);
    EXPECT_EQ (box->shownText, "three");

    // A value with no matching item leaves shownText as it was.
    ui.Update ("x", 8.0); // no item 8: the shown text stays
    EXPECT_EQ (box->shownText, "three");

    ui.Update ("x", -0.7);
    EXPECT_EQ (box->selectedId, 0);
    // -0.7 truncates to item 0, and the image toggle goes off because the value is not above zero.
    EXPECT_FALSE (imgButton->getToggleState());

    guitest::pumpMessages (30);
    EXPECT_EQ (boxChanges, 0);
    EXPECT_TRUE (recorder.reports.empty());
}

// getChildComponentByID matches the start component's direct children and descends only into the
// child at the given index. With no start, it searches the host's own children.
TEST (PluginUIHost, ChildLookupFollowsOnePath)
{
    PluginUI ui;
    ui.ParseXmlUI (skintest::skinWithParameters ("<Parameter ID=\"onPage\" Type=\"ToggleButton\"/>"));
    auto* page = ui.tabs->getTabContentComponentByTabName ("MAIN");
    ASSERT_NE (page, nullptr);

    juce::Component first, second, inFirst, inSecond;
    inFirst.setComponentID ("inFirst");
    inSecond.setComponentID ("inSecond");
    first.addChildComponent (inFirst);
    second.addChildComponent (inSecond);
    // first and second are inserted at indexes 0 and 1, ahead of the parsed widgets, so index 0
    // names first and index 1 names second.
    page->addChildComponent (first, 0);
    page->addChildComponent (second, 1);

    EXPECT_NE (ui.getChildComponentByID ("onPage", page, 0), nullptr);
    EXPECT_EQ (ui.getChildComponentByID ("inFirst", page, 0), &inFirst);
    EXPECT_EQ (ui.getChildComponentByID ("inSecond", page, 0), nullptr); // only the first child is searched
    EXPECT_EQ (ui.getChildComponentByID ("inSecond", page, 1), &inSecond);
    // A missing ID yields nullptr.
    EXPECT_EQ (ui.getChildComponentByID ("nothing", page, 0), nullptr);

    // no start: the host's own children first
    juce::Component extra;
    extra.setComponentID ("extra");
    ui.addChildComponent (extra);
    EXPECT_EQ (ui.getChildComponentByID ("extra"), &extra);
}

// Tab names are compared case-sensitively, and a duplicate name resolves to the first tab that has
// it. onTabChanged fires with index and name only when the current tab actually changes.
TEST (PluginUIHost, TabsByNameAreCaseSensitiveAndReselectingIsSilent)
{
    PluginUI ui;
    ui.ParseXmlUI (skintest::skinWithPanels ("<Panel ID=\"m\" Name=\"MAIN\"/><Panel ID=\"s\" Name=\"SETTINGS\"/><Panel ID=\"h\" Name=\"SETTINGS\"/>"));
    ASSERT_EQ (ui.tabs->getNumTabs(), 3);

    EXPECT_EQ (ui.tabs->getTabContentComponentByTabName ("MAIN"), ui.panels[0]);
    EXPECT_EQ (ui.tabs->getTabContentComponentByTabName ("main"), nullptr);
    EXPECT_EQ (ui.tabs->getTabContentComponentByTabName ("SETTINGS"), ui.panels[1]); // the first of that name

    std::vector<std::pair<int, juce::String>> changes;
    ui.onTabChanged = [&] (int index, const juce::String& name) { changes.emplace_back (index, name); };

    const int before = ui.tabs->getCurrentTabIndex();
    // The lowercase name matches no tab, so the index stays put and no callback fires.
    ui.setCurrentTabByName ("settings");
    EXPECT_EQ (ui.tabs->getCurrentTabIndex(), before);
    EXPECT_TRUE (changes.empty());

    ui.setCurrentTabByName ("SETTINGS");
    EXPECT_EQ (ui.tabs->getCurrentTabIndex(), 1);
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_EQ (changes[0], std::make_pair (1, juce::String ("SETTINGS")));

    // Selecting the tab that is already current is silent.
    ui.setCurrentTabByName ("SETTINGS");
    EXPECT_EQ (changes.size(), 1u);
    EXPECT_EQ (ui.tabs->getCurrentContentComponent(), ui.panels[1]);
}

// Destroys first an empty host, then one with a widget in every list plus listeners, an attached
// label, drop shadowers and the settings viewport, after painting it on the desktop. This
// exercises the order in which widgets, pages and the host's look-and-feel are torn down.
TEST (PluginUIHost, DestroysCleanlyEmptyAndWithEveryListFilled)
{
    {
        PluginUI empty;
    }

    auto ui = std::make_unique<PluginUI>();
    ui->ParseXmlUI (skintest::skinWithPanels ("<Panel ID=\"a\" Name=\"A\"/><Panel ID=\"b\" Name=\"B\"/>"));
    auto& page = *ui->panels[0];
    ui->tabs->setCurrentTabIndex (0);

    const auto strip = guitest::makePictureStrip (4, 20, 20);
    // put adds the widget to the first page with fixed bounds and returns it so the caller can
    // wire it further.
    auto put = [&page] (auto* widget) { page.addAndMakeVisible (widget); widget->setBounds (10, 10, 40, 40); return widget; };

    put (ui->groups.add (new juce::GroupComponent()));
    put (ui->imgKnobs.add (new ImgRotaryKnob (strip, 4, false)));
    put (ui->imgButtons.add (new ImgToggleButton (strip, true, false, 4)));
    put (ui->singleImgButtons.add (new SingleFrameImgButton (strip, 1.0f)));
    put (ui->imgSliders.add (new ImgVerticalSlider()));
    auto* slider = put (ui->sliders.add (new juce::Slider()));
    // The slider and box use the host's lookAndFeel, and the slider has the host as a listener, so
    // both are tied to members of the host being destroyed.
    slider->setLookAndFeel (&ui->lookAndFeel);
    slider->addListener (ui.get());
    auto* box = put (ui->comboBoxes.add (new juce::ComboBox()));
    box->setLookAndFeel (&ui->lookAndFeel);
    put (ui->customComboBoxes.add (new ZelCustomComboBox (0, true, false)));
    auto* toggle = put (ui->toggleButtons.add (new juce::ToggleButton()));
    put (ui->textButtons.add (new juce::TextButton()));
    auto* caption = put (ui->labels.add (new juce::Label()));
    caption->attachToComponent (toggle, true);
    put (ui->backgrounds.add (new juce::ImageComponent()));
    put (ui->padsXY.add (new ZelPadXY()));
    put (ui->needleVuMeters.add (new NeedleVuMeter (strip, strip, 4)));
    put (ui->htmlViews.add (new ZelHtmlTextEdit()));
    put (ui->tableLists.add (new ZelTableList()));
    put (ui->slideSelectors.add (new ZelImageSlideSelector()));
    put (ui->textFields.add (new TextFieldWithLabel ("tf", "Name", "", 40, 80, 20)));
    put (ui->textEditors.add (new juce::TextEditor()));
    put (ui->keyboards.add (new MidiKeyboardWithOverlays (ui->keyboardState, juce::KeyboardComponentBase::horizontalKeyboard)));
    put (ui->vuMeters.add (new ZelVuMeter2()));
    put (ui->animations.add (new ImgAnimation (strip, 4)));
    put (ui->slideMenus.add (new ZelSlideMenu (100, 100, "menu")));
    put (ui->leds.add (new ZelRealisticLED()));
    // Each shadower refers to a widget that lives in another list, so their teardown is checked
    // alongside those widgets.
    ui->shadowers.add (new ZelDropShadower (*toggle, juce::Colours::black, 4, { 1, 1 }, {}));
    ui->shadowers.add (new ZelDropShadower (*box, juce::Colours::black, 4, { 1, 1 }, {}));
    ui->settingsComponent = std::make_unique<juce::Component>();
    // Passing false means the viewport does not delete settingsComponent, which stays owned by the
    // unique_ptr.
    ui->settingsViewport.setViewedComponent (ui->settingsComponent.get(), false);
    page.addAndMakeVisible (ui->settingsViewport);

    {
        // Painting and message pumping happen while on the desktop, and the host leaves it before
        // reset.
        guitest::ScopedOnDesktop onDesktop (*ui);
        guitest::snapshot (*ui); // everything painted once
        guitest::pumpMessages (20);
    }

    ui.reset(); // AddressSanitizer reports any use of a deleted widget, page or look-and-feel
    // Pumping after reset delivers anything still queued for the deleted widgets.
    guitest::pumpMessages (20);
    SUCCEED();
}
