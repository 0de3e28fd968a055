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

    // The framework reads the options file itself, straight from its bytes, with the parser
    // whose faults OutsideXml.h describes, and on every write it parses each stored value again
    // (to keep values that are XML as elements). A file that either would trip is taken as one
    // that cannot be parsed: it is removed before each read, so the options start empty and the
    // next write replaces it, as with any unreadable file. So is a file in the framework's binary
    // forms, which hide their text from this check and which this program never writes.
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

        bool readable = false;
        if (const auto xml = Tamber::ParseUtf8Xml (data, size))
        {
            readable = true;
            for (auto* value : xml->getChildIterator())
            {
                const auto text = value->getStringAttribute ("val");
                if (! Tamber::IsSafeXmlText (text.toRawUTF8(), text.getNumBytesAsUTF8()))
                    readable = false;
            }
        }

        if (! readable)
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

    midiChannel = leadingNumber (GetGlobalOption ("MidiChannel", juce::String (Tamber::MidiChannel::omni)));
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
