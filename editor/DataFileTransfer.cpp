#include "DataFileTransfer.h"

#include "DownloadTemporaryFile.h"

const juce::String DataFileTransfer::resultOk ("OK");
const juce::String DataFileTransfer::resultCancelled ("KO");
const juce::String DataFileTransfer::errorUnreachable ("ERROR: Server is unreachable. Please try later.");
const juce::String DataFileTransfer::errorWrongSize ("ERROR: The server sent a file of the wrong size. Please try later.");
const juce::String DataFileTransfer::errorBroken ("ERROR: The download broke off before the end of the file. Please try later.");
const juce::String DataFileTransfer::errorDamaged ("ERROR: The downloaded file is damaged and was not kept. Please try later.");

juce::String DataFileTransfer::ErrorForStatus (int status)
{
    return "ERROR: Server returned Status " + juce::String (status);
}

juce::String DataFileTransfer::ErrorForFolder (const juce::File& folder)
{
    // An instrument without a usable HOME has no data folder at all: nothing to name.
    if (folder.getFullPathName().isEmpty())
        return "ERROR: There is no data folder to save the data file in (HOME is unset or not an absolute "
               "path).";
    return "ERROR: The folder " + folder.getFullPathName() + " cannot be written, so the data file cannot be "
           "saved there. Please make sure it is a folder you may write to, with room for the file.";
}

DataFileTransfer::DataFileTransfer (const juce::URL& u, const juce::File& t, juce::int64 size,
                                    Listener& l, int timeoutMs, ContentCheck check)
    : juce::Thread ("Data file download"),
      url (u), target (t), expectedSize (size), connectionTimeoutMs (timeoutMs),
      contentCheck (std::move (check)), listener (l)
{
}

DataFileTransfer::~DataFileTransfer()
{
    signalThreadShouldExit();
    {
        const juce::ScopedLock sl (streamLock);
        if (stream != nullptr)
            stream->cancel();
    }
    // A cancelled stream returns at its next step (under a second); the generous bound only
    // guards against a network library that hangs.
    stopThread (30000);
}

void DataFileTransfer::Start()
{
    startThread();
}

void DataFileTransfer::run()
{
    const auto result = Transfer(); // its temporary file is gone or in place by now

    if (Cancelled())
        return; // whoever cancelled is going away; nobody is told

    hasFinished = true;
    listener.transferFinished (result);
}

juce::String DataFileTransfer::Transfer()
{
    const auto folder = target.getParentDirectory();
    if (! folder.createDirectory())
        return ErrorForFolder (folder);

    // Made before connecting, so an unwritable folder is told at once; removed by its
    // destructor on every way out but the last.
    DownloadTemporaryFile::RemoveStale (target);
    DownloadTemporaryFile temporary (target);
    if (! temporary.IsOpen())
        return ErrorForFolder (folder);

    juce::WebInputStream web (url, false);
    web.withConnectionTimeout (connectionTimeoutMs)
       .withNumRedirectsToFollow (0);

    {
        const juce::ScopedLock sl (streamLock);
        if (Cancelled())
            return resultCancelled;
        stream = &web;
    }
    struct Unregister
    {
        DataFileTransfer& owner;
        ~Unregister() { const juce::ScopedLock sl (owner.streamLock); owner.stream = nullptr; }
    } unregister { *this };

    // A refused or failed connection, or a server that never answers, still "connects", with
    // the error recorded in the stream and no status; an error after a status (a body cut short
    // or gone silent) shows up while reading.
    if (! web.connect (nullptr) || (web.isError() && web.getStatusCode() <= 0))
        return Cancelled() ? resultCancelled : errorUnreachable;

    const int status = web.getStatusCode();
    if (status > 0 && status != 200)
        return ErrorForStatus (status);

    const auto totalLength = web.getTotalLength();
    if (totalLength >= 0 && totalLength != expectedSize)
        return errorWrongSize;

    juce::HeapBlock<char> buffer (blockSize);
    juce::int64 downloaded = 0;

    for (;;)
    {
        if (Cancelled())
            return resultCancelled;

        listener.transferProgress (downloaded, totalLength);

        const int got = web.read (buffer, blockSize);
        if (got <= 0)
            break;

        downloaded += got;
        if (downloaded > expectedSize)
            return errorWrongSize;

        if (! temporary.Write (buffer, (size_t) got))
            return ErrorForFolder (folder);
    }

    if (Cancelled())
        return resultCancelled;
    if (web.isError())
        return errorBroken;

    if (downloaded != expectedSize || temporary.GetSize() != expectedSize)
        return errorWrongSize;

    if (contentCheck && ! contentCheck (temporary.GetFile()))
        return Cancelled() ? resultCancelled : errorDamaged;

    return temporary.PlaceAt (target) ? resultOk : ErrorForFolder (folder);
}
