#include "DataFileTransfer.h"

const juce::String DataFileTransfer::resultOk ("OK");
const juce::String DataFileTransfer::resultFailed ("KO");
const juce::String DataFileTransfer::errorUnreachable ("ERROR: Server is unreachable. Please try later.");
const juce::String DataFileTransfer::errorWrongSize ("ERROR: The server sent a file of the wrong size. Please try later.");

juce::String DataFileTransfer::ErrorForStatus (int status)
{
    return "ERROR: Server returned Status " + juce::String (status);
}

DataFileTransfer::DataFileTransfer (const juce::URL& u, const juce::File& t, juce::int64 size,
                                    Listener& l, int timeoutMs)
    : juce::Thread ("Data file download"),
      url (u), target (t), temporary (TemporaryFileFor (t)), expectedSize (size),
      connectionTimeoutMs (timeoutMs), listener (l)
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
    temporary.deleteFile();
}

void DataFileTransfer::Start()
{
    startThread();
}

juce::File DataFileTransfer::TemporaryFileFor (const juce::File& t)
{
    return t.getSiblingFile (t.getFileName() + ".download");
}

void DataFileTransfer::run()
{
    const auto result = Transfer();

    if (result != resultOk)
        temporary.deleteFile();

    if (Cancelled())
        return; // whoever cancelled is going away; nobody is told

    hasFinished = true;
    listener.transferFinished (result);
}

juce::String DataFileTransfer::Transfer()
{
    const auto folder = target.getParentDirectory();
    if (! folder.createDirectory())
        return errorUnreachable;

    juce::WebInputStream web (url, false);
    web.withConnectionTimeout (connectionTimeoutMs)
       .withNumRedirectsToFollow (0);

    {
        const juce::ScopedLock sl (streamLock);
        if (Cancelled())
            return resultFailed;
        stream = &web;
    }
    struct Unregister
    {
        DataFileTransfer& owner;
        ~Unregister() { const juce::ScopedLock sl (owner.streamLock); owner.stream = nullptr; }
    } unregister { *this };

    // A refused or failed connection still "connects", with the error recorded in the stream
    // and no status; an error after a status (a body cut short) shows up while reading.
    if (! web.connect (nullptr) || (web.isError() && web.getStatusCode() <= 0))
        return Cancelled() ? resultFailed : errorUnreachable;

    const int status = web.getStatusCode();
    if (status > 0 && status != 200)
        return ErrorForStatus (status);

    const auto totalLength = web.getTotalLength();
    if (totalLength >= 0 && totalLength != expectedSize)
        return errorWrongSize;

    temporary.deleteFile();
    auto out = std::make_unique<juce::FileOutputStream> (temporary, blockSize);
    if (! out->openedOk())
        return errorUnreachable;

    juce::HeapBlock<char> buffer (blockSize);
    juce::int64 downloaded = 0;

    for (;;)
    {
        if (Cancelled())
            return resultFailed;

        listener.transferProgress (downloaded, totalLength);

        const int got = web.read (buffer, blockSize);
        if (got <= 0)
            break;

        downloaded += got;
        if (downloaded > expectedSize)
            return errorWrongSize;

        if (! out->write (buffer, (size_t) got))
            return resultFailed;
    }

    if (Cancelled() || web.isError())
        return resultFailed;

    out->flush();
    const bool written = out->getStatus().wasOk();
    out.reset();
    if (! written)
        return resultFailed;

    if (downloaded != expectedSize || temporary.getSize() != expectedSize)
        return errorWrongSize;

    return temporary.moveFileTo (target) ? resultOk : resultFailed;
}
