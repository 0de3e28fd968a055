#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <sys/types.h>

// The one way this program replaces a file it owns (the program bank, its backup, the options
// file, the application's settings): a reader or a crash at any moment finds either the whole
// old file or the whole new one, never a cut-off mix, and a failure leaves the old file as it
// was and is reported.
//
// The bytes go to a temporary file beside the target; every byte must be written and flushed
// to the disk before the temporary file is renamed over the target. A target that is a
// symbolic link is resolved, so the file it names is replaced and the link stays. Only a
// regular file is replaced, or made where nothing is yet: a folder, a named pipe, a device or a
// socket at the target is left alone and the write fails. The new file keeps the target's
// permission bits. A target that nobody may write (no write bit set, as a user protects a file
// with "chmod a-w") is left alone and the write fails.
namespace Tamber
{
    // Writes size bytes over target. False when the target is unchanged; then `error` (when
    // given) tells why, and no temporary file is left behind.
    bool WriteFileSafely (const juce::File& target, const void* data, size_t size, juce::String* error = nullptr);
    bool WriteFileSafely (const juce::File& target, const juce::String& text, juce::String* error = nullptr);

    // True when `name` is the name of a temporary file that WriteFileSafely makes (or that the
    // framework's writer left behind in earlier versions), for the target named `targetName`
    // or a file named after it (its ".bak").
    bool IsTemporaryFileName (const juce::String& name, const juce::String& targetName);

    // Removes what an interrupted write left in `folder` for the target named `targetName`:
    // temporary files older than `minimumAgeSeconds` (a younger one may belong to a write that
    // another instance is doing right now). Returns how many were removed.
    int RemoveStaleTemporaryFiles (const juce::File& folder, const juce::String& targetName, int minimumAgeSeconds = 60);

    // Tests replace the system's write call to make a disk fill up at a chosen byte.
    using WriteCall = ssize_t (*) (int fd, const void* data, size_t size);
    void SetWriteCallForTests (WriteCall call) noexcept;
}
