#pragma once

#include <juce_core/juce_core.h>

// The file one transfer writes its body into until the body is whole and checked.
//
// Several transfers of the same target may run at once (two instances of the instrument, or
// the application beside a plug-in), so each has a name of its own beside the target
// ("Cymbals.bin.download-<process>-<random>"), created exclusively. The transfer writes, measures
// and finally renames that file through what it created itself, and removes only that file:
// one transfer never touches another's.
//
// While open, the file carries an advisory lock (flock(2), dropped by the kernel when the
// process dies). A file of this kind that nobody holds locked and that has not been written for
// staleAfterSeconds was left by a process killed mid-transfer; RemoveStale clears those.
class DownloadTemporaryFile
{
public:
    // Creates the file beside target. IsOpen() tells whether that worked.
    explicit DownloadTemporaryFile (const juce::File& target);

    // Closes the file and removes it, unless it was put in place.
    ~DownloadTemporaryFile();

    bool IsOpen() const noexcept { return fd >= 0; }
    const juce::File& GetFile() const noexcept { return file; }

    // Appends size bytes; false on any write error (a full disk, say).
    bool Write (const void* data, size_t size);

    // The bytes written so far, as the file system holds them; -1 when that cannot be told.
    juce::int64 GetSize() const;

    // Renames the file over target (atomically replacing what is there) and closes it.
    bool PlaceAt (const juce::File& target);

    // The names a transfer of target writes under (and the single fixed name older versions
    // used), whoever made them.
    static juce::Array<juce::File> FindAllFor (const juce::File& target);

    // Removes those of target's temporary files that no transfer holds and that have not been
    // written for staleAfterSeconds.
    static void RemoveStale (const juce::File& target);

    static constexpr int staleAfterSeconds = 60;

private:
    void Remove();

    juce::File file;
    int fd = -1;
    bool placed = false;

    JUCE_DECLARE_NON_COPYABLE (DownloadTemporaryFile)
};
