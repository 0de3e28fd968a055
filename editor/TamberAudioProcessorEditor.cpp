#include "TamberAudioProcessorEditor.h"

#include "PluginProcessor.h"
#include "EmbeddedResources.h"
#include "SkinResources.h"
#include "ZelHtmlTextEdit.h"

namespace
{
    constexpr int padLayoutHeight = 768;
    constexpr int normalHeight = 512;

    // The skin description is compiled in as bytes; each byte is one character (Latin-1), up to
    // the stored count or the first zero byte. A missing or empty resource gives the empty text,
    // from which the skin host builds nothing.
    juce::String LoadSkinText()
    {
        int size = 0;
        const char* data = Tamber::FindSkinResource ("Tamber.xml", size);
        return Tamber::Latin1Text (data, size);
    }

    // The stored option text as a number: leading white space, then an optional sign and
    // decimal digits; a text without leading digits counts as 0.
    int LeadingInteger (const juce::String& text)
    {
        return text.getIntValue();
    }
}

TamberAudioProcessorEditor::TamberAudioProcessorEditor (TamberAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor), audioProcessor (processor)
{
    // The editor hears its own messages ("AlertDownload", "CloseDownloader") later, on the
    // message thread, like the processor's.
    addActionListener (this);

    if (audioProcessor.isMobileStandalone)
        editorHeight = padLayoutHeight;

    setSize (editorWidth, editorHeight);

    MakeUI();

    startTimer (animationPeriodMilliseconds);

    // The render call starts filling the trigger lists, and the editor becomes the processor's
    // only action listener: messages meant for a previous editor have nobody left to reach.
    audioProcessor.EditorOpened (*this, [this] { ResumeAnimation(); });
}

TamberAudioProcessorEditor::~TamberAudioProcessorEditor()
{
    stopTimer();

    // Stops the messages and the trigger lists (flag cleared before the lists are emptied, so
    // the render call cannot refill them behind us).
    audioProcessor.EditorClosed (*this);

    removeActionListener (this);

    // The members go in reverse order of declaration: overlays and pads first, the skin last.
}

juce::Component* TamberAudioProcessorEditor::findPage (const juce::String& pageName) const
{
    if (pluginUI == nullptr || pluginUI->tabs == nullptr)
        return nullptr;
    return pluginUI->tabs->getTabContentComponentByTabName (pageName);
}

void TamberAudioProcessorEditor::MakeUI()
{
    // 1. The skin host; the editor switches pages itself, so no tab bar shows.
    pluginUI = std::make_unique<PluginUI>();
    addAndMakeVisible (*pluginUI);
    pluginUI->tabs->setTabBarDepth (0);

    // 2. The pages and widgets of the embedded skin.
    pluginUI->ParseXmlUI (LoadSkinText());

    // 3. Every press on a skin widget also reaches the editor (the value bubble's target).
    pluginUI->addMouseListener (this, true);

    // 4. The one modal dialog, hidden until a message, question or busy notice opens it.
    dialog = std::make_unique<ZelDialogWindow> (false, true);
    dialog->setTransform (juce::AffineTransform::scale (1.25f));
    dialog->setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xfa1a1010));
    pluginUI->addChildComponent (*dialog);

    // 5. and 7. Every slider of a page: a drag over its width (at least 400 pixels) covers the
    // whole range, and holding it opens the numeric value entry.
    for (auto* page : pluginUI->panels)
    {
        for (auto* child : page->getChildren())
        {
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
                slider->setMouseDragSensitivity (juce::jmax (slider->getWidth(), 400));

            if (auto* longPress = dynamic_cast<ZelLongPressSlider*> (child))
                longPress->onLongPress = [this, longPress] { SliderValueEnterForm (longPress); };
        }
    }

    // 6. The logo at the top right of the first page; a click opens the about screen.
    if (auto* firstPage = pluginUI->tabs != nullptr ? pluginUI->tabs->getTabContentComponent (0) : nullptr)
        MakeLogo (*firstPage);

    // 8. The value bubble: black with a white outline, always above its target.
    bubble = std::make_unique<juce::BubbleMessageComponent> (150);
    bubble->setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::black);
    bubble->setColour (juce::BubbleComponent::outlineColourId, juce::Colours::white);
    bubble->setAllowedPlacement (juce::BubbleComponent::above);
    pluginUI->addChildComponent (*bubble);

    // 9. The program list of the main page; it stays null when the skin lacks it.
    if (auto* mainPage = findPage ("MAIN"))
        programCombo = pluginUI->getChildComponentByID ("cmb_SelectProgram", mainPage, 0);

    // 10. The version text.
    for (auto* label : pluginUI->labels)
    {
        if (label->getComponentID() == "lbl_VersionInfo")
        {
            label->setText (juce::String ("v.") + JucePlugin_VersionString, juce::dontSendNotification);
            break;
        }
    }

    // 11. The help view: the manual's first page, yellow search highlights, and links between
    //     the manual's pages followed by the help browser.
    auto* helpPage = findPage ("HELP");
    if (helpPage != nullptr)
        helpBrowser.view = dynamic_cast<ZelHtmlTextEdit*> (pluginUI->getChildComponentByID ("text_Help", helpPage, 0));

    if (auto* view = helpBrowser.view)
    {
        helpBrowser.LoadPageWhenShown ("help.htm", *helpPage);
        view->textEditor->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
        view->textEditor->setColour (juce::TextEditor::highlightColourId, juce::Colours::yellow);
        view->onLinkClicked = [this] (const juce::String& target) { HandleHelpLink (target); };
    }

    // 12. The six small pads beside the module rows, in module order.
    if (auto* mainPage = findPage ("MAIN"))
        MakeSmallPads (*mainPage);

    // 13. From here on every user change in the skin reaches the control handler.
    pluginUI->onValueChanged = [this] (const juce::String& code, const juce::String& id, double value)
    {
        HandleControlChange (code, id, value);
    };

    // 14. The program list.
    FillProgramLists();

    // 15. The global options on their controls.
    ShowGlobalOptions();

    // 16. Every parameter's value, at once.
    actionListenerCallback ("UpdateUI");

    // 17. The pad board, in the pad layout.
    if (audioProcessor.isMobileStandalone || alwaysShowPads)
    {
        ShowPadBoard();
        resized();
    }

    // 18. Last: the data file (hides the download button, or posts the download question).
    CheckDataFile();
}

void TamberAudioProcessorEditor::ShowGlobalOptions()
{
    struct OptionRow
    {
        const char* controlID;
        const char* key;
        const char* defaultText;
        int offset;
    };

    static const OptionRow rows[] = {
        { "cmb_MidiChannel", "MidiChannel", "17", 0 },
        { "btn_ReceiveMidiPC", "ReceiveMidiPC", "1", 0 },
        { "cmb_OctaveShift", "OctaveShift", "0", 1 },  // combo items count from 1
        { "btn_ResetAllPhases", "ResetAllPhases", "0", 0 },
    };

    for (const auto& row : rows)
    {
        const auto stored = audioProcessor.GetGlobalOption (row.key, row.defaultText);
        pluginUI->Update (row.controlID, LeadingInteger (stored) + row.offset);
    }

    // The pad-board switch is on only for exactly "1".
    const auto pads = audioProcessor.GetGlobalOption ("AlwaysShowPads", "0");
    alwaysShowPads = pads == "1";
    editorHeight = alwaysShowPads ? padLayoutHeight : normalHeight;

    if (alwaysShowPads)
        setSize (editorWidth, padLayoutHeight);

    pluginUI->Update ("btn_AlwaysShowPads", alwaysShowPads ? 1.0 : 0.0);
}

void TamberAudioProcessorEditor::resized()
{
    if (pluginUI == nullptr)
        return;

    const int width = getWidth();
    const int height = getHeight();

    // A collapsed editor has no scale to show the skin at.
    if (width <= 0 || height <= 0)
        return;

    const bool padLayout = audioProcessor.isMobileStandalone || alwaysShowPads;

    if (padLayout)
    {
        const float scale = (float) width / (float) editorWidth;
        pluginUI->setTopLeftPosition (0, 0);
        pluginUI->setTransform (juce::AffineTransform::scale (scale));
    }
    else
    {
        const float scale = juce::jmin ((float) width / (float) editorWidth, (float) height / (float) editorHeight);
        pluginUI->setTransform (juce::AffineTransform::scale (scale));
        // The framework centres in the parent's space as seen through the transform.
        pluginUI->centreWithSize (pluginUI->getWidth(), pluginUI->getHeight());
    }

    if (padBoard != nullptr)
    {
        const auto shown = pluginUI->getBounds().toFloat().transformedBy (pluginUI->getTransform()).getSmallestIntegerContainer();
        const int boardWidth = shown.getWidth();
        const int boardHeight = juce::jmax (0, juce::jmin (height - shown.getBottom(), boardWidth / 4));
        padBoard->setBounds (0, shown.getBottom(), boardWidth, boardHeight);
    }
}

void TamberAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

bool TamberAudioProcessorEditor::keyPressed (const juce::KeyPress&, juce::Component*)
{
    // The editor never registers itself as a key listener, so keys take the framework's usual
    // route through the focused widget and its parents.
    return true;
}
