// The one writer for the files the program replaces: whole or not at all, through links, with
// the target's permissions, and never over a write-protected file, a folder, a named pipe, a
// device or a socket.
#include "SafeFileWriter.h"
#include "support/TempHome.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    // Returns the permission bits including setuid, setgid and sticky, or 0 when stat fails; stat
    // follows links, so a link reports its target's mode.
    mode_t modeOf (const juce::File& f)
    {
        struct stat info {};
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }

    // Matches write's signature and reports 0 bytes written, which the writer must treat as a
    // failed write.
    ssize_t writesNothing (int, const void*, size_t) { return 0; }
    // Sets errno to EIO and returns -1, as a failing write does.
    ssize_t failsWithIoError (int, const void*, size_t) { errno = EIO; return -1; }

    // Counts files and folders that are not hidden, plus files whose names begin with a dot. A
    // hidden temporary file left beside the target therefore still raises the count.
    int entriesIn (const juce::File& folder)
    {
        return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles) +
               (int) folder.findChildFiles (juce::File::findFiles, false, ".*").size();
    }
}

class SafeFileWriterTest : public TempHomeTest
{
protected:
    void TearDown() override
    {
        // Restoring the real write call keeps a test's failing call from reaching later tests.
        Tamber::SetWriteCallForTests (nullptr);
        TempHomeTest::TearDown();
    }

    // Every file is made inside the temporary home, so entriesIn sees only this test's files.
    juce::File file (const char* name) const { return juce::File (home).getChildFile (name); }
};

TEST_F (SafeFileWriterTest, ReplacesTheWholeFileAndKeepsItsPermissions)
{
    const auto target = file ("target");
    EXPECT_TRUE (Tamber::WriteFileSafely (target, juce::String ("first")));
    EXPECT_EQ (target.loadFileAsString(), "first");

    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_TRUE (Tamber::WriteFileSafely (target, juce::String ("second")));
    EXPECT_EQ (target.loadFileAsString(), "second");
    // The mode set by chmod survives the replacement, and a count of 1 shows no temporary file was
    // left.
    EXPECT_EQ (modeOf (target), 0600u);
    EXPECT_EQ (entriesIn (juce::File (home)), 1);
}

TEST_F (SafeFileWriterTest, AFailedWriteLeavesTheTargetAndNoTemporaryFile)
{
    const auto target = file ("target");
    ASSERT_TRUE (Tamber::WriteFileSafely (target, juce::String ("kept")));

    // Both kinds of failure are tried: a write that stores nothing and one that errors.
    for (auto call : { &writesNothing, &failsWithIoError })
    {
        Tamber::SetWriteCallForTests (call);
        juce::String error;
        EXPECT_FALSE (Tamber::WriteFileSafely (target, juce::String ("lost"), &error));
        // The error text must name the target's full path.
        EXPECT_TRUE (error.contains (target.getFullPathName())) << error;
        EXPECT_EQ (target.loadFileAsString(), "kept");
        EXPECT_EQ (entriesIn (juce::File (home)), 1);
    }
}

TEST_F (SafeFileWriterTest, RefusesFoldersWriteProtectedFilesAndMissingFolders)
{
    const auto folder = file ("folder");
    ASSERT_TRUE (folder.createDirectory());
    // The folder must be refused and still be a folder afterwards.
    EXPECT_FALSE (Tamber::WriteFileSafely (folder, juce::String ("x")));
    EXPECT_TRUE (folder.isDirectory());

    const auto locked = file ("locked");
    ASSERT_TRUE (locked.replaceWithText ("mine"));
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0444), 0);
    // A 0444 file is refused, and both its text and its mode stay as they were.
    EXPECT_FALSE (Tamber::WriteFileSafely (locked, juce::String ("x")));
    EXPECT_EQ (locked.loadFileAsString(), "mine");
    EXPECT_EQ (modeOf (locked), 0444u);

    // A target whose parent folder does not exist is refused.
    EXPECT_FALSE (Tamber::WriteFileSafely (file ("missing/target"), juce::String ("x")));
}

TEST_F (SafeFileWriterTest, WritesThroughSymbolicLinks)
{
    const auto real = file ("real");
    ASSERT_TRUE (real.replaceWithText ("old"));
    const auto link = file ("link"), linkToLink = file ("link to link");
    ASSERT_TRUE (real.createSymbolicLink (link, true));
    // This makes a chain: "link to link" points to link, which points to real.
    ASSERT_TRUE (link.createSymbolicLink (linkToLink, true));

    // Writing through the chain changes only real, and both links stay links.
    EXPECT_TRUE (Tamber::WriteFileSafely (linkToLink, juce::String ("new")));
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (linkToLink.isSymbolicLink());
    EXPECT_EQ (real.loadFileAsString(), "new");

    // A link whose file does not exist yet makes that file.
    const auto dangling = file ("dangling");
    // The link points to "later", which does not exist yet.
    ASSERT_TRUE (file ("later").createSymbolicLink (dangling, true));
    EXPECT_TRUE (Tamber::WriteFileSafely (dangling, juce::String ("made")));
    EXPECT_TRUE (dangling.isSymbolicLink());
    EXPECT_EQ (file ("later").loadFileAsString(), "made");
}

namespace safe_file_writer_test
{
    enum class Node { namedPipe, socket, characterDevice };

    // Makes the node at path; an empty text when it is there, or why it cannot be made here.
    std::string makeNode (Node node, const std::string& path)
    {
        switch (node)
        {
            case Node::namedPipe:
                return ::mkfifo (path.c_str(), 0666) == 0 ? "" : std::strerror (errno);

            case Node::socket:
            {
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                // The path plus its terminating null must fit in sun_path, hence the >= test.
                if (path.size() >= sizeof (address.sun_path))
                    return "the path is too long for a socket";
                std::strcpy (address.sun_path, path.c_str());
                const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
                // Binding is what creates the socket's node in the file system.
                const bool bound = fd >= 0 && ::bind (fd, (const sockaddr*) &address, sizeof (address)) == 0;
                // errno is saved before close, which could overwrite it.
                const std::string why = bound ? "" : std::strerror (errno);
                if (fd >= 0)
                    ::close (fd); // the socket's node stays
                return why;
            }

            case Node::characterDevice:
                // The null device's numbers, made afresh in the test's folder.
                if (::geteuid() != 0)
                    return "making a device node needs root";
                return ::mknod (path.c_str(), S_IFCHR | 0666, ::makedev (1, 3)) == 0 ? "" : std::strerror (errno);
        }
        // Reached only for a value outside the enum.
        return "unknown node";
    }

    std::string nameOf (Node node)
    {
        switch (node)
        {
            case Node::namedPipe: return "NamedPipe";
            case Node::socket: return "Socket";
            case Node::characterDevice: return "CharacterDevice";
        }
        return "";
    }

    // Inherits the home folder and the TearDown that restores the write call, and adds the Node
    // parameter.
    class SafeFileWriterNodeTest : public SafeFileWriterTest,
                                   public ::testing::WithParamInterface<Node>
    {
    };

TEST_P (SafeFileWriterNodeTest, LeavesANodeThatIsNoRegularFileBehindALink)
{
    const auto node = file ("node"), link = file ("link");
    const auto path = node.getFullPathName().toStdString();
    const auto why = makeNode (GetParam(), path);
    // When the node cannot be made here (no root for a device, or a path too long for a socket),
    // the case is skipped rather than failed.
    if (! why.empty())
        GTEST_SKIP() << "cannot make the node here: " << why;
    ASSERT_TRUE (node.createSymbolicLink (link, true));

    // lstat reads the node itself, not a link's target.
    struct stat before {}, after {};
    ASSERT_EQ (::lstat (path.c_str(), &before), 0);

    // The write is tried both through the link and on the node directly; each must fail, and the
    // error must name the node's path.
    for (const auto& target : { link, node })
    {
        juce::String error;
        EXPECT_FALSE (Tamber::WriteFileSafely (target, juce::String ("x"), &error));
        EXPECT_TRUE (error.contains (node.getFullPathName())) << error;
    }

    ASSERT_EQ (::lstat (path.c_str(), &after), 0);
    // Unchanged mode, inode and device numbers show the node was neither replaced nor altered.
    EXPECT_EQ (after.st_mode, before.st_mode);
    EXPECT_EQ (after.st_ino, before.st_ino);
    EXPECT_EQ (after.st_rdev, before.st_rdev);
    EXPECT_TRUE (link.isSymbolicLink());
    // Only the node and the link remain.
    EXPECT_EQ (entriesIn (juce::File (home)), 2) << "a temporary file was left";
}

// Each instance takes its name from nameOf, for example
// Nodes/SafeFileWriterNodeTest.LeavesANodeThatIsNoRegularFileBehindALink/Socket.
INSTANTIATE_TEST_SUITE_P (Nodes, SafeFileWriterNodeTest,
                          ::testing::Values (Node::namedPipe, Node::socket, Node::characterDevice),
                          [] (const ::testing::TestParamInfo<Node>& info) { return nameOf (info.param); });
} // namespace safe_file_writer_test

TEST (SafeFileWriter, KnowsItsOwnAndTheFrameworksTemporaryFiles)
{
    struct Case { const char* name; const char* target; bool temporary; };
    // Temporary names are either the writer's own dotted names ending in tamber-tmp plus hex
    // groups, where a .bak one also counts for the base target, or names with _temp plus hex
    // digits and the target's extension, with or without a leading dot. Names with no digits after
    // _temp, with letters that are not hex digits, with another extension or with another stem do
    // not count.
    const Case cases[] = {
        { ".Tamber.programs.tamber-tmp-1f-2-3a", "Tamber.programs", true },
        { ".Tamber.programs.bak.tamber-tmp-1f-2-3a", "Tamber.programs.bak", true },
        { ".Tamber.programs.bak.tamber-tmp-1f-2-3a", "Tamber.programs", true },
        { "Tamber_temp1a2b.programs", "Tamber.programs", true },
        { ".Tamber_temp1a2b.programs", "Tamber.programs", true },
        { "Tamber_temp12.globals", "Tamber.globals", true },
        { "Tamber.programs", "Tamber.programs", false },
        { "Tamber_templates.programs", "Tamber.programs", false },
        { "Tamber_temp.programs", "Tamber.programs", false },
        { "Tamber_temp12.globals", "Tamber.programs", false },
        { ".Other.tamber-tmp-1", "Tamber.programs", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Tamber::IsTemporaryFileName (c.name, c.target), c.temporary) << c.name << " for " << c.target;
}
