#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

// A tiny HTTP/1.1 server on 127.0.0.1 for download tests: it listens on a port the system
// picks, answers each request with whatever the test's handler says (well-formed or not), and
// serves every connection on a thread of its own, so transfers side by side overlap. It is
// bounded in time: it stops by itself after maxLifetimeMs and is stopped (and its port closed)
// by its destructor; held connections are dropped then. The handler may be called from several
// threads at once.
class LoopbackHttpServer : private juce::Thread
{
public:
    struct Response
    {
        juce::String statusLine = "HTTP/1.1 200 OK";
        juce::StringArray extraHeaders;        // e.g. "Location: /elsewhere"
        juce::MemoryBlock body;                // sent after the headers ...
        juce::File bodyFile;                   // ... or, when set, this file's bytes
        juce::int64 announcedLength = useBodySize; // Content-Length; noLength sends none
        juce::int64 stallAfter = std::numeric_limits<juce::int64>::max(); // body bytes before holding the line
        bool neverAnswer = false;              // accept, read the request, say nothing

        static constexpr juce::int64 useBodySize = -2;
        static constexpr juce::int64 noLength = -1;
    };

    using Handler = std::function<Response (const juce::String& requestPath)>;

    static constexpr int maxLifetimeMs = 120000;

    explicit LoopbackHttpServer (Handler handler);
    ~LoopbackHttpServer() override;

    int port() const { return boundPort; }
    juce::String base() const { return "http://127.0.0.1:" + juce::String (boundPort); }

    // Paths of the requests received so far, in order.
    juce::StringArray requestedPaths() const;

    // Body bytes written to clients so far.
    juce::int64 bytesSent() const { return sent.load(); }

    // True while a connection is being held (stall or never answering); how many are.
    bool isHolding() const { return holding.load() > 0; }
    int connectionsHeld() const { return holding.load(); }

    // Lets every stalled body go on to its end (a never-answering one then closes).
    void release() { released = true; }

private:
    void run() override;
    void serve (juce::StreamingSocket& client);
    bool sendAll (juce::StreamingSocket& client, const void* data, int size);
    void hold();
    void finish (juce::StreamingSocket& client);

    Handler handler;
    juce::StreamingSocket listener;
    int boundPort = 0;
    juce::uint32 startedAt = 0;

    mutable juce::CriticalSection pathsLock;
    juce::StringArray paths;
    std::atomic<juce::int64> sent { 0 };
    std::atomic<int> holding { 0 };
    std::atomic<bool> released { false };
    std::vector<std::thread> connections; // joined by run() before it returns
};

// A port on 127.0.0.1 that nobody listens on (bound and released at once).
int unusedLoopbackPort();
