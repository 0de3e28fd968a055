#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Shared by the fuzz targets: a private scratch folder for the run, and writing an input to a
// file for the readers that take a path.
namespace fuzzsupport
{
    // Makes a new empty folder under the system's temp folder; it is removed with everything in
    // it when the process exits normally. Aborts when the folder cannot be made.
    std::string makeScratchFolder (const char* namePrefix);

    // The same in /dev/shm when that memory file system is there, so that writes flushed to
    // the disk cost nothing; otherwise as makeScratchFolder.
    std::string makeScratchFolderInMemory (const char* namePrefix);

    // Points HOME at a new scratch folder, so that the framework's per-user data folder lies
    // inside it and a run can never read or overwrite the developer's real one. Call before the
    // first framework call. Returns the folder.
    std::string pointHomeAtScratchFolder();

    // Replaces the file at path with the given bytes. Aborts when it cannot: a target that
    // silently fuzzes a stale file would report nothing while testing nothing.
    void writeFile (const std::string& path, const uint8_t* data, size_t size);

    // Stops the run with a message when an invariant of the reader does not hold; the fuzzer
    // reports it as a crash and keeps the input.
    [[noreturn]] void fail (const char* what);
}

#define FUZZ_CHECK(condition) \
    do { if (! (condition)) ::fuzzsupport::fail (#condition); } while (false)
