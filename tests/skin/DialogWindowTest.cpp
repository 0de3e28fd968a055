// The shared dialog: layout, colour and timer per mode, the result rules (buttons, keys, busy
// report, countdown, Close), modal state, painting, dragging, and Open from another thread.
#include "ZelDialogWindow.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace
{
    const juce::Colour ownColour { 0xfa1a1010 };   // the editor gives its dialog this colour
    // The fill an Error dialog uses instead of its own background. Like ownColour, its alpha is
    // 0xfa, just below opaque, which the translucency test depends on.
    const juce::Colour errorColour { 0xfac02020 };
    // The grey of the title bar, which is also what remains once the countdown band has gone.
    const juce::Colour titleBarColour { 0xffa0a0a0 };
    const juce::Colour foregroundColour { 0xfffafafa };
    // Half-transparent white laid over the title bar as the countdown band.
    const juce::Colour countdownBandColour { 0x80ffffff };
    // OK alone is centred in the 400-wide panel, (400 − 120) / 2 = 140. With Cancel it moves to x
    // = 40 and Cancel takes x = 240, leaving 80 pixels between the two and 40 at each side.
    const juce::Rectangle<int> centredOk { 140, 160, 120, 30 };
    const juce::Rectangle<int> leftOk { 40, 160, 120, 30 };
    const juce::Rectangle<int> cancelPlace { 240, 160, 120, 30 };
    // Marks a case without an earlier Open. No tested mode uses this value.
    constexpr int noOpen = INT_MIN;

    // The brightest grey level among the pixels of the area.
    int brightestLevel (const juce::Image& picture, juce::Rectangle<int> area)
    {
        // The green channel stands in for the grey level because the compared colours are greys.
        // Starting at 0 means an empty area gives 0.
        int brightest = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                brightest = std::max (brightest, (int) picture.getPixelAt (x, y).getGreen());
        return brightest;
    }

    // Records every report of the result callback.
    struct Reports
    {
        std::vector<bool> values;
        // The lambda holds a raw pointer to this Reports, so it must outlive every report the
        // dialog can still make. Where a report could come later, the test captures a shared_ptr
        // instead.
        std::function<void (bool)> callback() { return [this] (bool v) { values.push_back (v); }; }
    };

    // Notes its destruction where a destroyed callback can still be asked about it.
    struct Sentinel
    {
        ~Sentinel() { destroyed = true; }
        // Static, so a callback can read it after the only instance is gone. Each test that uses
        // it must reset it first.
        static inline bool destroyed = false;
    };

    class DialogWindowTest : public ::testing::Test
    {
    protected:
        DialogWindowTest()
        {
            host.setSize (600, 400);
            // Open takes the accent from this colour for every mode but Error, as the per-mode
            // cases show. Before any Open the accent stays empty.
            dialog.setColour (juce::AlertWindow::backgroundColourId, ownColour);
            // Added as a hidden child, so the dialog stays invisible until Open.
            host.addChildComponent (dialog);
        }

        ~DialogWindowTest() override
        {
            // Closing here ends the modal state and the timer before the members go away. The pump
            // then lets messages already posted run while the dialog still exists.
            dialog.Close();
            guitest::pumpMessages (10);
        }

        // A point of the panel's body clear of the title, the text, the buttons and the pendulum.
        juce::Colour bodyColour() { return guitest::pixelAt (dialog, 60, 120); }

        // Declared first, so it is initialised before the host and the dialog are built. The comma
        // operator calls the function and stores true.
        const bool xErrorsIgnored = (guitest::ignoreXErrors(), true);
        juce::Component host;
        // The first argument decides whether dragging moves the dialog: false here, true for the
        // movable dialog further down.
        ZelDialogWindow dialog { false, true };
        // Declared last, so it is destroyed first and takes the host off the desktop before the
        // dialog and the host are destroyed.
        guitest::ScopedOnDesktop onDesktop { host };
    };
}

TEST_F (DialogWindowTest, ConstructionLeavesTheDialogHiddenWithItsButtonsPrepared)
{
    EXPECT_FALSE (dialog.isVisible());
    // The 400 by 200 size is set already at construction. Mode −1 is the same value the
    // stopped-thread test expects after a refused Open.
    EXPECT_EQ (dialog.getWidth(), 400);
    EXPECT_EQ (dialog.getHeight(), 200);
    EXPECT_EQ (dialog.mode, -1);
    EXPECT_FLOAT_EQ (dialog.progressStep, 2.0f);
    EXPECT_EQ (dialog.accentColour, juce::Colour());
    EXPECT_TRUE (dialog.getWantsKeyboardFocus());
    // From construction OK is visible and Cancel is hidden but already in its fixed place. Open
    // only changes which of them is visible.
    EXPECT_TRUE (dialog.okButton.isVisible());
    EXPECT_EQ (dialog.okButton.getButtonText(), "OK");
    EXPECT_FALSE (dialog.cancelButton.isVisible());
    EXPECT_EQ (dialog.cancelButton.getButtonText(), "Cancel");
    EXPECT_EQ (dialog.cancelButton.getBounds(), cancelPlace);
    // Both buttons are momentary, so a click answers the dialog without leaving either button
    // latched.
    EXPECT_NE (dialog.okButton.momentary, 0);
    EXPECT_NE (dialog.cancelButton.momentary, 0);
}

TEST_F (DialogWindowTest, OpenSetsButtonsTimerAndColourForEachModeOverAnyEarlierOpen)
{
    struct Case
    {
        const char* name;
        int before;                     // mode of an earlier Open on the same dialog, or noOpen
        int mode;
        bool okVisible;
        juce::Rectangle<int> okBounds;  // checked when visible
        bool cancelVisible;
        int timerMs;                    // 0: no timer
        juce::Colour colour;
    };

    // Rows with an earlier Open check that each Open resets what the previous mode set up: Cancel
    // hidden again after a question, the error colour dropped, and the timer stopped or started
    // afresh. An unknown mode keeps the previous buttons but not the error colour. A negative mode
    // behaves like a message.
    const Case cases[] = {
        { "message", noOpen, 0, true, centredOk, false, 0, ownColour },
        { "timed message", noOpen, 1, true, centredOk, false, 33, ownColour },
        { "error", noOpen, 2, true, centredOk, false, 0, errorColour },
        { "question", noOpen, 3, true, leftOk, true, 0, ownColour },
        { "busy", noOpen, 4, false, {}, false, 40, ownColour },
        { "question after busy", 4, 3, true, leftOk, true, 0, ownColour },
        { "error after question", 3, 2, true, centredOk, false, 0, errorColour },
        { "message after error", 2, 0, true, centredOk, false, 0, ownColour },
        { "busy over busy", 4, 4, false, {}, false, 40, ownColour },
        { "timed message over timed message", 1, 1, true, centredOk, false, 33, ownColour },
        { "timed message after busy", 4, 1, true, centredOk, false, 33, ownColour },
        { "message after timed message", 1, 0, true, centredOk, false, 0, ownColour },
        { "negative mode acts as a message", 3, -1, true, centredOk, false, 0, ownColour },
        { "unknown mode keeps the question's buttons", 3, 7, true, leftOk, true, 0, ownColour },
        { "unknown mode after an error", 2, 5, true, centredOk, false, 0, ownColour },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component parent;
        parent.setSize (600, 400);
        guitest::ScopedOnDesktop shown (parent);
        ZelDialogWindow fresh { false, true };
        fresh.setColour (juce::AlertWindow::backgroundColourId, ownColour);
        parent.addChildComponent (fresh);

        if (c.before != noOpen)
        {
            fresh.Open (c.before, "Earlier", "", {});
            // Five ticks move progress away from 0, so the zero progress checked after the second
            // Open shows a restart.
            for (int tick = 0; tick < 5; ++tick)
                fresh.timerCallback();   // a running countdown or pendulum must restart
        }

        fresh.Open (c.mode, "Title", "", {});

        EXPECT_TRUE (fresh.isVisible());
        EXPECT_TRUE (fresh.isCurrentlyModal());
        // Open centres the 400 by 200 panel in the 600 by 400 parent: (600 − 400) / 2 = 100 and
        // (400 − 200) / 2 = 100.
        EXPECT_EQ (fresh.getBounds(), juce::Rectangle<int> (100, 100, 400, 200));
        EXPECT_EQ (fresh.mode, c.mode);
        EXPECT_EQ (fresh.title, "Title");
        EXPECT_FLOAT_EQ (fresh.progress, 0.0f);
        // The description puts the title directly before "Text: " with no separator, so an empty
        // text ends it with "Text: ".
        EXPECT_EQ (fresh.getDescription(), "Alert window: TitleText: ");

        EXPECT_EQ (fresh.okButton.isVisible(), c.okVisible);
        if (c.okVisible)
            EXPECT_EQ (fresh.okButton.getBounds(), c.okBounds);
        EXPECT_EQ (fresh.cancelButton.isVisible(), c.cancelVisible);
        EXPECT_EQ (fresh.cancelButton.getBounds(), cancelPlace);

        EXPECT_EQ (fresh.isTimerRunning(), c.timerMs != 0);
        if (c.timerMs != 0)
            EXPECT_EQ (fresh.getTimerInterval(), c.timerMs);

        EXPECT_EQ (fresh.accentColour, c.colour);
        // The body point must carry the mode's accent, within 3 steps, and not merely the
        // accentColour field.
        EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (fresh, 60, 120), c.colour, 3))
            << guitest::pixelAt (fresh, 60, 120).toDisplayString (true);

        fresh.Close();
    }
}

TEST_F (DialogWindowTest, OpenMakesTheDialogModalAndCloseUndoesItWithoutReporting)
{
    Reports reports;
    // A timed message with a callback, so that the check after Close can show Close reports
    // nothing.
    dialog.Open (ZelDialogWindow::TimedMessage, "Saved", "The program was saved.", reports.callback());

    EXPECT_TRUE (dialog.isCurrentlyModal());
    EXPECT_TRUE (host.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_EQ (dialog.getDescription(), "Alert window: SavedText: The program was saved.");

    dialog.Close();

    // Passing false asks whether the dialog is modal anywhere in the modal stack, not only as the
    // front-most modal component.
    EXPECT_FALSE (dialog.isCurrentlyModal());
    EXPECT_FALSE (dialog.isCurrentlyModal (false));
    EXPECT_FALSE (host.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (dialog.isTimerRunning());
    // Long enough for any delayed report to arrive. Close reports nothing.
    guitest::pumpMessages (250);
    EXPECT_TRUE (reports.values.empty());

    // Reusable: the next Open is modal again.
    dialog.Open (ZelDialogWindow::Message, "Again", "", {});
    EXPECT_TRUE (dialog.isCurrentlyModal());
    EXPECT_TRUE (dialog.isVisible());
}

TEST_F (DialogWindowTest, ReturnAndEscapeWithoutModifiersCloseAndReport)
{
    struct Case
    {
        const char* name;
        juce::KeyPress key;
        std::optional<bool> report;   // empty: nothing reported, dialog stays open
    };

    // Only a plain Return or Escape answers, true or false. Any modifier, or any other key, leaves
    // the question open.
    const Case cases[] = {
        { "return", juce::KeyPress (juce::KeyPress::returnKey), true },
        { "escape", juce::KeyPress (juce::KeyPress::escapeKey), false },
        { "shift+return", juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0), {} },
        { "ctrl+escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0), {} },
        { "alt+return", juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::altModifier, 0), {} },
        { "space", juce::KeyPress (juce::KeyPress::spaceKey), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Reports reports;
        dialog.Open (ZelDialogWindow::Question, "Delete", "Delete this program?", reports.callback());

        EXPECT_FALSE (guitest::peerKey (dialog, c.key));   // never consumed

        if (c.report.has_value())
        {
            ASSERT_EQ (reports.values.size(), 1u);
            EXPECT_EQ (reports.values[0], *c.report);
            EXPECT_FALSE (dialog.isVisible());
            EXPECT_FALSE (dialog.isCurrentlyModal());
        }
        else
        {
            EXPECT_TRUE (reports.values.empty());
            EXPECT_TRUE (dialog.isVisible());
            EXPECT_TRUE (dialog.isCurrentlyModal());
        }

        // Resets the dialog for the next case, including the cases where it stayed open.
        dialog.Close();
    }
}

TEST_F (DialogWindowTest, OkAndCancelButtonsCloseAndReportButADraggedReleaseDoesNothing)
{
    Reports reports;
    dialog.Open (ZelDialogWindow::Question, "Overwrite", "", reports.callback());
    // The click goes through the peer, so it takes the real mouse path to the button.
    guitest::peerClick (dialog.okButton, guitest::centreOf (dialog.okButton));
    EXPECT_EQ (reports.values, std::vector<bool> { true });
    EXPECT_FALSE (dialog.isVisible());

    reports.values.clear();
    dialog.Open (ZelDialogWindow::Question, "Overwrite", "", reports.callback());
    guitest::peerClick (dialog.cancelButton, guitest::centreOf (dialog.cancelButton));
    EXPECT_EQ (reports.values, std::vector<bool> { false });
    EXPECT_FALSE (dialog.isVisible());

    // Pressing OK and sliding beyond the drag threshold, released still over the button.
    reports.values.clear();
    dialog.Open (ZelDialogWindow::Message, "Note", "", reports.callback());
    const auto centre = guitest::centreOf (dialog.okButton);
    // A release over the button after sliding past the drag threshold does not count as a click.
    guitest::peerDragPath (dialog.okButton, centre, centre + juce::Point<float> (20.0f, 0.0f));
    EXPECT_TRUE (reports.values.empty());
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_TRUE (dialog.isCurrentlyModal());

    // The press left the focus with the dialog, so Return still answers it.
    dialog.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (reports.values, std::vector<bool> { true });
    EXPECT_FALSE (dialog.isVisible());
}

TEST_F (DialogWindowTest, ResultCallbackMayOpenTheDialogAgain)
{
    // The running callback's captures must outlive the Open that replaces onResult.
    Sentinel::destroyed = false;

    bool destroyedWhileRunning = true;
    int followUps = 0;
    auto sentinel = std::make_shared<Sentinel>();
    // The callback holds a copy of the sentinel. Once the local is reset, that copy is the only
    // one keeping it alive.
    dialog.Open (ZelDialogWindow::Question, "Delete", "", [this, sentinel, &destroyedWhileRunning, &followUps] (bool)
    {
        // This Open replaces the callback that is running. The flag read next shows that its
        // captures are still alive at that point.
        dialog.Open (ZelDialogWindow::Error, "Failed", "Could not delete.", [&followUps] (bool) { ++followUps; });
        destroyedWhileRunning = Sentinel::destroyed;
    });
    // From here only the callback's capture keeps the Sentinel alive.
    sentinel.reset();

    guitest::peerClick (dialog.okButton, guitest::centreOf (dialog.okButton));
    EXPECT_FALSE (destroyedWhileRunning);
    EXPECT_TRUE (Sentinel::destroyed);   // released once the callback has returned
    EXPECT_EQ (dialog.mode, ZelDialogWindow::Error);
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_TRUE (dialog.isCurrentlyModal());

    guitest::peerKey (dialog, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (followUps, 1);
}

TEST_F (DialogWindowTest, BusyDialogReportsFalseOnceAfterItsDelayAndStaysOpen)
{
    Reports reports;
    // Busy shows no buttons, so its callback is reached only through the delayed report or a key.
    dialog.Open (ZelDialogWindow::Busy, "Loading", "Please wait.", reports.callback());
    EXPECT_TRUE (reports.values.empty());   // never at once

    ASSERT_TRUE (guitest::pumpUntil ([&] { return ! reports.values.empty(); }));
    // Keeps pumping after the first report so that a repeat would show. The dialog stays open with
    // its pendulum timer running.
    guitest::pumpMessages (300);
    EXPECT_EQ (reports.values, std::vector<bool> { false });
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_TRUE (dialog.isCurrentlyModal());
    EXPECT_TRUE (dialog.isTimerRunning());
}

TEST_F (DialogWindowTest, BusyReportStillComesAfterCloseOrReopenAndAfterAKey)
{
    {
        SCOPED_TRACE ("closed in between");
        Reports reports;
        dialog.Open (ZelDialogWindow::Busy, "Loading", "", reports.callback());
        // Close does not cancel the pending busy report.
        dialog.Close();
        ASSERT_TRUE (guitest::pumpUntil ([&] { return ! reports.values.empty(); }));
        EXPECT_EQ (reports.values, std::vector<bool> { false });
    }
    {
        SCOPED_TRACE ("reopened as a message in between");
        Reports busyReports, messageReports;
        dialog.Open (ZelDialogWindow::Busy, "Loading", "", busyReports.callback());
        // The message Open takes over the dialog but not the pending report: the false still goes
        // to the busy callback, and the message callback stays silent.
        dialog.Open (ZelDialogWindow::Message, "Done", "", messageReports.callback());
        ASSERT_TRUE (guitest::pumpUntil ([&] { return ! busyReports.values.empty(); }));
        EXPECT_EQ (busyReports.values, std::vector<bool> { false });
        EXPECT_TRUE (messageReports.values.empty());
        EXPECT_TRUE (dialog.isVisible());
    }
    {
        SCOPED_TRACE ("return pressed in busy mode");
        Reports reports;
        dialog.Open (ZelDialogWindow::Busy, "Loading", "", reports.callback());
        // Return answers the busy dialog with true and closes it. The delayed false still follows,
        // so two reports arrive in that order.
        guitest::peerKey (dialog, juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (reports.values, std::vector<bool> { true });
        EXPECT_FALSE (dialog.isVisible());
        ASSERT_TRUE (guitest::pumpUntil ([&] { return reports.values.size() == 2; }));
        EXPECT_EQ (reports.values, (std::vector<bool> { true, false }));
    }
}

TEST_F (DialogWindowTest, BusyReportIsDroppedWhenTheDialogIsDestroyedBeforeItIsDue)
{
    auto reports = std::make_shared<Reports>();
    auto doomed = std::make_unique<ZelDialogWindow> (false, true);
    host.addChildComponent (*doomed);
    doomed->Open (ZelDialogWindow::Busy, "Loading", "", [reports] (bool v) { reports->values.push_back (v); });
    // Destroying the dialog drops its pending report. The shared_ptr capture means a late call
    // would still have somewhere to write, so the empty list proves the drop.
    doomed.reset();

    guitest::pumpMessages (400);
    EXPECT_TRUE (reports->values.empty());
}

TEST_F (DialogWindowTest, TimedMessageClosesAfterTwoHundredTicksWithoutReporting)
{
    Reports reports;
    dialog.Open (ZelDialogWindow::TimedMessage, "", "", reports.callback());

    // The real timer advances the countdown by two pixels a tick.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return dialog.progress >= 4.0f; }));
    // Whole ticks only: the real timer leaves progress on a multiple of 2.
    EXPECT_FLOAT_EQ (std::fmod (dialog.progress, 2.0f), 0.0f);
    // Opening again restarts the countdown from 0.
    dialog.Open (ZelDialogWindow::TimedMessage, "", "", reports.callback());
    EXPECT_FLOAT_EQ (dialog.progress, 0.0f);

    // The band over the title bar shrinks from the right.
    for (int tick = 0; tick < 100; ++tick)
        dialog.timerCallback();
    // 100 ticks × 2 = 200, half the 400-pixel width. The band now covers x = 0 to 200, so x = 100
    // is lighter and x = 300 shows the plain bar.
    EXPECT_FLOAT_EQ (dialog.progress, 200.0f);
    const auto banded = guitest::pixelAt (dialog, 100, 20);
    EXPECT_GT (banded.getBrightness(), titleBarColour.getBrightness() + 0.1f) << banded.toDisplayString (true);
    EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (dialog, 300, 20), titleBarColour, 3));

    for (int tick = 100; tick < 199; ++tick)
        dialog.timerCallback();
    // After 199 ticks progress is 398, one step short of the width, so the dialog is still open.
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_TRUE (dialog.isTimerRunning());

    dialog.timerCallback();   // tick 200
    EXPECT_FLOAT_EQ (dialog.progress, 400.0f);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (dialog.isCurrentlyModal());
    EXPECT_FALSE (dialog.isTimerRunning());
    // At 400 the band is gone across the whole bar, including x = 396 near the right edge.
    EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (dialog, 100, 20), titleBarColour, 3));
    EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (dialog, 396, 20), titleBarColour, 3));

    // Closing on timeout reports nothing.
    guitest::pumpMessages (250);
    EXPECT_TRUE (reports.values.empty());
}

TEST_F (DialogWindowTest, PendulumSwingsWithinHalfTurnAndIsDrawnWhereItsAngleSays)
{
    dialog.Open (ZelDialogWindow::Busy, "", "", {});

    // progress is the pendulum's angle in busy mode. The table gives the bob's centre for three
    // angles, with the pivot at (200, 100).
    struct Case { float angle; int bobX; int bobY; };
    const Case cases[] = {
        { 0.0f, 200, 180 },
        { juce::MathConstants<float>::halfPi, 240, 170 },
        { -juce::MathConstants<float>::halfPi, 160, 170 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.angle);
        dialog.progress = c.angle;
        EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (dialog, c.bobX, c.bobY), foregroundColour, 3));
        // the bob's edge, and clear of it on the far side
        EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (dialog, c.bobX + 17, c.bobY), foregroundColour, 3));
        EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (dialog, c.bobX + 23, c.bobY), ownColour, 3));
        // the rod, half way from the pivot
        const int rodX = (200 + c.bobX) / 2, rodY = (100 + c.bobY) / 2;
        EXPECT_TRUE (guitest::coloursClose (guitest::pixelAt (dialog, rodX, rodY), foregroundColour, 3));
    }

    // From angle 0, each tick must add 0.2, or 0.2 − 2π when the angle wraps past π, keeping it
    // within [−π, π].
    dialog.progress = 0.0f;
    float previous = 0.0f;
    for (int tick = 0; tick < 100; ++tick)
    {
        dialog.timerCallback();
        ASSERT_LE (dialog.progress, juce::MathConstants<float>::pi);
        ASSERT_GE (dialog.progress, -juce::MathConstants<float>::pi);
        const float step = dialog.progress - previous;
        EXPECT_TRUE (std::abs (step - 0.2f) < 1.0e-4f
                     || std::abs (step - 0.2f + juce::MathConstants<float>::twoPi) < 1.0e-4f) << step;
        previous = dialog.progress;
    }
}

TEST_F (DialogWindowTest, TheTitleIsDrawnInTheForegroundColourAndTheCountdownBandOverIt)
{
    // Covers the title drawn at the top left of the title bar.
    const juce::Rectangle<int> titleArea { 6, 4, 200, 28 };
    // the title's solid strokes as the band leaves them: the foreground seen through the band
    const auto underTheBand = foregroundColour.overlaidWith (countdownBandColour);
    // Green 0xfa = 250 under the half-transparent white rises toward 255. Without that rise the
    // check below could not tell whether the band was painted before or after the title.
    ASSERT_GT (underTheBand.getGreen(), foregroundColour.getGreen());

    struct Case { const char* name; int mode; };
    const Case cases[] = {
        { "message", ZelDialogWindow::Message },
        { "error", ZelDialogWindow::Error },
        { "question", ZelDialogWindow::Question },
        { "busy", ZelDialogWindow::Busy },
        { "timed message, the band over the whole bar", ZelDialogWindow::TimedMessage },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dialog.Open (c.mode, "DELETE PROGRAM?", "", {});
        const auto picture = guitest::snapshot (dialog);

        if (c.mode == ZelDialogWindow::TimedMessage)
        {
            // Painted after the title, the band lightens its letters beyond the foreground; painted
            // before, nothing there would be lighter than the foreground.
            EXPECT_GE (brightestLevel (picture, titleArea), underTheBand.getGreen() - 1);
        }
        else
        {
            // Without a countdown, more than 10 title pixels must show the plain foreground.
            EXPECT_GT (guitest::countPixelsCloseTo (picture, foregroundColour, titleArea, 3), 10);
        }
    }
}

TEST_F (DialogWindowTest, ThePanelIsFilledWithItsColourAlphaIncluded)
{
    // A white page: the panel's colours are very slightly translucent, so the page shows through.
    struct WhitePage : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
    };
    WhitePage page;
    page.setSize (600, 400);
    guitest::ScopedOnDesktop shown (page);
    ZelDialogWindow over { false, true };
    over.setColour (juce::AlertWindow::backgroundColourId, ownColour);
    page.addChildComponent (over);

    for (const int mode : { (int) ZelDialogWindow::Message, (int) ZelDialogWindow::Error })
    {
        SCOPED_TRACE (mode);
        over.Open (mode, "Title", "", {});
        // Waits for any desktop animation to end so that the blend is read from the finished
        // panel.
        ASSERT_TRUE (guitest::pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));
        // The pixel is read from the page, in the page's coordinates, so it holds the panel's
        // colour blended over the white beneath it.
        const auto body = guitest::pixelAt (page, over.getX() + 60, over.getY() + 120);
        // White overlaid with the accent at alpha 0xfa gives the blend expected for each mode's
        // own accent.
        const auto expected = juce::Colours::white.overlaidWith (over.accentColour);
        EXPECT_TRUE (guitest::coloursClose (body, expected, 2))   // the renderer blends in whole steps
            << body.toDisplayString (true) << " instead of " << expected.toDisplayString (true);
    }
    over.Close();
}

TEST_F (DialogWindowTest, EmptyMessageDrawsOnlyPanelTitleBarAndTitle)
{
    // The area below the title bar where the message text goes.
    const juce::Rectangle<int> messageArea { 10, 40, 380, 110 };

    dialog.Open (ZelDialogWindow::Message, "Title", "", {});
    auto picture = guitest::snapshot (dialog);
    // With an empty text, no pixel in the message area differs from the panel colour.
    EXPECT_EQ (guitest::countPixelsDifferentFrom (picture, ownColour, messageArea), 0);
    // The title bar's right half shows the plain title-bar grey, clear of the short title.
    EXPECT_TRUE (guitest::coloursClose (picture.getPixelAt (300, 20), titleBarColour, 3));
    EXPECT_GT (guitest::countPixelsCloseTo (picture, foregroundColour, { 6, 4, 100, 30 }), 10);   // the title

    dialog.Open (ZelDialogWindow::Message, "Title", "Some words that wrap over more than a single line "
                                                    "of the dialog, since the panel is only 400 wide.", {});
    picture = guitest::snapshot (dialog);
    // The tolerance of 40 lets antialiased glyph edges count as text.
    EXPECT_GT (guitest::countPixelsCloseTo (picture, foregroundColour, messageArea, 40), 50);
    // first line at baseline 60, the wrapped second line below it
    EXPECT_GT (guitest::countPixelsCloseTo (picture, foregroundColour, { 10, 66, 380, 20 }, 40), 10);
}

TEST_F (DialogWindowTest, PressBringsToFrontAndOnlyADraggableDialogMoves)
{
    dialog.Open (ZelDialogWindow::Message, "Fixed", "", {});
    juce::Component other;
    host.addAndMakeVisible (other);
    other.setBounds (0, 0, 50, 50);
    // Added later, the other child starts in front of the dialog.
    ASSERT_LT (host.getIndexOfChildComponent (&dialog), host.getIndexOfChildComponent (&other));

    const auto before = dialog.getBounds();
    // Dragging a dialog that cannot be dragged leaves it in place, but the press still brings it
    // in front of the other child.
    guitest::peerDragPath (dialog, { 200.0f, 100.0f }, { 250.0f, 130.0f });
    EXPECT_EQ (dialog.getBounds(), before);
    EXPECT_GT (host.getIndexOfChildComponent (&dialog), host.getIndexOfChildComponent (&other));

    ZelDialogWindow movable { true, true };
    host.addChildComponent (movable);
    movable.Open (ZelDialogWindow::Message, "Movable", "", {});
    const auto start = movable.getBounds();
    // in the host's coordinates, which stay put while the dialog moves
    const auto grab = start.getPosition().toFloat() + juce::Point<float> (200.0f, 100.0f);
    // The drag is sent to the host, so the mouse positions stay fixed while the dialog moves under
    // them.
    guitest::peerDragPath (host, grab, grab + juce::Point<float> (50.0f, 30.0f));
    // The movable dialog follows the drag exactly, 50 across and 30 down.
    EXPECT_EQ (movable.getBounds(), start.translated (50, 30));
    movable.Close();
}

TEST_F (DialogWindowTest, OpenFromAnotherThreadWhileTheMessageThreadPaints)
{
    std::atomic<bool> done { false };
    std::atomic<int> busyReports { 0 };
    // Modes cycle 0 to 4, so 40 opens include 8 busy ones, each owing one report.
    constexpr int opens = 40;

    std::thread opener ([&]
    {
        // Every Open here runs on the opener thread, while the loop below paints and pumps on the
        // message thread.
        for (int i = 0; i < opens; ++i)
            dialog.Open (i % 5, "Title " + juce::String (i), "Text " + juce::String (i),
                         [&busyReports] (bool) { ++busyReports; });

        // The last Open decides the state checked after the join: a question with Cancel showing.
        dialog.Open (ZelDialogWindow::Question, "Last", "Question?", {});
        done = true;
    });

    // Painting and timer ticks on this thread race the other thread's Open unless it locks first.
    while (! done)
    {
        dialog.repaint();
        (void) guitest::snapshot (dialog);
        guitest::pumpMessages (2);
    }
    opener.join();

    EXPECT_EQ (dialog.mode, ZelDialogWindow::Question);
    EXPECT_EQ (dialog.getDescription(), "Alert window: LastText: Question?");
    EXPECT_TRUE (dialog.cancelButton.isVisible());
    EXPECT_TRUE (dialog.isCurrentlyModal());

    // one report for each busy Open (i % 5 == 4), on this thread
    ASSERT_TRUE (guitest::pumpUntil ([&] { return busyReports == opens / 5; }));
    // Extra pumping makes a ninth report show if one were coming.
    guitest::pumpMessages (200);
    EXPECT_EQ (busyReports, opens / 5);

    // done is reused: it is true here, and the closer sets it false only after Close returns, so
    // the loop below pumps messages for the whole call.
    std::thread closer ([&] { dialog.Close(); done = false; });
    while (done)
        guitest::pumpMessages (2);
    closer.join();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (dialog.isCurrentlyModal());
}

TEST_F (DialogWindowTest, OpenFromAThreadBeingStoppedChangesNothing)
{
    struct StoppingThread : juce::Thread
    {
        explicit StoppingThread (ZelDialogWindow& d) : juce::Thread ("stopping"), dialog (d) {}
        void run() override
        {
            // The thread asks itself to exit before it calls Open.
            signalThreadShouldExit();
            dialog.Open (ZelDialogWindow::Error, "Late", "Too late.", {});
        }
        ZelDialogWindow& dialog;
    };

    StoppingThread thread (dialog);
    thread.startThread();
    // Waits for run to finish, so the Open has returned before the dialog is checked.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return ! thread.isThreadRunning(); }));

    // Every field is as built: mode −1, an empty title, an empty accent, hidden and not modal.
    EXPECT_EQ (dialog.mode, -1);
    EXPECT_TRUE (dialog.title.isEmpty());
    EXPECT_EQ (dialog.accentColour, juce::Colour());
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (dialog.isCurrentlyModal());
}
