#pragma once

#include "CHexagonPad.h"
#include "CZelLogo.h"
#include "PadKeyboard.h"
#include "ZelAnimatedAboutScreen.h"
#include "ZelFileDownloader.h"

#include "MobileStyleTextEditor.h"
#include "PluginUI.h"
#include "ZelDialogWindow.h"
#include "ZelLongPressSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class TamberAudioProcessor;
class ZelHtmlTextEdit;

// The instrument's editor. It builds its whole surface once, at construction, from the embedded
// skin, wires every callback of that surface to its own handlers and from then on only reacts:
// to the skin's value callback, to action messages (from the processor and from itself), to its
// 33 ms animation timer (which stops while nothing moves) and to size changes.
//
// Where each group of operations lives (every file carries the class's name):
//   TamberAudioProcessorEditor.cpp            construction, MakeUI, layout, paint, keys, destruction
//   TamberAudioProcessorEditor_Messages.cpp   action messages and the animation timer
//   TamberAudioProcessorEditor_Controls.cpp   the control handler (the skin's value callback)
//   TamberAudioProcessorEditor_Programs.cpp   the program list
//   TamberAudioProcessorEditor_Bubble.cpp     the value bubble and numeric value entry
//   TamberAudioProcessorEditor_Pads.cpp       the pad board
//   TamberAudioProcessorEditor_About.cpp      the about screen
//   TamberAudioProcessorEditor_Help.cpp       the help browser
//   TamberAudioProcessorEditor_Download.cpp   the data-file check and download
//
// Everything runs on the message thread. The members are public so that the handlers of every
// file, the tests and the screenshot tool reach them under one name; they are declared in the
// order in which they must be destroyed backwards (overlays before the skin that holds them).
class TamberAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   private juce::KeyListener,
                                   private juce::Timer,
                                   public juce::ActionListener,
                                   private juce::ActionBroadcaster
{
public:
    // The help view of the skin and the pages visited in it, oldest first.
    class HtmlBrowser : private juce::ComponentListener
    {
    public:
        struct HistoryStruct
        {
            juce::String page;  // the file name as asked for ("help.htm")
            int scrollY = 0;    // where the view was left; 0 until then
        };

        ~HtmlBrowser() override;

        void LoadPage (const juce::String& pageName, bool isBack);
        void Back();

        // Visits the first page at once, but lays out its text only when the page that holds the
        // view is first shown (or the view is first used): laying out the manual is most of the
        // editor's construction, and most sessions never open the help.
        void LoadPageWhenShown (const juce::String& pageName, juce::Component& pageHoldingView);
        // Lays out a page visited but not yet laid out; nothing otherwise.
        void ShowPendingPage();

        ZelHtmlTextEdit* view = nullptr;  // the skin's "text_Help"; null when the skin has none
        juce::Array<HistoryStruct> history;
        juce::String pendingPage;         // visited, its text not yet in the view

    private:
        void componentVisibilityChanged (juce::Component& component) override;
        void StopWatchingPage();

        juce::Component::SafePointer<juce::Component> watchedPage;
    };

    explicit TamberAudioProcessorEditor (TamberAudioProcessor& processor);
    ~TamberAudioProcessorEditor() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    void MakeUI();
    void FillProgramLists();
    void ShowPadBoard();
    void CheckDataFile();
    void DownloadDataFile();
    void ShowAboutScreen();
    void ShowBubbleForParameter (const juce::String& parameterID, double value);
    void SliderValueEnterForm (ZelLongPressSlider* slider);
    void HandleControlChange (const juce::String& productCode, const juce::String& componentID, double value);

    static constexpr int animationPeriodMilliseconds = 33;

    // The animation timer runs while something on the editor moves and stops at rest; this
    // starts it again (the render call's wake, the about screen, the pad board, a pad's press).
    void ResumeAnimation();

    // The timer is private; tests and tools advance the animation one tick at a time.
    void runTimerTickForTesting() { timerCallback(); }
    using juce::Timer::isTimerRunning;
    using juce::Timer::getTimerInterval;

    //=======================================================================================
    const int editorWidth = 1024;
    int editorHeight = 512;
    TamberAudioProcessor& audioProcessor;
    std::unique_ptr<PluginUI> pluginUI;
    juce::Component* programCombo = nullptr;                  // "cmb_SelectProgram" on "MAIN"; not owned
    std::unique_ptr<MobileStyleTextEditor> textEntry;
    std::unique_ptr<ZelDialogWindow> dialog;
    std::unique_ptr<CZelLogo> logo;
    std::unique_ptr<ZelAnimatedAboutScreen> aboutScreen;
    std::unique_ptr<juce::BubbleMessageComponent> bubble;
    juce::Rectangle<int> bubbleTarget;
    HtmlBrowser helpBrowser;
    std::unique_ptr<ZelFileDownloader> downloader;
    juce::OwnedArray<CHexagonPad> smallPads;
    std::unique_ptr<PadKeyboard> padBoard;
    bool alwaysShowPads = false;

protected:
    // What the timer does with each entry it takes from the processor's trigger lists: light the
    // small pad of a drum module (0 kick .. 5 percussion), light the board's pads of a note.
    // Virtual so that a test can watch the hand-over from the render call.
    virtual void FlashModulePad (int module);
    virtual void FlashBoardNote (int note);

private:
    void timerCallback() override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::AudioProcessorEditor::keyPressed;

    // The skin's page of that name, or null.
    juce::Component* findPage (const juce::String& pageName) const;
    // Shows the stored global options on their controls and takes the pad-board option.
    void ShowGlobalOptions();

    void HandleHelpLink (const juce::String& target);

    // The logo and the small pads (MakeUI), and the pads', board's, logo's and about screen's
    // share of the animation timer.
    void MakeLogo (juce::Component& firstPage);
    void MakeSmallPads (juce::Component& mainPage);
    void AdvanceAboutScreen();
    void AnimateLogo (float level);
    void FadeSmallPadFlashes();
    void AdvancePadBoard();
    void AdvanceAnimation();
    // True while a tick would still change something: the about screen's clock or its shown
    // screen, the turning logo, a lit pad, the pad board's notice.
    bool IsAnimating() const;
    bool PadsAnimating() const;

    // The data-file download (TamberAudioProcessorEditor_Download.cpp): the confirmed start,
    // the end of a transfer (message thread), and the button that only a missing file needs.
    void StartDataFileDownload();
    void DataFileDownloadFinished (const juce::String& result);
    void HideDownloadButton();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TamberAudioProcessorEditor)
};
