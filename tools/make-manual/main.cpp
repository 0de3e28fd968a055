// Writes the generated sections of the user's manual (drum map, cymbal map, MIDI control map)
// into resources/embedded/help.htm, or with --check only reports whether they are up to date.
//   tamber-make-manual [--check] [PAGE]
#include "ManualTables.h"

#include <iostream>

int main (int argc, char** argv)
{
    bool check = false;
    juce::File page (TAMBER_SOURCE_DIR "/resources/embedded/help.htm");

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        if (argument == "--check")
            check = true;
        else if (argument.startsWith ("-"))
        {
            std::cerr << "usage: tamber-make-manual [--check] [PAGE]\n";
            return 2;
        }
        else
            page = juce::File::getCurrentWorkingDirectory().getChildFile (argument);
    }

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
