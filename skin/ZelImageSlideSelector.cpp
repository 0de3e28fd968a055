#include "ZelImageSlideSelector.h"

ZelImageSlideSelector::ZelImageSlideSelector (const juce::Image& strip, int frameCount)
    : frames (juce::jmax (1, frameCount)) // a skin without Frames gives 0, which would divide by zero
{
    if (strip.isValid())
    {
        frameWidth = strip.getWidth() / frames;
        frameHeight = strip.getHeight();
        setBounds (getX(), getY(), frameWidth, frameHeight);
        stripComponent.setImage (strip);
        stripComponent.setSize (strip.getWidth(), strip.getHeight());
    }

    setViewedComponent (&stripComponent, false);
    setScrollBarsShown (false, false, true, true);
    setScrollOnDragMode (ScrollOnDragMode::all);

    // Clicks land on the strip; the selector hears them as a listener. It takes none itself, or
    // a click beside the strip would arrive twice (directly and as a listener).
    setInterceptsMouseClicks (false, true);
    addMouseListener (this, true);
}

ZelImageSlideSelector::~ZelImageSlideSelector()
{
    // Detaching the strip moves the view, which must not report to an owner that is going away.
    onFrameChanged = nullptr;
    animator.cancelAllAnimations (false);
    removeMouseListener (this);
    // The strip is a member and dies before the viewport: detach it first.
    setViewedComponent (nullptr, false);
    stopTimer(); // last: detaching the strip may have started it again
}

void ZelImageSlideSelector::mouseDown (const juce::MouseEvent&)
{
    animator.cancelAnimation (&stripComponent, false);
}

void ZelImageSlideSelector::mouseDrag (const juce::MouseEvent&)
{
    reportPending = true;
}

void ZelImageSlideSelector::stepTo (int frame)
{
    currentFrame = frame;
    scrollTarget = frame * getWidth();
    reportPending = false;
    startTimer (50);
}

void ZelImageSlideSelector::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
    {
        reportPending = true;
        startTimer (300);
        return;
    }

    const auto x = e.getEventRelativeTo (this).x;
    const bool doubleClick = e.getNumberOfClicks() >= 2;

    if (x < arrowZone && currentFrame > 0)
        stepTo (doubleClick ? 0 : currentFrame - 1);
    else if (x > getWidth() - arrowZone && currentFrame < frames - 1)
        stepTo (doubleClick ? frames - 1 : currentFrame + 1);
    else
    {
        reportPending = true;
        startTimer (300);
    }
}

void ZelImageSlideSelector::visibleAreaChanged (const juce::Rectangle<int>&)
{
    if (getWidth() > 0)
    {
        const auto frame = juce::roundToInt ((double) getViewPositionX() / (double) getWidth());

        if (frame != currentFrame)
        {
            currentFrame = frame;

            if (reportPending && onFrameChanged)
            {
                reportPending = false;
                juce::Component::SafePointer<ZelImageSlideSelector> self (this);
                onFrameChanged (frame);

                if (self == nullptr) // the callback removed the selector
                    return;
            }
        }
    }

    stopTimer();

    if (! isCurrentlyScrollingOnDrag())
        startTimer (300);
}

void ZelImageSlideSelector::timerCallback()
{
    stopTimer();

    if (animator.isAnimating())
        return;

    const auto target = juce::Rectangle<int> (-currentFrame * getWidth(), 0,
                                              stripComponent.getWidth(), stripComponent.getHeight());
    animator.animateComponent (&stripComponent, target, 1.0f, 500, false, 2.0, 0.0);
}

void ZelImageSlideSelector::paintOverChildren (juce::Graphics& g)
{
    if (! showArrows)
        return;

    const auto w = (float) getWidth();
    const auto middle = (float) getHeight() / 2.0f;
    const auto headWidth = (float) getHeight() / 4.0f;
    g.setColour (arrowColour);

    // arrowheads only, 20 long, no shaft
    if (currentFrame < frames - 1)
        g.drawArrow ({ w - (float) arrowZone, middle, w, middle }, 0.0f, headWidth, (float) arrowZone);

    if (currentFrame > 0)
        g.drawArrow ({ (float) arrowZone, middle, 0.0f, middle }, 0.0f, headWidth, (float) arrowZone);
}
