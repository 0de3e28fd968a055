/*
 * Builds a temporary component tree for one page and paints it into an image. The tree holds the
 * page's background PNG, a frame for each Group widget, a StandIn for every other widget, and
 * caption Labels attached the way the editor attaches them. Widget attributes come from the
 * widget's type element through typeAttribute, which falls back to a default when that element or
 * attribute is missing. The parts array is declared after the surface, so it is destroyed first
 * and deletes every child while the surface still exists.
 */
#include "SkinPreview.h"

namespace TamberArt
{
    namespace
    {
        juce::String typeAttribute (const SkinWidget& widget, const char* name, const char* fallback = "")
        {
            // The fallback is used both when the widget has no type element and when that element
            // lacks the attribute.
            return widget.typeElement != nullptr ? widget.typeElement->getStringAttribute (name, fallback) : juce::String (fallback);
        }

        juce::Colour typeColour (const SkinWidget& widget, const char* name, const char* fallback)
        {
            return SkinLayout::parseColour (typeAttribute (widget, name, fallback));
        }

        // Draws one widget roughly as its class will.
        class StandIn : public juce::Component
        {
        public:
            // Keeps only a reference to the widget, so the SkinLayout must outlive the component.
            StandIn (const SkinWidget& w, juce::Image picture) : widget (w), image (std::move (picture)) {}

            void paint (juce::Graphics& g) override
            {
                const auto area = getLocalBounds().toFloat();
                const auto& type = widget.type;
                if (type == "CustomKnob")
                {
                    // Half the smaller side minus 4, in integer arithmetic: a 60 by 70 widget gets
                    // a disc of radius 26.
                    const float radius = (float) (juce::jmin (getWidth(), getHeight()) / 2 - 4);
                    const auto disc = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (area.getCentre());
                    g.setColour (typeColour (widget, "BackgroundColor", "0xFF404040"));
                    g.fillEllipse (disc);
                    g.setColour (typeColour (widget, "NotchColor", "0xFFABAB2A"));
                    // The notch is drawn at a fixed -2 radians, measured clockwise from the top,
                    // so it points to the lower left whatever the parameter's value.
                    g.drawLine ({ area.getCentre(), area.getCentre().getPointOnCircumference (radius, -2.0f) }, 3.0f);
                    const auto inner = typeAttribute (widget, "InnerLabel");
                    if (inner.isNotEmpty())
                        g.drawText (inner, disc, juce::Justification::centred);
                }
                else if (type == "CustomSlider")
                {
                    g.setColour (juce::Colour (0xFF2A2D30));
                    g.fillRect (area);
                    g.setColour (typeColour (widget, "Color", ""));
                    // The fill covers a fixed 40 percent of the width.
                    g.fillRect (area.withWidth (area.getWidth() * 0.4f));
                }
                else if (type == "SingleImgButton")
                {
                    // Opacity comes from the skin as text and defaults to 1, fully opaque.
                    g.setOpacity (typeAttribute (widget, "Opacity", "1").getFloatValue());
                    g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
                }
                else if (type == "CustomComboBox")
                {
                    // A combo box in menu mode draws nothing here, leaving only its caption, if
                    // any.
                    if (typeAttribute (widget, "MenuMode") == "True")
                        return;
                    g.setColour (typeColour (widget, "LabelBackgroundColor", "0xFF303030"));
                    g.fillRoundedRectangle (area, 3.0f);
                    g.setColour (typeColour (widget, "OutlineColor", "0xFF606060"));
                    g.drawRoundedRectangle (area.reduced (0.5f), 3.0f, 1.0f);
                    g.setColour (typeColour (widget, "TextColor", "0xFFD8D0D0"));
                    g.drawText ("  Program 1", area, juce::Justification::centredLeft);
                }
                else if (type == "RockerSwitch")
                {
                    // The switch body is drawn 80 px wide from the left edge, whatever the
                    // widget's width.
                    const auto body = area.withWidth (80.0f);
                    g.setColour (juce::Colour (0xFFA0A0A0));
                    g.fillRect (body);
                    g.setColour (juce::Colours::black);
                    g.drawText (typeAttribute (widget, "OnLabel", "ON"), body, juce::Justification::centred);
                }
                else if (type == "TextButton")
                {
                    g.setColour (typeColour (widget, "Color", ""));
                    g.fillRect (area);
                    g.setColour (juce::Colours::white);
                    g.drawFittedText (widget.label, getLocalBounds(), juce::Justification::centred, 2);
                }
                else if (type == "Label")
                {
                    g.setColour (typeColour (widget, "Color", ""));
                    // The font is three quarters of the height less 4 px, with that value at least
                    // 8: a 24 px label gets a 15 px font.
                    g.setFont ((float) juce::jmax (getHeight() - 4, 8) * 0.75f);
                    // The label's text is the trimmed text content of its type element, not its
                    // Label attribute.
                    g.drawText (widget.typeElement != nullptr ? widget.typeElement->getAllSubText().trim() : juce::String(),
                                area, juce::Justification::centredLeft);
                }
            }

        private:
            const SkinWidget& widget;
            juce::Image image;
        };
    }

    juce::Image renderPagePreview (const SkinLayout& skin, const juce::String& page, const juce::File& embeddedFolder)
    {
        juce::Component surface;
        surface.setBounds (0, 0, skin.width(), skin.height());
        juce::OwnedArray<juce::Component> parts;

        // MAIN uses background.png; every other page name uses the settings background.
        const auto background = embeddedFolder.getChildFile (page == "MAIN" ? "background.png" : "background_settings.png");
        auto* backgroundView = new juce::ImageComponent();
        parts.add (backgroundView);
        backgroundView->setImage (juce::ImageFileFormat::loadFrom (background));
        backgroundView->setBounds (surface.getLocalBounds());
        surface.addAndMakeVisible (backgroundView);

        // Children are added in document order, so a later widget is painted over an earlier one
        // where they overlap.
        for (const auto* widget : skin.onPage (page))
        {
            // Shown as with the cymbal data in place, so the art under the cover shows.
            if (widget->id == "btn_DownloadCymbals")
                continue;

            if (widget->type == "Group")
            {
                auto* frame = new juce::GroupComponent (widget->id, widget->label);
                parts.add (frame);
                frame->setColour (juce::GroupComponent::textColourId, widget->labelColour);
                // The frame's outline is a darker shade of its caption colour.
                frame->setColour (juce::GroupComponent::outlineColourId, widget->labelColour.darker (0.8f));
                frame->setBounds (widget->bounds);
                surface.addAndMakeVisible (frame);
                continue;
            }

            juce::Image picture;
            // Only image buttons load a picture, from the file named by their ButtonImage
            // attribute inside the embedded folder.
            if (widget->type == "SingleImgButton")
                picture = juce::ImageFileFormat::loadFrom (embeddedFolder.getChildFile (typeAttribute (*widget, "ButtonImage")));
            auto* standIn = parts.add (new StandIn (*widget, picture));
            standIn->setBounds (widget->bounds);
            surface.addAndMakeVisible (standIn);

            // Captions are made only for these four types, and only when the widget has a label.
            // Other types with labels, such as text buttons, show their label inside themselves or
            // not at all.
            const bool captioned = widget->label.isNotEmpty()
                                   && (widget->type == "CustomKnob" || widget->type == "CustomSlider"
                                       || widget->type == "RockerSwitch" || widget->type == "CustomComboBox");
            if (captioned)
            {
                auto* caption = new juce::Label ({}, widget->label);
                parts.add (caption);
                caption->setColour (juce::Label::textColourId, widget->labelColour);
                caption->setFont (juce::Font (15.0f));
                if (widget->type == "CustomKnob")
                    caption->setJustificationType (juce::Justification::centred);
                surface.addAndMakeVisible (caption);
                // Combo boxes default to a caption on the left and the others default to Top. Any
                // value other than Top puts the caption to the left of the widget.
                const auto position = typeAttribute (*widget, "LabelPosition", widget->type == "CustomComboBox" ? "" : "Top");
                caption->attachToComponent (standIn, position != "Top");
            }
        }

        // What the editor adds on MAIN: the maker's logo box and the six small pads.
        if (page == "MAIN")
        {
            // An opaque image is used, so the result has no alpha channel, the same as the
            // snapshot taken for other pages.
            juce::Image image (juce::Image::RGB, skin.width(), skin.height(), true);
            {
                juce::Graphics g (image);
                surface.paintEntireComponent (g, false);
                g.setColour (juce::Colours::white.withAlpha (0.35f));
                // The box is 150 by 50, placed 12 px from the right edge and 15 px from the top.
                g.drawRect (juce::Rectangle<int> (skin.width() - 162, 15, 150, 50));
                for (int i = 0; i < 6; ++i)
                {
                    juce::Path hex;
                    // Pad centres run down x 30 from y 127 in 70 px steps, to y 477 for the sixth.
                    // Each is a hexagon of radius 15 with a vertex at the top, the same shape
                    // hexagon() builds.
                    const juce::Point<float> centre (30.0f, 127.0f + 70.0f * (float) i);
                    for (int k = 0; k < 6; ++k)
                    {
                        const auto corner = centre.getPointOnCircumference (15.0f, juce::MathConstants<float>::pi / 3.0f * (float) k);
                        k == 0 ? hex.startNewSubPath (corner) : hex.lineTo (corner);
                    }
                    hex.closeSubPath();
                    g.setColour (juce::Colour (0xFF2DC3FE).withBrightness (0.4f));
                    g.fillPath (hex);
                }
            }
            return image;
        }
        // Other pages have nothing added on top, so a plain snapshot of the tree is enough.
        return surface.createComponentSnapshot (surface.getLocalBounds(), true, 1.0f);
    }

    juce::Image renderIconSheet (const juce::File& embeddedFolder)
    {
        const char* names[] = { "add_w64.png", "arrow_left_w128.png", "arrow_right_w128.png", "cancel_w128.png",
                                "gears_w128.png", "menu.png", "search_w256.png", "text_w256.png", "del_w64.png",
                                "document_w256.png", "Tamber_Icon1024.png" };
        // Each of the 11 icons gets a 140 px column. The sheet is 1540 px wide, with room for the
        // 128 px row plus the rows of small sizes below it.
        juce::Image sheet (juce::Image::RGB, 11 * 140, 140 + 60 + 40, true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xFF16191B));
        int x = 6;
        for (const char* name : names)
        {
            const auto icon = juce::ImageFileFormat::loadFrom (embeddedFolder.getChildFile (name));
            // Opacity is reset for every icon because the previous one ended at 0.5.
            g.setOpacity (1.0f);
            g.drawImage (icon, juce::Rectangle<float> ((float) x, 6.0f, 128.0f, 128.0f));
            g.setOpacity (0.75f);
            // The three smaller sizes sit side by side at 75 percent opacity, and one more 40 px
            // copy sits below them at half opacity.
            g.drawImage (icon, juce::Rectangle<float> ((float) x, 150.0f, 40.0f, 40.0f));
            g.drawImage (icon, juce::Rectangle<float> ((float) x + 50.0f, 150.0f, 32.0f, 32.0f));
            g.drawImage (icon, juce::Rectangle<float> ((float) x + 90.0f, 150.0f, 24.0f, 24.0f));
            g.setOpacity (0.5f);
            g.drawImage (icon, juce::Rectangle<float> ((float) x, 196.0f, 40.0f, 40.0f));
            x += 140;
        }
        return sheet;
    }

    juce::Image enlarge (const juce::Image& image, juce::Rectangle<int> area, int factor)
    {
        // The result is the area scaled by factor: a 512 by 256 area at factor 2 becomes 1024 by
        // 512.
        juce::Image result (juce::Image::RGB, area.getWidth() * factor, area.getHeight() * factor, true);
        juce::Graphics g (result);
        // Low resampling quality avoids smoothing, so each source pixel shows as a factor by
        // factor block.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // Only the given area of the source is drawn, stretched over the whole result.
        g.drawImage (image, 0, 0, result.getWidth(), result.getHeight(), area.getX(), area.getY(), area.getWidth(), area.getHeight());
        return result;
    }
}
