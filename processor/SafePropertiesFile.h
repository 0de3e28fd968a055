#pragma once

#include "FileLock.h"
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
//
// A file that other instances write too (the options, which every instance of the instrument
// keeps) is written under a lock beside it: the write reads the file again and changes only the
// values this instance changed since it last read or wrote it, so another instance's changes
// survive. The values an instance holds stay those it read and set itself; it does not take up
// another instance's changes until it reads the file again.
class SafePropertiesFile : public juce::PropertySet,
                          private juce::Timer
{
public:
    enum class Sharing
    {
        notShared,          // only this instance writes the file: a write replaces it whole
        withOtherInstances  // a write merges this instance's changes into the file, under its lock
    };

    // Starts empty: reload() reads the file. Without a file (juce::File()) the values live in
    // memory only, and nothing is ever read or written.
    SafePropertiesFile (const juce::File& file, int millisecondsBeforeSaving, Sharing sharing = Sharing::notShared);
    ~SafePropertiesFile() override;

    const juce::File& getFile() const noexcept { return file; }

    // Replaces the values with what the file holds now: none when it is missing, cannot be
    // read or holds no properties file that can be parsed safely. Returns what the read found.
    Tamber::XmlFileStatus reload();

    // How long a write of a shared file waits for another instance that holds its lock.
    enum class LockWait
    {
        brief,  // briefLockWaitMs: the writes made on the message thread, which must stay free
        bounded // FileLock::defaultTimeoutMs: the last chance, at the close
    };

    // Another instance's write takes milliseconds; one that keeps the lock longer is stuck (a
    // debugger, a stopped process, a hung file system), and waiting for it would freeze the
    // window. The change stays pending and is tried again instead.
    static constexpr int briefLockWaitMs = 200;

    // Writes the values (the changed ones only, over what the file holds now, when the file is
    // shared). False when the file is unchanged (the values stay pending, and lastSaveError()
    // tells why): it cannot be written, or, when shared, another instance keeps its lock or it
    // is there but cannot be read. A shared file whose lock path cannot serve as a lock at all
    // (a directory, a link, ...) is written without the lock: nobody else can hold it either.
    // A write that fails is tried again at the saving delay until it is written (never without
    // a file, nor with no delay).
    bool save (LockWait wait = LockWait::brief);

    // Writes when a change is pending; true when nothing is pending afterwards.
    bool saveIfNeeded();

    // The last chance to write a pending change (at quit, or when the display is lost): as
    // saveIfNeeded(), but waiting up to the bounded time for another instance's lock; a change
    // that still cannot be written is named on standard error with the file and the reason, and
    // given up.
    bool saveBeforeClosing();

    // Why the last save() failed; empty after a save that succeeded.
    juce::String lastSaveError() const;

    bool needsToBeSaved() const;
    void setNeedsToBeSaved (bool needed);

protected:
    void propertyChanged() override;

private:
    void timerCallback() override;

    // Reads the file's values into `values`; what the read found.
    Tamber::XmlFileStatus readValues (juce::StringPairArray& values) const;

    // `stored` with every value of `own` that this instance changed since its last read or
    // write applied (a value it removed is removed).
    juce::StringPairArray withChangesSinceLastWrite (juce::StringPairArray stored, const juce::StringPairArray& own) const;

    static juce::XmlElement documentFor (const juce::StringPairArray& values);
    juce::File lockFile() const;

    const juce::File file;
    const int delayMs;
    const Sharing sharing;
    bool needsWriting = false;

    // The values as this instance last read or wrote them.
    juce::StringPairArray lastWritten { false };

    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE (SafePropertiesFile)
};
