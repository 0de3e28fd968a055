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

    // openssl s_server -WWW serving the document folder on 127.0.0.1; killed by the destructor,
    // and it serves at most a few connections in any case.
    struct TlsServer
    {
        TlsServer (const Certificates& certs, const juce::File& documents)
        {
            port = unusedLoopbackPort();
            const auto command = "cd " + documents.getFullPathName().quoted ('\'')
                               + " && exec openssl s_server -quiet -WWW -naccept 10 -accept 127.0.0.1:" + juce::String (port)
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
    if (! mountNamespaceAvailable (refusal))
        GTEST_SKIP() << "DownloadHttpsTest.ATrustedServerDeliversEveryByte skipped: unshare -m refused: " << refusal;
    if (! juce::File (systemBundle).existsAsFile())
        GTEST_SKIP() << "DownloadHttpsTest.ATrustedServerDeliversEveryByte skipped: no system bundle at " << systemBundle;

    Certificates certs (work);
    ASSERT_TRUE (certs.makeAuthorityAndServer()) << certs.log;
    TlsServer server (certs, documents);
    ASSERT_TRUE (server.listening());

    const auto url = server.base() + Tamber::DataFileAddress::path;
    const auto script = "mount --bind " + certs.path ("ca.pem").quoted ('\'') + " " + systemBundle
                      + " && exec " + probeCommand (url, target, expectedSize);
    int code = 0;
    const auto output = runCommand ({ "unshare", "-m", "sh", "-c", script }, &code, 60000);

    EXPECT_EQ (code, 0) << output;
    EXPECT_EQ (output.trim(), "OK");
    EXPECT_TRUE (fileHolds (target, body));
    EXPECT_EQ (filesIn (target.getParentDirectory()), juce::StringArray ("Cymbals.bin"));
}
