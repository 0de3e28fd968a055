// The installation's options (MIDI channel, program changes, octave shift, phase reset and two
// editor settings) in DataFolder's "Tamber.globals", and their application to the processor.
#include "PluginProcessor.h"

#include "OutsideXml.h"

#include <cstdlib>
#include <cstring>

namespace
{
    // The leading decimal number as atoi reads it: optional blanks and sign, then digits.
    int leadingNumber (const juce::String& text)
    {
        return std::atoi (text.toRawUTF8());
    }

    int octaveShiftForIndex (int index)
    {
        static constexpr int shifts[] = { 0, -12, 12 };
        return shifts[juce::jlimit (0, 2, index)];
    }

    // The framework reads the options file itself, straight from its bytes, and its readers run
    // past the end of text that is not UTF-8 (see OutsideXml.h). Such a file is taken as one that
    // cannot be parsed: it is removed before each read, so the options start empty and the next
    // write replaces it, as with any unreadable file. The framework's compressed binary form
    // hides its text from this check; this program never writes it, so it counts as unreadable.
    void removeUnreadableOptionsFile (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
            return;

        const auto* data = static_cast<const char*> (bytes.getData());
        size_t size = bytes.getSize();

        if (size >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0)
        {
            data += 3; // the byte-order mark, skipped by the framework
            size -= 3;
        }

        const bool compressed = size >= 4 && std::memcmp (data, "CPRP", 4) == 0;
        if (compressed || ! Tamber::IsWholeUtf8 (data, size))
            file.deleteFile();
    }
}

void TamberAudioProcessor::OpenGlobalOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Tamber";
    options.filenameSuffix = ".globals";
    options.folderName = dataFolder;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;

    removeUnreadableOptionsFile (options.getDefaultFile());
    globalOptions = std::make_unique<juce::PropertiesFile> (options);
    globalOptions->save();
}

void TamberAudioProcessor::ApplyStoredGlobalOptions()
{
    removeUnreadableOptionsFile (globalOptions->getFile());
    globalOptions->reload();

    midiChannel = leadingNumber (GetGlobalOption ("MidiChannel", "17"));
    receiveMidiPC = GetGlobalOption ("ReceiveMidiPC", "1") == "1";
    resetAllPhases = GetGlobalOption ("ResetAllPhases", "0") == "1";
    octaveShift = octaveShiftForIndex (leadingNumber (GetGlobalOption ("OctaveShift", "0")));
}

juce::String TamberAudioProcessor::GetGlobalOption (const juce::String& key, const juce::String& defaultValue)
{
    const auto stored = globalOptions->getValue (key);
    return stored.isNotEmpty() ? stored : defaultValue;
}

void TamberAudioProcessor::SetGlobalOption (const juce::String& key, const juce::String& value)
{
    // setValue marks the file changed and restarts its save timer only when the text differs.
    globalOptions->setValue (key, value);

    if (key.isEmpty())
        return;

    if (key == "MidiChannel")
        midiChannel = leadingNumber (value);
    else if (key == "ReceiveMidiPC")
        receiveMidiPC = value == "1";
    else if (key == "OctaveShift")
        octaveShift = octaveShiftForIndex (leadingNumber (GetGlobalOption ("OctaveShift", "0")));
    else if (key == "ResetAllPhases")
        resetAllPhases = value == "1";
}
