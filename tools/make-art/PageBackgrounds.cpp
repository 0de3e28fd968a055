/*
 * Paints the fixed background images of the skin's MAIN and SETTINGS pages at the skin's pixel
 * size. Each painter looks up controls of the skin layout by page and id, or by type. It derives
 * plate, band, recess, divider and heading positions from their bounds and draws them with the
 * shared panel-painting helpers. Drawing goes back to front: page base and header, then plates and
 * bands, then headings and lines, with knob seats last. Headings use the given HeadingFont at one
 * size and tracking, and the product's name uses the stroke-built wordmark. Moving controls in the
 * skin therefore moves the painted parts with them.
 */
#include "PageBackgrounds.h"

#include "ArtPalette.h"
#include "PanelPainting.h"

namespace TamberArt
{
    namespace
    {
        constexpr float headingHeight = 11.0f;
        constexpr float headingTracking = 1.8f;

        juce::Rectangle<float> toFloat (juce::Rectangle<int> r) { return r.toFloat(); }

        // Requires a non-empty list, because front() is read first. Joining the first rectangle
        // with itself changes nothing.
        juce::Rectangle<int> unionOf (const std::vector<juce::Rectangle<int>>& areas)
        {
            auto result = areas.front();
            for (const auto& area : areas)
                result = result.getUnion (area);
            return result;
        }

        // A heading with its baseline at y, starting at x; returns where its text ends.
        float paintHeading (juce::Graphics& g, const HeadingFont& font, const juce::String& text, float x, float baseline)
        {
            g.setColour (Palette::heading);
            g.fillPath (font.outline (text, headingHeight, headingTracking, x, baseline));
            // The end comes from advance, which counts the tracking gaps, rather than from the
            // outline's bounds.
            return x + font.advance (text, headingHeight, headingTracking);
        }

        void paintKnobSeats (juce::Graphics& g, const SkinLayout& skin, const juce::String& page)
        {
            for (const auto* knob : skin.ofType (page, "CustomKnob"))
            {
                // The knob's disc: radius the smaller half of its size, less 4.
                const float disc = (float) (juce::jmin (knob->bounds.getWidth(), knob->bounds.getHeight()) / 2 - 4);
                paintKnobSeat (g, knob->bounds.toFloat().getCentre(), disc);
            }
        }

        // Baseline that centres a heading's capitals on y.
        float baselineCentredOn (const HeadingFont& font, float y)
        {
            // Moving the baseline down by half the cap height puts the capitals from y - cap / 2
            // to y + cap / 2.
            return y + font.capHeight (headingHeight) * 0.5f;
        }
    }

    juce::Image paintMainBackground (const SkinLayout& skin, const HeadingFont& font)
    {
        const juce::String page ("MAIN");
        juce::Image image (juce::Image::RGB, skin.width(), skin.height(), true);
        juce::Graphics g (image);
        const auto pageArea = image.getBounds().toFloat();

        paintPageBase (g, pageArea);

        // Header: ends a little above the first row's knob captions.
        const auto firstCaption = SkinLayout::captionAbove (skin.find (page, "sld_Sens_1"));
        // The header strip stops 9 px above the caption over sld_Sens_1.
        const float headerBottom = (float) firstCaption.getY() - 9.0f;
        paintHeaderStrip (g, pageArea.withHeight (headerBottom));

        // The program bar sits in one recessed strip.
        const auto programBar = unionOf ({ skin.find (page, "btn_OpenMenu").bounds, skin.find (page, "cmb_SelectProgram").bounds,
                                           skin.find (page, "btn_Write").bounds, skin.find (page, "btn_Prev").bounds,
                                           skin.find (page, "btn_Next").bounds, skin.find (page, "cmb_FileMenu").bounds });
        // The recess grows by 8 px left and right and 6 px above and below the joined program bar
        // controls.
        const auto programArea = toFloat (programBar).expanded (8.0f, 6.0f);
        paintRecess (g, programArea, 6.0f);

        // The product's name, left of the program bar, centred on it.
        {
            const float capHeight = 21.0f;
            float unitWidth = 0.0f;
            // The wordmark's unit sizes scale with the cap height. At 21 px the stroke becomes
            // 3.36 px, the gap 7.14 px and the name 6.1 × 21 ≈ 128 px wide.
            const auto name = wordmarkOutline (0.16f, 0.34f, unitWidth);
            const float x = 24.0f;
            const float top = programArea.getCentreY() - capHeight * 0.5f;
            g.setColour (Palette::wordmark);
            // The scale is applied before the translation, so the letters' y 0..1 lands on top ..
            // top + 21.
            g.fillPath (name, juce::AffineTransform::scale (capHeight).translated (x, top));

            const float nameRight = x + unitWidth * capHeight;
            const float subtitleX = nameRight + 16.0f;
            g.setColour (Palette::accent.withAlpha (0.85f));
            g.fillRect (juce::Rectangle<float> (subtitleX, top, 2.0f, capHeight));
            g.setColour (Palette::heading);
            const float small = 9.5f;
            // The DRUM baseline sits one small cap height below top, so its capitals line up with
            // the wordmark's top. SYNTHESIZER sits on the wordmark's baseline.
            g.fillPath (font.outline ("DRUM", small, 1.6f, subtitleX + 9.0f, top + font.capHeight (small)));
            g.fillPath (font.outline ("SYNTHESIZER", small, 1.6f, subtitleX + 9.0f, top + capHeight));
        }

        // Drum module rows: a band inside each frame, split where the knob colours change
        // (level | sound | placement), with a seat for the row's drum pad at its left.
        const auto& sens = skin.find (page, "sld_Sens_1").bounds;
        const auto& filter = skin.find (page, "sld_Filter_1").bounds;
        const auto& click = skin.find (page, "sld_Click_1").bounds;
        const auto& pan = skin.find (page, "sld_Pan_1").bounds;
        // The dividers sit at the midpoints of the gaps in the first row: between sens and filter,
        // and between click and pan. The same x positions are drawn in every frame.
        const float dividers[] = { (float) (sens.getRight() + filter.getX()) * 0.5f,
                                   (float) (click.getRight() + pan.getX()) * 0.5f };
        for (const auto* frame : skin.ofType (page, "Group"))
        {
            // The band is inset 6 px at the sides, 13 px at the top and 4 px at the bottom of each
            // frame.
            const auto band = toFloat (frame->bounds).withTrimmedLeft (6.0f).withTrimmedRight (6.0f)
                                  .withTrimmedTop (13.0f).withTrimmedBottom (4.0f);
            paintBand (g, band, 4.0f);
            for (float x : dividers)
                paintEngravedLine (g, { x, band.getY() + 7.0f, x, band.getBottom() - 7.0f });

            // The editor puts each row's small drum pad, 30 x 30, 15 px in and 20 px down.
            const juce::Point<float> padCentre ((float) frame->bounds.getX() + 30.0f, (float) frame->bounds.getY() + 35.0f);
            g.setColour (Palette::edgeLight.withAlpha (0.5f));
            // The lighter hexagon, 1 px lower and under the recess-coloured one, leaves a 1 px
            // light lip along the lower edge.
            g.fillPath (hexagon (padCentre.translated (0.0f, 1.0f), 18.5f));
            g.setColour (Palette::recess);
            g.fillPath (hexagon (padCentre, 18.5f));
        }

        // Master, limiter and effects plates to the right of the rows, with the same gap.
        const float plateLeft = (float) skin.ofType (page, "Group").front()->bounds.getRight() + 10.0f;
        const float plateRight = (float) skin.width() - 4.0f;

        const auto& volume = skin.find (page, "sld_Volume").bounds;
        const auto master = toFloat (unionOf ({ volume, skin.find (page, "btn_Help").bounds, skin.find (page, "btn_Settings").bounds }))
                                .expanded (0.0f, 6.0f).withLeft (plateLeft).withRight (plateRight);
        paintPlate (g, master, 5.0f);
        {
            const float baseline = baselineCentredOn (font, master.getCentreY());
            const float end = paintHeading (g, font, "MASTER", plateLeft + 12.0f, baseline);
            // The line runs at the plate's centre height, from 10 px after MASTER to 12 px before
            // the volume control.
            paintEngravedLine (g, { end + 10.0f, master.getCentreY(), (float) volume.getX() - 12.0f, master.getCentreY() });
        }

        std::vector<juce::Rectangle<int>> limiterParts { SkinLayout::withCaption (skin.find (page, "btn_Limiter_OnOff")) };
        for (const char* id : { "sld_Limiter_In", "sld_Limiter_Out", "sld_Limiter_Attack", "sld_Limiter_Release" })
            limiterParts.push_back (SkinLayout::withCaption (skin.find (page, id)));
        // Negative trims grow the rectangle, by 11 px above and 6 px below.
        const auto limiter = toFloat (unionOf (limiterParts)).withTrimmedTop (-11.0f).withTrimmedBottom (-6.0f)
                                 .withLeft (plateLeft).withRight (plateRight);
        paintPlate (g, limiter, 5.0f);

        const char* delayIds[] = { "sld_DelayLevel", "sld_DelayTime", "sld_DelayFeedback", "sld_DelaySpread" };
        const char* reverbIds[] = { "sld_ReverbLevel", "sld_ReverbDecay", "sld_ReverbDamp", "sld_ReverbSize" };
        std::vector<juce::Rectangle<int>> delayParts, reverbParts;
        for (const char* id : delayIds)
            delayParts.push_back (SkinLayout::withCaption (skin.find (page, id)));
        for (const char* id : reverbIds)
            reverbParts.push_back (SkinLayout::withCaption (skin.find (page, id)));
        const auto delayArea = unionOf (delayParts);
        const auto reverbArea = unionOf (reverbParts);
        // The plate grows 25 px upward to make room for the headings and reaches down to 4 px
        // above the page's bottom.
        const auto effects = toFloat (delayArea.getUnion (reverbArea)).withTrimmedTop (-25.0f)
                                 .withLeft (plateLeft).withRight (plateRight).withBottom ((float) skin.height() - 4.0f);
        paintPlate (g, effects, 5.0f);
        {
            const float baseline = effects.getY() + 15.0f;
            paintHeading (g, font, "PING-PONG DELAY", (float) delayArea.getX(), baseline);
            paintHeading (g, font, "REVERB", (float) reverbArea.getX(), baseline);
            // Halfway between the delay controls' right edge and the reverb controls' left edge.
            const float split = (float) (delayArea.getRight() + reverbArea.getX()) * 0.5f;
            paintEngravedLine (g, { split, effects.getY() + 8.0f, split, effects.getBottom() - 8.0f });
        }
        for (const auto* slider : skin.ofType (page, "CustomSlider"))
            paintRecess (g, toFloat (slider->bounds).expanded (2.0f), 4.0f);

        paintKnobSeats (g, skin, page);
        return image;
    }

    juce::Image paintSettingsBackground (const SkinLayout& skin, const HeadingFont& font)
    {
        const juce::String page ("SETTINGS");
        juce::Image image (juce::Image::RGB, skin.width(), skin.height(), true);
        juce::Graphics g (image);
        const auto pageArea = image.getBounds().toFloat();

        paintPageBase (g, pageArea);
        // The header ends 3 px below the close button.
        const float headerBottom = (float) skin.find (page, "btn_Settings_close").bounds.getBottom() + 3.0f;
        paintHeaderStrip (g, pageArea.withHeight (headerBottom));

        // Global options on the left, the cymbal sound on the right.
        std::vector<juce::Rectangle<int>> optionParts;
        for (const char* id : { "cmb_MidiChannel", "btn_ReceiveMidiPC", "cmb_OctaveShift", "btn_ResetAllPhases",
                                "btn_AlwaysShowPads", "btn_OpenDeviceSettings" })
            optionParts.push_back (SkinLayout::withCaption (skin.find (page, id)));
        const auto options = unionOf (optionParts);

        const auto frames = skin.ofType (page, "Group");
        // Joins all the frames into one area, used to place the sound plate.
        auto sound = frames.front()->bounds;
        for (const auto* frame : frames)
            sound = sound.getUnion (frame->bounds);

        // The plates start just under the header; their headings sit above the first captions.
        const float plateTop = headerBottom + 6.0f;
        const float plateBottom = (float) skin.height() - 4.0f;
        // The options plate extends 6 px left and 14 px right of the joined option controls.
        const auto optionsPlate = juce::Rectangle<float>::leftTopRightBottom ((float) options.getX() - 6.0f, plateTop,
                                                                              (float) options.getRight() + 14.0f, plateBottom);
        const auto soundPlate = juce::Rectangle<float>::leftTopRightBottom ((float) sound.getX() - 10.0f, plateTop,
                                                                            (float) skin.width() - 4.0f, plateBottom);
        paintPlate (g, optionsPlate, 5.0f);
        paintPlate (g, soundPlate, 5.0f);

        const float baseline = plateTop + 13.0f;
        paintHeading (g, font, "GLOBAL", optionsPlate.getX() + 10.0f, baseline);
        paintHeading (g, font, "SOUND", soundPlate.getX() + 12.0f, baseline);

        // The option boxes leave their closed fill to the page: give them a recessed ground.
        for (const auto* box : skin.ofType (page, "CustomComboBox"))
            paintRecess (g, toFloat (box->bounds).expanded (1.0f), 4.0f);

        for (const auto* frame : frames)
            paintBand (g, toFloat (frame->bounds).withTrimmedLeft (6.0f).withTrimmedRight (6.0f)
                              .withTrimmedTop (13.0f).withTrimmedBottom (4.0f), 4.0f);

        paintKnobSeats (g, skin, page);
        return image;
    }
}
