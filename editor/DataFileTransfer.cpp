#include "DataFileTransfer.h"

#include "DownloadTemporaryFile.h"

#include <optional>

namespace
{
    // The part of an address before "://", in lower case; empty when it has none.
    juce::String SchemeOf (const juce::String& address)
    {
        const int colon = address.indexOf ("://");
        return colon > 0 ? address.substring (0, colon).toLowerCase() : juce::String();
    }

    // A reference that names its own scheme ("https:...", "ftp:..."), as opposed to a path.
    bool HasScheme (const juce::String& reference)
    {
        const int colon = reference.indexOfChar (':');
        return colon > 0 && juce::CharacterFunctions::isLetter (reference[0])
            && reference.substring (0, colon).containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-");
    }

    // "." and ".." taken out of an absolute path, as a client resolving a reference does
    // ("/a/b/../c" is "/a/c"; nothing climbs above the root).
    juce::String WithoutDotSegments (const juce::String& path)
    {
        auto segments = juce::StringArray::fromTokens (path.substring (1), "/", {});
        juce::StringArray kept;
        for (int i = 0; i < segments.size(); ++i)
        {
            const bool last = i == segments.size() - 1;
            if (segments[i] == "." || segments[i] == "..")
            {
                if (segments[i] == ".." && ! kept.isEmpty())
                    kept.remove (kept.size() - 1);
                if (last)
                    kept.add ({}); // "/a/b/.." names the folder "/a/"
            }
            else
            {
                kept.add (segments[i]);
            }
        }
        return "/" + kept.joinIntoString ("/");
    }

    // Where a redirect from the address `base` with this Location leads: an absolute address, a
    // reference without a scheme ("//host/path"), an absolute path, a query or a path relative to
    // the current one. Nothing when it must not be followed: an address other than http(s), or
    // plain http after https.
    std::optional<juce::String> RedirectTarget (const juce::String& base, const juce::String& location)
    {
        const auto scheme = SchemeOf (base);
        const auto reference = location.trim().upToFirstOccurrenceOf ("#", false, false);

        juce::String absolute;
        if (reference.isEmpty())
            absolute = base; // the same address again
        else if (HasScheme (reference))
            absolute = reference;
        else if (reference.startsWith ("//"))
            absolute = scheme + ":" + reference;
        else
        {
            const int authorityEnd = base.indexOfAnyOf ("/?#", scheme.length() + 3);
            const auto origin = authorityEnd < 0 ? base : base.substring (0, authorityEnd);
            const auto basePath = authorityEnd < 0 ? juce::String ("/")
                                                   : base.substring (authorityEnd).upToFirstOccurrenceOf ("?", false, false)
                                                                                  .upToFirstOccurrenceOf ("#", false, false);
            if (reference.startsWithChar ('/'))
                absolute = origin + reference;
            else if (reference.startsWithChar ('?'))
                absolute = origin + basePath + reference;
            else
                absolute = origin + basePath.upToLastOccurrenceOf ("/", true, false) + reference;
        }

        const auto nextScheme = SchemeOf (absolute);
        if ((nextScheme != "http" && nextScheme != "https") || (scheme == "https" && nextScheme == "http"))
            return std::nullopt;

        // The path is tidied; the host and the query go on as the server wrote them.
        const int pathStart = absolute.indexOfAnyOf ("/?", nextScheme.length() + 3);
        if (pathStart >= 0 && absolute[pathStart] == '/')
        {
            const auto rest = absolute.substring (pathStart);
            const int queryStart = rest.indexOfChar ('?');
            const auto path = queryStart < 0 ? rest : rest.substring (0, queryStart);
            const auto query = queryStart < 0 ? juce::String() : rest.substring (queryStart);
            absolute = absolute.substring (0, pathStart) + WithoutDotSegments (path) + query;
        }
        return absolute;
    }
}

// One request of a transfer. While it is the transfer's current one, destruction of the
// transfer can cut its blocking connect or read short.
class DataFileTransfer::Request
{
public:
    // The address is taken verbatim: parsing it would decode and encode its query again, and a
    // signed address must reach the server byte for byte.
    Request (DataFileTransfer& o, const juce::String& address)
        : owner (o), web (juce::URL::createWithoutParsing (address), false)
    {
        // Each hop is followed here, so that a hop from https to plain http can be refused
        // before that address is asked.
        web.withConnectionTimeout (owner.connectionTimeoutMs)
           .withNumRedirectsToFollow (0);
    }

    ~Request()
    {
        const juce::ScopedLock sl (owner.streamLock);
        if (owner.stream == &web)
            owner.stream = nullptr;
    }

    // False when the transfer is already cancelled: nothing is asked then.
    bool MakeCurrent()
    {
        const juce::ScopedLock sl (owner.streamLock);
        if (owner.Cancelled())
            return false;
        owner.stream = &web;
        return true;
    }

    DataFileTransfer& owner;
    juce::WebInputStream web;

    JUCE_DECLARE_NON_COPYABLE (Request)
};

const juce::String DataFileTransfer::resultOk ("OK");
const juce::String DataFileTransfer::resultAborted ("KO");
const juce::String DataFileTransfer::errorUnreachable ("ERROR: Server is unreachable. Please try later.");
const juce::String DataFileTransfer::errorWrongSize ("ERROR: The server sent a file of the wrong size. Please try later.");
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

    std::unique_ptr<Request> request;
    const auto refused = Connect (request);
    if (refused.isNotEmpty())
        return refused;
    auto& web = request->web;

    const auto totalLength = web.getTotalLength();
    if (totalLength >= 0 && totalLength != expectedSize)
        return errorWrongSize;

    juce::HeapBlock<char> buffer (blockSize);
    juce::int64 downloaded = 0;

    for (;;)
    {
        if (Cancelled())
            return resultAborted;

        listener.transferProgress (downloaded, totalLength);

        const int got = web.read (buffer, blockSize);
        if (got <= 0)
            break;

        downloaded += got;
        if (downloaded > expectedSize)
            return errorWrongSize;

        if (! temporary.Write (buffer, (size_t) got))
            return resultAborted;
    }

    if (Cancelled() || web.isError())
        return resultAborted;

    if (downloaded != expectedSize || temporary.GetSize() != expectedSize)
        return errorWrongSize;

    if (contentCheck && ! contentCheck (temporary.GetFile()))
        return Cancelled() ? resultAborted : errorDamaged;

    return temporary.PlaceAt (target) ? resultOk : ErrorForFolder (folder);
}

// Asks for the file and follows redirects, keeping the last request in `request`. Empty when
// that request answered 200; otherwise the transfer's result.
juce::String DataFileTransfer::Connect (std::unique_ptr<Request>& request)
{
    // Kept as text: the framework's copy assignment of an address copies its empty request
    // body through memcpy with a null pointer.
    auto address = url.toString (true);
    for (int redirects = 0;; ++redirects)
    {
        request.reset(); // the previous hop stops being current before the next one is
        request = std::make_unique<Request> (*this, address);
        if (! request->MakeCurrent())
            return resultAborted;

        // A refused or failed connection, or a server that never answers, still "connects",
        // with the error recorded in the stream and no status; an error after a status (a body
        // cut short or gone silent) shows up while reading.
        auto& web = request->web;
        if (! web.connect (nullptr) || (web.isError() && web.getStatusCode() <= 0))
            return Cancelled() ? resultAborted : errorUnreachable;

        const int status = web.getStatusCode();
        const bool redirect = status >= 300 && status < 400;
        // A redirect past the last one followed, or one that names no address, is the answer.
        // (The framework's stream drops the first header of an answer, taking it for the status
        // line: a Location sent before any other header is not seen.)
        const auto location = redirect && redirects < maxRedirects ? web.getResponseHeaders()["Location"].trim()
                                                                    : juce::String();
        if (location.isEmpty())
            return status > 0 && status != 200 ? ErrorForStatus (status) : juce::String();

        const auto next = RedirectTarget (address, location);
        if (! next.has_value())
            return ErrorForStatus (status);
        address = *next;
    }
}
