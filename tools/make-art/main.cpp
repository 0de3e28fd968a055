// tamber-make-art: draws the skin's pictures and writes them as PNG files.
//
//   tamber-make-art [--skin FILE] [--out DIR] [--font FILE] [--preview DIR]
//
// --skin     the skin whose widget positions the backgrounds follow (default: the embedded one)
// --out      where the pictures go (default: resources/embedded of this source tree)
// --font     the TrueType file the headings are drawn from (default: DejaVu Sans Bold)
// --preview  also render MAIN and SETTINGS roughly as the editor shows them, from the pictures
//            in --out, into DIR (needs a display; use xvfb-run)
//
// The output depends only on the skin, the font file and this code, so running it twice gives
// the same bytes.

#include "Icons.h"
#include "Lettering.h"
#include "PageBackgrounds.h"
#include "SkinLayout.h"
#include "SkinPreview.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <stdexcept>

namespace
{
    void writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        if (out.failedToOpen() || ! png.writeImageToStream (image, out))
            throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
        out.flush();
        std::cout << file.getFileName() << ": " << image.getWidth() << " x " << image.getHeight() << ", "
                  << out.getPosition() << " bytes\n";
    }

    juce::String option (const juce::StringArray& args, const char* name, const juce::String& fallback)
    {
        const int at = args.indexOf (name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    const juce::File source (TAMBER_SOURCE_DIR);
    const juce::File embedded = source.getChildFile ("resources/embedded");
    const juce::File skinFile (option (args, "--skin", embedded.getChildFile ("Tamber.xml").getFullPathName()));
    const juce::File outFolder (option (args, "--out", embedded.getFullPathName()));
    const juce::File fontFile (option (args, "--font", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
    const juce::String previewFolder = option (args, "--preview", {});

    try
    {
        const TamberArt::SkinLayout skin (skinFile);
        const TamberArt::HeadingFont font (fontFile);

        if (! outFolder.createDirectory())
            throw std::runtime_error ("cannot create " + outFolder.getFullPathName().toStdString());

        writePng (TamberArt::paintMainBackground (skin, font), outFolder.getChildFile ("background.png"));
        writePng (TamberArt::paintSettingsBackground (skin, font), outFolder.getChildFile ("background_settings.png"));
        for (const auto& icon : TamberArt::allIcons())
            writePng (TamberArt::renderIcon (icon), outFolder.getChildFile (icon.fileName));

        if (previewFolder.isNotEmpty())
        {
            juce::ScopedJuceInitialiser_GUI gui;
            const juce::File folder (previewFolder);
            folder.createDirectory();
            for (const char* page : { "MAIN", "SETTINGS" })
            {
                const auto preview = TamberArt::renderPagePreview (skin, page, outFolder);
                writePng (preview, folder.getChildFile (juce::String ("preview_") + page + ".png"));
                writePng (TamberArt::enlarge (preview, { 0, 0, 512, 256 }, 2),
                          folder.getChildFile (juce::String ("preview_") + page + "_left_x2.png"));
                writePng (TamberArt::enlarge (preview, { 512, 0, 512, 256 }, 2),
                          folder.getChildFile (juce::String ("preview_") + page + "_right_x2.png"));
                writePng (TamberArt::enlarge (preview, { 512, 256, 512, 256 }, 2),
                          folder.getChildFile (juce::String ("preview_") + page + "_lower_right_x2.png"));
            }
            writePng (TamberArt::renderIconSheet (outFolder), folder.getChildFile ("preview_icons.png"));
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << "tamber-make-art: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
