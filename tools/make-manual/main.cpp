// The parts of the user's manual that follow from the code or from the editor's looks.
//   tamber-make-manual [--check] [PAGE]
//       writes the generated sections (drum map, cymbal map, MIDI control map) into PAGE
//       (default resources/embedded/help.htm); --check only reports whether they are up to date.
//   tamber-make-manual --pictures MAIN.png SETTINGS.png PADS.png [FOLDER]
//       cuts the manual's five pictures from screenshots of the editor (main page, settings page
//       with the cymbal knobs uncovered, 1024 x 768 with the pad board) and writes them as JPEG
//       files into FOLDER (default resources/embedded).
#include "ManualPictures.h"
#include "ManualTables.h"

#include <iostream>

namespace
{
    const juce::File embeddedFolder (TAMBER_SOURCE_DIR "/resources/embedded");

    juce::File argumentFile (const juce::String& argument)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
    }

    int writeTables (const juce::File& page, bool check)
    {
        if (! page.existsAsFile())
        {
            std::cerr << "no such page: " << page.getFullPathName() << "\n";
            return 2;
        }

        const auto text = page.loadFileAsString();
        juce::String error;
        const auto updated = ManualTables::Regenerate (text, error);
        if (error.isNotEmpty())
        {
            std::cerr << page.getFullPathName() << ": " << error << "\n";
            return 2;
        }

        if (check)
        {
            if (updated != text)
            {
                std::cerr << page.getFullPathName() << " is out of date: run tamber-make-manual\n";
                return 1;
            }
            std::cout << page.getFullPathName() << " is up to date\n";
            return 0;
        }

        if (updated != text && ! page.replaceWithText (updated, false, false, "\n"))
        {
            std::cerr << "cannot write " << page.getFullPathName() << "\n";
            return 2;
        }
        std::cout << "wrote " << page.getFullPathName() << "\n";
        return 0;
    }

    int writePictures (const juce::StringArray& screenshotNames, const juce::File& folder)
    {
        juce::Image screenshots[ManualPictures::screenshotCount];
        for (int i = 0; i < ManualPictures::screenshotCount; ++i)
        {
            screenshots[i] = juce::ImageFileFormat::loadFrom (argumentFile (screenshotNames[i]));
            if (! screenshots[i].isValid())
            {
                std::cerr << "cannot read the picture " << screenshotNames[i] << "\n";
                return 2;
            }
        }

        int count = 0;
        const auto* pictures = ManualPictures::Pictures (count);
        for (int i = 0; i < count; ++i)
        {
            const auto& picture = pictures[i];
            const auto image = ManualPictures::Make (picture, screenshots[picture.source]);
            if (! image.isValid())
            {
                std::cerr << screenshotNames[picture.source] << " is too small for " << picture.fileName << "\n";
                return 2;
            }

            juce::MemoryOutputStream jpeg;
            juce::JPEGImageFormat format;
            format.setQuality (0.9f);
            const auto file = folder.getChildFile (picture.fileName);
            if (! format.writeImageToStream (image, jpeg) || ! file.replaceWithData (jpeg.getData(), jpeg.getDataSize()))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                return 2;
            }
            std::cout << "wrote " << file.getFullPathName() << " (" << (int) jpeg.getDataSize() << " bytes)\n";
        }
        return 0;
    }

    int usage()
    {
        std::cerr << "usage: tamber-make-manual [--check] [PAGE]\n"
                     "       tamber-make-manual --pictures MAIN.png SETTINGS.png PADS.png [FOLDER]\n";
        return 2;
    }
}

int main (int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (argv[i]);

    if (arguments[0] == "--pictures")
    {
        if (arguments.size() != 4 && arguments.size() != 5)
            return usage();
        const auto folder = arguments.size() == 5 ? argumentFile (arguments[4]) : embeddedFolder;
        return writePictures ({ arguments[1], arguments[2], arguments[3] }, folder);
    }

    bool check = false;
    auto page = embeddedFolder.getChildFile ("help.htm");
    for (const auto& argument : arguments)
    {
        if (argument == "--check")
            check = true;
        else if (argument.startsWith ("-"))
            return usage();
        else
            page = argumentFile (argument);
    }
    return writeTables (page, check);
}
