#pragma once

#include "OutsideXml.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

// The global options file: string values under case-sensitive keys, in the framework's XML
// properties format (a "PROPERTIES" root with one "VALUE" element per key, "name" and "val"),
// written a while after the last change.
//
// It reads the file through the guarded outside-XML entry points (never the framework's own
// file parser, which follows document type declarations to other files) and writes it through
// the safe file writer, so a full disk or a crash never leaves a cut-off file in its place.
// The file is written only when a value changed (or when it is missing or holds no options
// file at all, so that the next start reads what this one uses).
class GlobalOptionsFile : public juce::PropertySet,
                          private juce::Timer
{
public:
    // Starts empty: reload() reads the file.
    GlobalOptionsFile (const juce::File& file, int millisecondsBeforeSaving);
    ~GlobalOptionsFile() override;

    const juce::File& getFile() const noexcept { return file; }

    // Replaces the values with what the file holds now: none when it is missing, cannot be
    // read or holds no options file that can be parsed safely. Returns what the read found.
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

    JUCE_DECLARE_NON_COPYABLE (GlobalOptionsFile)
};
