/*
 * Ties the window's size to the editor's. Whenever the editor moves or resizes, the content
 * component sizes itself to the editor's bounds plus the notice strip, and the window, told to fit
 * its content, follows. resized() undoes any other size on a fixed-size window, and
 * childBoundsChanged keeps a grown window on its display. The holder must be set before the
 * content, which reaches the processor through it, and teardown runs in reverse.
 */
#include "StandaloneFilterWindow.h"

#include "SettingsComponent.h"
#include "WindowPlacement.h"

namespace ZelStandalone
{
    StandaloneFilterWindow::StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour)
        : juce::DocumentWindow (title, backgroundColour,
                                juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
    {
        setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    }

    StandaloneFilterWindow::~StandaloneFilterWindow()
    {
        // storeSession needs the holder and the processor. The content goes next, since its
        // destructor tells the processor through the holder that the editor is going; only then is
        // the holder destroyed.
        storeSession();
        clearContentComponent();
        pluginHolder = nullptr;
    }

    void StandaloneFilterWindow::storeSession()
    {
        // It may already have run from saveWithoutTheDisplay; a second run writes the same keys
        // again.
        if (pluginHolder == nullptr)
            return;

        if (auto* props = pluginHolder->settings.get())
        {
            props->setValue ("windowX", getX());
            props->setValue ("windowY", getY());
        }

        // Playback stops before the state is taken.
        pluginHolder->player.setProcessor (nullptr);
        pluginHolder->savePluginState();
    }

    void StandaloneFilterWindow::setPluginHolder (std::unique_ptr<StandalonePluginHolder> holder)
    {
        pluginHolder = std::move (holder);
    }

    void StandaloneFilterWindow::setContentFromProcessor()
    {
        // true makes the window resize to fit whenever the content's size changes; that is how the
        // editor's size reaches the window.
        setContentOwned (new MainContentComponent (*this), true);
    }

    bool StandaloneFilterWindow::keepsContentSize() const
    {
        const auto* content = getContentComponent();
        // Only a fixed-size, normal window whose content has been laid out holds its size;
        // otherwise the framework's own layout runs.
        return ! isResizable() && ! isMinimised() && ! isFullScreen()
               && content != nullptr && ! content->getBounds().isEmpty();
    }

    void StandaloneFilterWindow::resized()
    {
        if (keepsContentSize())
        {
            const auto border = getContentComponentBorder();
            const auto* content = getContentComponent();
            // With content of 400 x 300 and a border of 4 px each side and 30 px top and bottom
            // together, the window needs 408 x 330. A window manager that gives 500 x 330 is put
            // back.
            const int width = content->getWidth() + border.getLeftAndRight();
            const int height = content->getHeight() + border.getTopAndBottom();

            // A size the window did not take from its content: laying the content out in it
            // would squeeze the editor. Taking the content's size back calls this again.
            if (getWidth() != width || getHeight() != height)
            {
                setSize (width, height);
                return;
            }
        }

        juce::DocumentWindow::resized();
        // setResizable ends here, and a change of resizability writes no hints of itself.
        sizeHints.update();
    }

    void StandaloneFilterWindow::childBoundsChanged (juce::Component* child)
    {
        const auto before = getBounds();
        juce::DocumentWindow::childBoundsChanged (child);

        // The window grows from its top-left corner (the pad board below the editor): a window
        // that stood low would reach past the bottom of its display.
        if (child == getContentComponent() && ! isMinimised()
            && (getWidth() > before.getWidth() || getHeight() > before.getHeight()))
        {
            const auto& displays = juce::Desktop::getInstance().getDisplays();
            // Only the position of the kept bounds is used; the size stays as the content set it.
            setTopLeftPosition (KeptOnDisplay (getX(), getY(), getWidth(), getHeight(), displays).getPosition());
        }
    }

    void StandaloneFilterWindow::closeButtonPressed()
    {
        // The close button quits at once, without systemRequestedQuit's save; the state is stored
        // when shutdown destroys the window.
        juce::JUCEApplicationBase::quit();
    }

    // The platform's quit shortcut. The framework routes Cmd-Q to a quit request on the desktop
    // it was made for, but not Ctrl+Q here; a key press nobody else used reaches the window.
    bool StandaloneFilterWindow::keyPressed (const juce::KeyPress& key)
    {
        // commandModifier is Ctrl on this platform. Routing through systemRequestedQuit saves the
        // state and closes any modal dialog before quitting, as a quit signal does.
        if (key == juce::KeyPress ('q', juce::ModifierKeys::commandModifier, 0))
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
            return true;
        }

        return juce::DocumentWindow::keyPressed (key);
    }

    std::unique_ptr<juce::Component> StandaloneFilterWindow::createAudioMidiSettingsPanel()
    {
        auto* holder = getPluginHolder();
        if (holder == nullptr)
            return {};

        return std::make_unique<StandalonePluginHolder::SettingsComponent> (
            *holder, holder->deviceManager,
            holder->getMaxSettingsInputChannels(), holder->getMaxSettingsOutputChannels());
    }

    //==============================================================================================
    StandaloneFilterWindow::MainContentComponent::NotificationArea::NotificationArea (juce::Button::Listener* listener)
        : noticeLabel ("notification", "Audio input is muted to avoid feedback loop"),
          settingsButton ("Settings...")
    {
        // The listener is the content component, whose buttonClicked opens the holder's settings
        // dialog.
        settingsButton.addListener (listener);
        setOpaque (true);
        noticeLabel.setColour (juce::Label::textColourId, juce::Colours::black);
        addAndMakeVisible (noticeLabel);
        addAndMakeVisible (settingsButton);
    }

    void StandaloneFilterWindow::MainContentComponent::NotificationArea::paint (juce::Graphics& g)
    {
        auto area = getLocalBounds();
        g.setColour (juce::Colours::darkgoldenrod);
        g.fillRect (area.removeFromBottom (1));
        g.setColour (juce::Colours::lightgoldenrodyellow);
        g.fillRect (area);
    }

    void StandaloneFilterWindow::MainContentComponent::NotificationArea::resized()
    {
        auto area = getLocalBounds().reduced (5);
        // With the strip 30 px high, the 5 px margin leaves controls 20 px tall; the button takes
        // the right 70 px and the label the rest.
        settingsButton.setBounds (area.removeFromRight (70));
        noticeLabel.setBounds (area);
    }

    //==============================================================================================
    StandaloneFilterWindow::MainContentComponent::MainContentComponent (StandaloneFilterWindow& window)
        : owner (window),
          notificationArea (this)
    {
        auto& holder = *owner.pluginHolder;
        auto& processor = *holder.processor;

        // Without an editor of its own, the processor gets the framework's generic parameter
        // editor. createEditorIfNeeded may still return null, which the checks on editor below
        // allow.
        if (processor.hasEditor())
            editor.reset (processor.createEditorIfNeeded());
        else
            editor = std::make_unique<juce::GenericAudioProcessorEditor> (processor);

        noticeShown = false;

        if (editor != nullptr)
        {
            editor->addComponentListener (this);
            // Called directly once so the content takes the editor's size before the editor is
            // added; noticeShown is still false, so no strip is counted.
            componentMovedOrResized (*editor, false, true);
            addAndMakeVisible (editor.get());
        }

        addChildComponent (notificationArea);

        if (holder.processorHasPotentialFeedbackLoop)
        {
            holder.shouldMuteInput.addListener (this);
            listensToMuteValue = true;
            noticeShown = (bool) holder.shouldMuteInput.getValue();
        }

        // Runs for every processor: with false it hides the strip and still sets the window's
        // resize limits from the editor.
        inputMutedChanged (noticeShown);
    }

    StandaloneFilterWindow::MainContentComponent::~MainContentComponent()
    {
        if (editor != nullptr)
        {
            editor->removeComponentListener (this);
            // The processor keeps a pointer to its active editor and clears it here, before the
            // editor is deleted.
            owner.pluginHolder->processor->editorBeingDeleted (editor.get());
            editor = nullptr;
        }

        if (listensToMuteValue)
            owner.pluginHolder->shouldMuteInput.removeListener (this);
    }

    juce::Rectangle<int> StandaloneFilterWindow::MainContentComponent::editorArea() const
    {
        // The editor's bounds in this component's coordinates, so a scaled editor gives the space
        // it takes here.
        return getLocalArea (editor.get(), editor->getLocalBounds());
    }

    void StandaloneFilterWindow::MainContentComponent::inputMutedChanged (bool muted)
    {
        noticeShown = muted;
        notificationArea.setVisible (muted);

        if (editor == nullptr)
            return;

        // With an editor of 400 x 300 and the strip shown, the content becomes 400 x 330; hidden,
        // it is 400 x 300.
        const int noticeHeight = muted ? NotificationArea::height : 0;
        const auto area = editorArea();

        if (auto* constrainer = editor->getConstrainer())
        {
            const auto border = owner.getContentComponentBorder();
            const int horizontal = border.getLeftAndRight();
            const int vertical = border.getTopAndBottom() + noticeHeight;
            // The editor's limits plus the border and the strip become the window's, with the
            // minimums never below 10 px.
            owner.setResizeLimits (juce::jmax (10, constrainer->getMinimumWidth() + horizontal),
                                   juce::jmax (10, constrainer->getMinimumHeight() + vertical),
                                   constrainer->getMaximumWidth() + horizontal,
                                   constrainer->getMaximumHeight() + vertical);
        }

        setSize (area.getWidth(), area.getHeight() + noticeHeight);
    }

    void StandaloneFilterWindow::MainContentComponent::resized()
    {
        auto area = getLocalBounds();

        if (noticeShown)
            notificationArea.setBounds (area.removeFromTop (NotificationArea::height));

        if (editor == nullptr)
            return;

        // The editor is placed in its own coordinates, so the free area's top-left goes through
        // its inverted transform.
        const auto topLeft = area.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());

        // While the content follows the editor's own size change, only the position is ours
        // to set: handing the editor back a size would fight its resizing.
        if (fittingToEditor)
            editor->setTopLeftPosition (topLeft.roundToInt());
        else
            editor->setBoundsConstrained (editor->getLocalArea (this, area.toFloat()).withPosition (topLeft).toNearestInt());
    }

    void StandaloneFilterWindow::MainContentComponent::valueChanged (juce::Value& value)
    {
        inputMutedChanged ((bool) value.getValue());
    }

    void StandaloneFilterWindow::MainContentComponent::buttonClicked (juce::Button*)
    {
        owner.pluginHolder->showAudioSettingsDialog();
    }

    void StandaloneFilterWindow::MainContentComponent::componentMovedOrResized (juce::Component&, bool, bool)
    {
        if (editor == nullptr)
            return;

        // resized, which setSize calls, then only moves the editor; the setter restores the flag
        // on return.
        const juce::ScopedValueSetter<bool> fitting (fittingToEditor, true);
        const auto area = editorArea();
        setSize (area.getWidth(), area.getHeight() + (noticeShown ? NotificationArea::height : 0));
    }
}
