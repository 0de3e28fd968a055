// The installation's options (MIDI channel, program changes, octave shift, phase reset and two
// editor settings) in DataFolder's "Tamber.globals", and their application to the processor.
#include "PluginProcessor.h"

#include "SafeFileWriter.h"

#include <cstdlib>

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
}

void TamberAudioProcessor::OpenGlobalOptions()
{
    // The framework's XML properties format, in DataFolder as "Tamber" + ".globals", case-
    // sensitive keys, written 3000 ms after the last change. Every instance of the instrument
    // keeps its options there, so a write merges this instance's changes into the file. The
    // data folder is made here for the program bank too. Without a data folder the options
    // live in memory only.
    if (dataFolder.isEmpty())
    {
        globalOptions = std::make_unique<SafePropertiesFile> (juce::File(), 3000);
        return;
    }

    const juce::File folder (dataFolder);
    folder.createDirectory();
    const auto file = folder.getChildFile ("Tamber.globals");
    Tamber::RemoveStaleTemporaryFiles (folder, file.getFileName());

    globalOptions = std::make_unique<SafePropertiesFile> (file, 3000, SafePropertiesFile::Sharing::withOtherInstances);

    // Written at start only when the file does not hold what the options are now: missing, or
    // read and found to be no options file (a write that cannot be made now, with another
    // instance keeping the lock, is tried again later). A file that exists but cannot be read is
    // left as it is; the options keep working from their defaults for this run.
    const auto found = globalOptions->reload();
    if (found == Tamber::XmlFileStatus::missing || found == Tamber::XmlFileStatus::notXml)
        globalOptions->save();
}

void TamberAudioProcessor::ApplyStoredGlobalOptions()
{
    // What OpenGlobalOptions has just read. Not read again: a read forgets that the first write
    // is still pending when another instance kept the lock.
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
