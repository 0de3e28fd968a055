#pragma once

#include "OutsideXml.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

// A properties file that outside text cannot harm: string values under case-sensitive keys, in
// the framework's XML properties format (a "PROPERTIES" root with one "VALUE" element per key,
// "name" and "val"), written a while after the last change. It holds the global options and the
// application's settings.
//
// It reads the file through the guarded outside-XML entry points (never the framework's own
// file parser, which follows document type declarations to other files) and writes it through
// the safe file writer, so a full disk or a crash never leaves a cut-off file in its place.
// The file is written only when a value changed (or when it is missing or holds no properties
// file at all, so that the next start reads what this one uses).
class SafePropertiesFile : public juce::PropertySet,
                          private juce::Timer
{
public:
    // Starts empty: reload() reads the file.
    SafePropertiesFile (const juce::File& file, int millisecondsBeforeSaving);
    ~SafePropertiesFile() override;

    const juce::File& getFile() const noexcept { return file; }

    // Replaces the values with what the file holds now: none when it is missing, cannot be
    // read or holds no properties file that can be parsed safely. Returns what the read found.
    Tamber::XmlFileStatus reload();

    // Writes every value. False when the file is unchanged (the change stays pending).
    bool save();

    // Writes when a change is pending; true when nothing is pending afterwards.
    bool saveIfNeeded();

    bool needsToBeSaved() const;
    void setNeedsToBeSaved (bool needed);

protected:
    void propertyChanged() override;

private:
    void timerCallback() override;

    const juce::File file;
    const int delayMs;
    bool needsWriting = false;

    JUCE_DECLARE_NON_COPYABLE (SafePropertiesFile)
};
