#pragma once

#include "AudioMidiSettingsHost.h"
#include "FixedSizeHints.h"
#include "StandalonePluginHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ZelStandalone
{
    // The application's one window: owns the plug-in holder and, as its content, the processor's
    // editor, and follows every change of the editor's size. Its destruction stores the window
    // position and the processor state.
    //
    // It builds the audio and MIDI settings panel for the skin's device settings page
    // (createAudioMidiSettingsPanel), which finds the window among the desktop's windows
    // (AudioMidiSettingsHost::findOnDesktop).
    class StandaloneFilterWindow : public juce::DocumentWindow,
                                   public AudioMidiSettingsHost
    {
    public:
        // Added to the desktop, invisible; minimise and close buttons on the right. The holder
        // and the content are set afterwards (setPluginHolder, then setContentFromProcessor), so
        // that the window is on the desktop and holds the holder while the editor is built.
        StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour);
        ~StandaloneFilterWindow() override;

        void setPluginHolder (std::unique_ptr<StandalonePluginHolder> holder);

        // Stores the window's position and, with playback stopped, the processor's state in the
        // settings; the window's destruction does so too.
        void storeSession();
        void setContentFromProcessor();

        // The window keeps its content's size whatever asks, unless the editor is resizable: a
        // size from outside (the window manager, another program) is undone at once, and the
        // window manager is told after every change of bounds that the size is fixed. When the
        // content grows (the pad board shown), the window moves as far as needed to lie wholly on
        // its display, by the rule that places it at start-up.
        void resized() override;
        void childBoundsChanged (juce::Component* child) override;
        void closeButtonPressed() override;
        bool keyPressed (const juce::KeyPress& key) override;

        virtual StandalonePluginHolder* getPluginHolder() { return pluginHolder.get(); }

        // A new settings panel on the holder's device manager, with the dialog's channel limits;
        // null without a holder. Its owner must delete it before the holder goes.
        std::unique_ptr<juce::Component> createAudioMidiSettingsPanel() override;

        class MainContentComponent;

        std::unique_ptr<StandalonePluginHolder> pluginHolder;

    private:
        bool keepsContentSize() const;

        FixedSizeHints sizeHints { *this };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneFilterWindow)
    };

    // Hosts the processor's editor, with the input-muted notice strip above it for processors
    // that have audio input and output.
    class StandaloneFilterWindow::MainContentComponent : public juce::Component,
                                                         private juce::Value::Listener,
                                                         private juce::Button::Listener,
                                                         private juce::ComponentListener
    {
    public:
        explicit MainContentComponent (StandaloneFilterWindow& owner);
        ~MainContentComponent() override;

        void resized() override;
        void inputMutedChanged (bool muted);

        juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
        bool isNoticeShown() const noexcept { return noticeShown; }

        class NotificationArea : public juce::Component
        {
        public:
            static constexpr int height = 30;

            explicit NotificationArea (juce::Button::Listener* settingsButtonListener);
            ~NotificationArea() override = default;

            void paint (juce::Graphics& g) override;
            void resized() override;

            juce::Label noticeLabel;
            juce::TextButton settingsButton;
        };

        NotificationArea& getNotificationArea() noexcept { return notificationArea; }

    private:
        void valueChanged (juce::Value& value) override;
        void buttonClicked (juce::Button*) override;
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
        juce::Rectangle<int> editorArea() const;

        StandaloneFilterWindow& owner;
        NotificationArea notificationArea;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        bool noticeShown = false;
        bool listensToMuteValue = false;
        bool fittingToEditor = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
    };
}
