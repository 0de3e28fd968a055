#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// A label whose background fills from the left with a progress fraction. Text and progress may
// be set from any thread (the download reports from its own); the text reaches the label on the
// message thread through one coalesced change message.
class ClickableLabelWithProgressBar : public juce::Label,
                                      private juce::ChangeBroadcaster,
                                      private juce::ChangeListener
{
public:
    ClickableLabelWithProgressBar (const juce::String& name, const juce::String& text);
    ~ClickableLabelWithProgressBar() override;

    // Called on a click that was not a drag; empty unless set.
    std::function<void (const juce::MouseEvent&)> onClick;

    // Any thread. An empty text keeps the one pending or shown.
    void setProgress (double fraction, const juce::String& text);

    double getProgress() const noexcept { return progress.load(); }

    // Optional picture drawn at the right edge, full label height.
    juce::Image image;

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    std::atomic<double> progress { 0.0 };
    juce::SpinLock pendingTextLock;
    juce::String pendingText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickableLabelWithProgressBar)
};
