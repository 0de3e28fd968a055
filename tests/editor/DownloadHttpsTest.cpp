// The download over TLS against a local openssl s_server: the network library's certificate
// check stays on, so a self-signed server is unreachable, and a server signed by a certificate
// authority the system trusts delivers every byte. The trusted case needs that authority in the
// system bundle; it is bound over the bundle only inside a mount namespace of the test's own
// (unshare -m), so nothing outside the test ever trusts it.
#include "DownloadTestSupport.h"
#include "TempHome.h"

using namespace downloadtest;

namespace
{
    constexpr juce::int64 expectedSize = 300000;
    const juce::String systemBundle ("/etc/ssl/certs/ca-certificates.crt");

    // Key pairs and certificates for 127.0.0.1 in a throw-away folder.
    struct Certificates
    {
        explicit Certificates (const juce::File& dir) : folder (dir) {}

        bool makeSelfSigned()
        {
            return openssl ({ "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", path ("server.key"), "-out", path ("server.pem") });
        }

        bool makeAuthorityAndServer()
        {
            folder.getChildFile ("san.ext").replaceWithText ("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
            return openssl ({ "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Throw-away test CA",
                              "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
                              "-keyout", path ("ca.key"), "-out", path ("ca.pem") })
                && openssl ({ "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
                              "-keyout", path ("server.key"), "-out", path ("server.csr") })
                && openssl ({ "x509", "-req", "-in", path ("server.csr"), "-CA", path ("ca.pem"), "-CAkey", path ("ca.key"),
                              "-CAcreateserial", "-days", "2", "-extfile", path ("san.ext"), "-out", path ("server.pem") });
        }

        juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }

        bool openssl (juce::StringArray args)
        {
            args.insert (0, "openssl");
            int code = 0;
            log << runCommand (args, &code);
            return code == 0;
        }

        juce::File folder;
        juce::String log;
    };

    // openssl s_server serving the document folder on 127.0.0.1; killed by the destructor, and it
    // serves at most a few connections in any case. With -WWW each file is a body; with -HTTP
    // each file is a whole answer, status line and headers included.
    struct TlsServer
    {
        TlsServer (const Certificates& certs, const juce::File& documents, const char* mode = "-WWW")
        {
            port = unusedLoopbackPort();
            const auto command = "cd " + documents.getFullPathName().quoted ('\'')
                               + " && exec openssl s_server -quiet " + juce::String (mode) + " -naccept 10 -accept 127.0.0.1:" + juce::String (port)
                               + " -cert " + certs.path ("server.pem").quoted ('\'') + " -key " + certs.path ("server.key").quoted ('\'');
            started = process.start (juce::StringArray { "sh", "-c", command }, 0);
            // Up when it accepts a connection (bounded).
            for (int i = 0; started && i < 100 && ! listening(); ++i)
                juce::Thread::sleep (50);
        }

        ~TlsServer() { process.kill(); }

        bool listening() const
        {
            juce::StreamingSocket s;
            return s.connect ("127.0.0.1", port, 200);
        }

        juce::String base() const { return "https://127.0.0.1:" + juce::String (port); }

        juce::ChildProcess process;
        int port = 0;
        bool started = false;
    };

    class DownloadHttpsTest : public TempHomeTest
    {
    protected:
        void SetUp() override
        {
            TempHomeTest::SetUp();
            work = juce::File (juce::String (home)).getChildFile ("tls");
            documents = work.getChildFile ("www");
            ASSERT_TRUE (documents.getChildFile ("products/Tamber/files").createDirectory());
            ASSERT_TRUE (documents.getChildFile ("products/Tamber/files/Cymbals.bin").replaceWithData (body.getData(), body.getSize()));
            target = juce::File (juce::String (dataFolder())).getChildFile ("Cymbals.bin");
        }

        void TearDown() override
        {
            Tamber::DataFileAddress::SetBaseForTests ({});
            TempHomeTest::TearDown();
        }

        // A transfer in a process whose system bundle trusts only the test's authority; why that
        // cannot be, if not.
        static bool trustedServerPossible (juce::String& refusal)
        {
            if (! mountNamespaceAvailable (refusal))
                return (refusal = "unshare -m refused: " + refusal), false;
            if (! juce::File (systemBundle).existsAsFile())
                return (refusal = "no system bundle at " + systemBundle), false;
            return true;
        }

        juce::String probeTrusting (const Certificates& certs, const juce::String& url, int* exitCode = nullptr) const
        {
            const auto script = "mount --bind " + certs.path ("ca.pem").quoted ('\'') + " " + systemBundle
                              + " && exec " + probeCommand (url, target, expectedSize);
            return runCommand ({ "unshare", "-m", "sh", "-c", script }, exitCode, 60000);
        }

        juce::File work, documents, target;
        const juce::MemoryBlock body = makeBody ((size_t) expectedSize, 11);
    };
}

TEST_F (DownloadHttpsTest, AnUntrustedServerIsUnreachableAndLeavesNoFile)
{
    Certificates certs (work);
    ASSERT_TRUE (certs.makeSelfSigned()) << certs.log;
    TlsServer server (certs, documents);
    ASSERT_TRUE (server.listening());

    Tamber::DataFileAddress::SetBaseForTests (server.base());
    DownloadRun run (Tamber::DataFileAddress::Get(), target, expectedSize);
    EXPECT_EQ (run.startAndWait(), DataFileTransfer::errorUnreachable);
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (filesIn (target.getParentDirectory()), juce::StringArray());
}

TEST_F (DownloadHttpsTest, ATrustedServerDeliversEveryByte)
{
    juce::String refusal;
    if (! trustedServerPossible (refusal))
        GTEST_SKIP() << "DownloadHttpsTest.ATrustedServerDeliversEveryByte skipped: " << refusal;

    Certificates certs (work);
    ASSERT_TRUE (certs.makeAuthorityAndServer()) << certs.log;
    TlsServer server (certs, documents);
    ASSERT_TRUE (server.listening());

    int code = 0;
    const auto output = probeTrusting (certs, server.base() + Tamber::DataFileAddress::path, &code);

    EXPECT_EQ (code, 0) << output;
    EXPECT_EQ (output.trim(), "OK");
    EXPECT_TRUE (fileHolds (target, body));
    EXPECT_EQ (filesIn (target.getParentDirectory()), juce::StringArray ("Cymbals.bin"));
}

// Over TLS a redirect is followed to another https address, but never to plain http, where the
// data file would travel unprotected: that redirect is refused as its status, and the plain
// address is never asked.
TEST_F (DownloadHttpsTest, ARedirectIsFollowedOverTlsButNeverToPlainHttp)
{
    juce::String refusal;
    if (! trustedServerPossible (refusal))
        GTEST_SKIP() << "DownloadHttpsTest.ARedirectIsFollowedOverTlsButNeverToPlainHttp skipped: " << refusal;

    LoopbackHttpServer plain ([this] (const juce::String&) { LoopbackHttpServer::Response r; r.body = body; return r; });
    // Whole answers; Location is not the first header, which the framework's stream drops.
    const auto answer = [&] (const char* name, const juce::String& head, const juce::MemoryBlock& content = {}) {
        juce::MemoryBlock whole (head.toRawUTF8(), head.getNumBytesAsUTF8());
        whole.append (content.getData(), content.getSize());
        ASSERT_TRUE (documents.getChildFile (name).replaceWithData (whole.getData(), whole.getSize()));
    };
    const auto moved = [] (int status, const juce::String& location) {
        return "HTTP/1.0 " + juce::String (status) + " Moved\r\nServer: test\r\nLocation: " + location + "\r\n\r\n"; };
    answer ("to-http", moved (302, plain.base() + "/Cymbals.bin"));
    answer ("to-HTTP", moved (307, "HTTP://127.0.0.1:" + juce::String (plain.port()) + "/Cymbals.bin"));
    answer ("to-https", moved (301, "files/whole"));
    ASSERT_TRUE (documents.getChildFile ("files").createDirectory());
    answer ("files/whole", "HTTP/1.0 200 OK\r\nContent-Length: " + juce::String (expectedSize) + "\r\n\r\n", body);

    Certificates certs (work);
    ASSERT_TRUE (certs.makeAuthorityAndServer()) << certs.log;
    TlsServer server (certs, documents, "-HTTP");
    ASSERT_TRUE (server.listening());

    struct Case { const char* start; juce::String expected; };
    for (const auto& c : { Case { "/to-http", "ERROR: Server returned Status 302" },
                           Case { "/to-HTTP", "ERROR: Server returned Status 307" },
                           Case { "/to-https", DataFileTransfer::resultOk } })
    {
        SCOPED_TRACE (c.start);
        EXPECT_EQ (probeTrusting (certs, server.base() + c.start).trim(), c.expected);
        const bool ok = c.expected == DataFileTransfer::resultOk;
        EXPECT_EQ (filesIn (target.getParentDirectory()), ok ? juce::StringArray ("Cymbals.bin") : juce::StringArray());
        if (ok)
            EXPECT_TRUE (fileHolds (target, body));
        target.deleteFile();
    }
    EXPECT_TRUE (plain.requestedPaths().isEmpty());
}
