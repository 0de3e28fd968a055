#include "ManualPictures.h"

#include <iterator>

namespace ManualPictures
{
    namespace
    {
        // The main and settings pages are 1024 x 512; the pad board screenshot is the whole
        // 1024 x 768 editor with the board below the skin.
        const Picture pictures[] = {
            { "DrumModule.JPG",    mainPage,     { 58, 79, 621, 81 },    621, 81 },   // the BASS row with the knob captions
            { "PercModule.JPG",    mainPage,     { 409, 428, 122, 76 },  122, 76 },   // FM FRQ and FM AMT of the PERC row
            { "FX.JPG",            mainPage,     { 693, 148, 325, 357 }, 325, 357 },  // limiter, delay and reverb
            { "CymbalSection.JPG", settingsPage, { 250, 84, 750, 322 },  440, 189 },  // cymbal setup and equaliser
            { "DrumMap.JPG",       padBoard,     { 3, 514, 1012, 158 },  1012, 158 }, // the two rows of board pads
        };
    }

    const Picture* Pictures (int& count)
    {
        count = (int) std::size (pictures);
        return pictures;
    }

    juce::Image Make (const Picture& picture, const juce::Image& screenshot)
    {
        if (! screenshot.isValid() || ! screenshot.getBounds().contains (picture.area))
            return {};

        juce::Image out (juce::Image::RGB, picture.width, picture.height, true);
        juce::Graphics g (out);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (screenshot.getClippedImage (picture.area), out.getBounds().toFloat());
        return out;
    }
}
