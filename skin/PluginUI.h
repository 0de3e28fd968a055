#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The widget classes the skin reader creates. Only their names are needed here; the host's
// destructor (out of line) and the reader include the definitions.
class ImgRotaryKnob;
class ImgToggleButton;
class SingleFrameImgButton;
class ImgVerticalSlider;
class ZelCustomComboBox;
class ZelPadXY;
class NeedleVuMeter;
class ZelHtmlTextEdit;
class ZelTableList;
class ZelImageSlideSelector;
class TextFieldWithLabel;
class MidiKeyboardWithOverlays;
class ZelVuMeter2;
class ImgAnimation;
class ZelSlideMenu;
class ZelRealisticLED;
class ZelDropShadower;

// The component that carries a skin: a tab container with one page per skin panel, every widget
// the skin reader creates (owned here, list by list), and the callbacks through which every user
// change reaches the owner as (product code, component identifier, value).
//
// The members are declared in the order in which they must be destroyed backwards: the shadows
// before the widgets they point to, the widgets before their pages, the pages before the tab
// container, and everything that draws with the host's look-and-feel before that look-and-feel.
class PluginUI : public juce::Component,
                 public juce::Slider::Listener,
                 public juce::Button::Listener,
                 public juce::ComboBox::Listener,
                 public juce::MidiKeyboardState::Listener
{
public:
    PluginUI();
    ~PluginUI() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void handleNoteOn (juce::MidiKeyboardState* source, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState* source, int midiChannel, int midiNoteNumber, float velocity) override;

    // Builds the pages and widgets described by a skin text. Runs once, right after construction.
    void ParseXmlUI (const juce::String& xmlText);

    // Shows a value on every widget with that component identifier, never notifying anybody
    // (the notification argument is accepted for the callers' sake and not used).
    void Update (const juce::String& componentID, double value,
                 juce::NotificationType notification = juce::dontSendNotification);

    // The first direct child of start (of the host when null) with that identifier; when none
    // has it, the search goes on in the child at position level, with level + 1 (one path, not
    // the whole tree).
    juce::Component* getChildComponentByID (const juce::String& componentID,
                                            juce::Component* start = nullptr, int level = 0);

    // Makes the first tab of exactly that name current; nothing when no tab has it.
    void setCurrentTabByName (const juce::String& tabName);

    //==============================================================================
    class ZelTabbedComponent : public juce::TabbedComponent
    {
    public:
        ZelTabbedComponent();
        ~ZelTabbedComponent() override;

        void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;

        // The page of the first tab of exactly that name, or null.
        juce::Component* getTabContentComponentByTabName (const juce::String& tabName);

        std::function<void (int tabIndex, const juce::String& tabName)> onCurrentTabChanged;
    };

    // A label that reports each release of a press on it (a text link of the skin).
    class ClickableLabel : public juce::Label
    {
    public:
        ClickableLabel (const juce::String& name, const juce::String& text);

        void mouseUp (const juce::MouseEvent& event) override;

        std::function<void (const juce::MouseEvent&)> onClick;
    };

    //==============================================================================
    std::function<void (int tabIndex, const juce::String& tabName)> onTabChanged;
    std::function<void (const juce::String& productCode, const juce::String& componentID, double value)> onValueChanged;
    std::function<void (const juce::MidiMessage&)> onMidiMessage;

    juce::String productCode;
    juce::String productName;

    std::unique_ptr<ZelTabbedComponent> tabs;
    juce::LookAndFeel_V4 lookAndFeel;
    juce::MidiKeyboardState keyboardState;

    juce::OwnedArray<juce::Component> panels;
    juce::OwnedArray<juce::GroupComponent> groups;
    juce::OwnedArray<ImgRotaryKnob> imgKnobs;
    juce::OwnedArray<ImgToggleButton> imgButtons;
    juce::OwnedArray<SingleFrameImgButton> singleImgButtons;
    juce::OwnedArray<ImgVerticalSlider> imgSliders;
    juce::OwnedArray<juce::Slider> sliders;
    juce::OwnedArray<juce::ComboBox> comboBoxes;
    juce::OwnedArray<ZelCustomComboBox> customComboBoxes;
    juce::OwnedArray<juce::ToggleButton> toggleButtons;
    juce::OwnedArray<juce::TextButton> textButtons;
    juce::OwnedArray<juce::Label> labels;
    juce::OwnedArray<juce::ImageComponent> backgrounds;
    juce::OwnedArray<ZelPadXY> padsXY;
    juce::OwnedArray<NeedleVuMeter> needleVuMeters;
    juce::OwnedArray<ZelHtmlTextEdit> htmlViews;
    juce::OwnedArray<ZelTableList> tableLists;
    juce::OwnedArray<ZelImageSlideSelector> slideSelectors;
    juce::OwnedArray<TextFieldWithLabel> textFields;
    juce::OwnedArray<juce::TextEditor> textEditors;
    juce::OwnedArray<MidiKeyboardWithOverlays> keyboards;
    juce::OwnedArray<ZelVuMeter2> vuMeters;
    juce::OwnedArray<ImgAnimation> animations;
    juce::OwnedArray<ZelSlideMenu> slideMenus;
    juce::OwnedArray<ZelRealisticLED> leds;
    juce::OwnedArray<ZelDropShadower> shadowers;

    // The standalone application's audio/MIDI settings panel (built by the application's window,
    // see AudioMidiSettingsHost.h); null unless the skin has a settings page in the application.
    std::unique_ptr<juce::Component> settingsComponent;
    juce::Viewport settingsViewport;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginUI)
};
