#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Reading a whole file that comes from outside the process: the program bank, the options file,
// the application's settings. Whatever the user or another program put at such a path is read
// only when it is a regular file (after following links) no larger than any this program
// writes. Anything else would hold the reading thread, and with it a start, a save or a quit:
// a named pipe that nobody writes makes a read wait forever, a device such as /dev/zero never
// ends, and a huge file (a sparse one costs nothing on the disk) fills the memory.
namespace Tamber
{
    // The largest file read. A program takes about 6 KB in the bank (a line for each of its 78
    // parameters; the factory programs take 5.6 to 6.0 KB), so a bank of 10,000 programs, far
    // more than anyone collects, is about 60 MB; this leaves four times that. The options and
    // settings files are a few kilobytes.
    constexpr size_t maximumOutsideFileSize = (size_t) 256 << 20;

    // Reads a whole regular file of at most maximumOutsideFileSize bytes, following links. False
    // with a reason when nothing is there (`missing` set) or what is there cannot be read: no
    // permission, an input/output error, a folder, a named pipe, a device or a socket, or a file
    // that is too large. Nothing at the path can make it wait: it is opened without waiting and
    // checked again once open.
    bool ReadWholeFile (const juce::File& file, juce::MemoryBlock& bytes, juce::String& error, bool& missing);

    // The same, for a reader that needs no reason.
    bool ReadWholeFile (const juce::File& file, juce::MemoryBlock& bytes);
}
