/*
 * Runs the loopback test server. The constructor binds a system-chosen port and starts run() on
 * its own thread, which gives each accepted connection a thread running serve(). serve reads the
 * request head, records the path, asks the handler for a Response and writes head and body through
 * sendAll, pausing in hold() at stallAfter or when told never to answer. The counters sent,
 * holding and released, and paths under pathsLock, are shared by all connection threads and read
 * by the test.
 */
#include "LoopbackHttpServer.h"

#include <csignal>
#include <cerrno>
#include <sys/socket.h>

LoopbackHttpServer::LoopbackHttpServer (Handler h)
    : juce::Thread ("Loopback HTTP server"), handler (std::move (h))
{
    // A client that hangs up mid-body must end the write, not the test process.
    std::signal (SIGPIPE, SIG_IGN);
    // Port 0 lets the system choose; boundPort records the result for port() and base().
    if (! listener.createListener (0, "127.0.0.1"))
        throw std::runtime_error ("the loopback server cannot listen");
    boundPort = listener.getBoundPort();
    startedAt = juce::Time::getMillisecondCounter();
    startThread();
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    signalThreadShouldExit();
    // Waits up to ten seconds for run() to join its connection threads; the listener is closed
    // only afterwards.
    stopThread (10000);
    listener.close();
}

juce::StringArray LoopbackHttpServer::requestedPaths() const
{
    const juce::ScopedLock sl (pathsLock);
    return paths;
}

void LoopbackHttpServer::run()
{
    while (! threadShouldExit()
           && juce::Time::getMillisecondCounter() - startedAt < (juce::uint32) maxLifetimeMs)
    {
        if (listener.waitUntilReady (true, 50) != 1)
            continue;

        // The shared_ptr captured by the lambda keeps the socket alive for as long as its
        // connection thread runs.
        std::shared_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
        if (client != nullptr)
            connections.emplace_back ([this, client] { serve (*client); });
    }

    // Every connection thread watches threadShouldExit() and the lifetime, so each ends soon.
    for (auto& connection : connections)
        connection.join();
}

void LoopbackHttpServer::serve (juce::StreamingSocket& client)
{
    // The request line and headers, up to the blank line (bounded in size and time).
    juce::MemoryOutputStream request;
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (! request.toString().contains ("\r\n\r\n"))
    {
        if (threadShouldExit() || juce::Time::getMillisecondCounter() > deadline || request.getDataSize() > 16384)
            return;
        if (client.waitUntilReady (true, 50) != 1)
            continue;
        char buffer[1024];
        const int got = client.read (buffer, sizeof (buffer), false);
        if (got <= 0)
            return;
        request.write (buffer, (size_t) got);
    }

    // From a request line such as "GET /file.bin HTTP/1.1" this takes the text between the first
    // two spaces, "/file.bin".
    const auto path = request.toString().upToFirstOccurrenceOf ("\r\n", false, false)
                                         .fromFirstOccurrenceOf (" ", false, false)
                                         .upToFirstOccurrenceOf (" ", false, false);
    {
        const juce::ScopedLock sl (pathsLock);
        paths.add (path);
    }

    const auto response = handler (path);
    // The request is read but nothing is written; when the hold ends the socket closes with the
    // end of its thread.
    if (response.neverAnswer)
        return hold();

    std::unique_ptr<juce::InputStream> body;
    if (response.bodyFile != juce::File())
        body = response.bodyFile.createInputStream();
    else
        body = std::make_unique<juce::MemoryInputStream> (response.body, false);
    // A body file that cannot be opened ends the connection without any reply.
    if (body == nullptr)
        return;

    juce::String head = response.statusLine + "\r\n";
    // useBodySize announces the real size; noLength leaves the header out; any other value is sent
    // as given, even when it does not match the body.
    const auto length = response.announcedLength == Response::useBodySize ? body->getTotalLength()
                                                                          : response.announcedLength;
    if (length >= 0)
        head << "Content-Length: " << juce::String (length) << "\r\n";
    for (const auto& line : response.extraHeaders)
        head << line << "\r\n";
    head << "Connection: close\r\n\r\n";

    if (! sendAll (client, head.toRawUTF8(), (int) head.getNumBytesAsUTF8()))
        return;

    juce::HeapBlock<char> buffer (65536);
    juce::int64 written = 0;
    while (! threadShouldExit())
    {
        // For example, with stallAfter 100000 the first read takes 65536 bytes, the next 34464,
        // and then room is 0 so the connection holds; after release() stallAfter no longer limits
        // the reads.
        auto room = response.stallAfter - written;
        if (room <= 0 && ! released)
        {
            hold();
            if (! released)
                return;
        }
        if (released)
            room = 65536;
        const int got = body->read (buffer, (int) juce::jmin<juce::int64> (65536, room));
        if (got <= 0)
            return finish (client); // all sent: closing the connection ends the body
        if (! sendAll (client, buffer, got))
            return;
        written += got;
        sent += got;
    }
}

bool LoopbackHttpServer::sendAll (juce::StreamingSocket& client, const void* data, int size)
{
    auto* bytes = static_cast<const char*> (data);
    while (size > 0 && ! threadShouldExit())
    {
        const int done = client.write (bytes, size);
        if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            // The client reads slower than we write: wait for room (the socket does not block).
            client.waitUntilReady (false, 50);
            continue;
        }
        if (done <= 0)
            return false;
        bytes += done;
        size -= done;
    }
    return size == 0;
}

void LoopbackHttpServer::finish (juce::StreamingSocket& client)
{
    // Half-close and wait for the client to hang up: closing at once can reset the connection
    // and drop the end of the body still on its way.
    ::shutdown (client.getRawSocketHandle(), SHUT_WR);
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    char scratch[4096];
    while (! threadShouldExit() && juce::Time::getMillisecondCounter() < deadline)
    {
        const int ready = client.waitUntilReady (true, 50);
        if (ready < 0)
            return;
        // A read of zero or less means the client has closed, so the body has reached it.
        if (ready == 1 && client.read (scratch, sizeof (scratch), false) <= 0)
            return;
    }
}

void LoopbackHttpServer::hold()
{
    // The count lets a test see through isHolding() and connectionsHeld() that connections have
    // reached their stall point.
    ++holding;
    while (! threadShouldExit() && ! released
           && juce::Time::getMillisecondCounter() - startedAt < (juce::uint32) maxLifetimeMs)
        juce::Thread::sleep (20);
    --holding;
}

int unusedLoopbackPort()
{
    // Port 0 makes the system pick a free port; 0 is returned when even that fails.
    juce::StreamingSocket probe;
    if (! probe.createListener (0, "127.0.0.1"))
        return 0;
    const int port = probe.getBoundPort();
    probe.close();
    return port;
}
