// A data folder that cannot be made or written, or no HOME to find it by: the instrument plays the
// factory programs from memory, every program operation that would write reports its failure, the
// options work for the run, and nothing is written anywhere.
#include "ProcessorFixture.h"

#include "EmbeddedResources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace unusable_data_folder_test
{
    namespace fs = std::filesystem;

    // Every path below `root` with the content of each file, to show that nothing was written.
    std::map<std::string, std::string> treeOf (const fs::path& root)
    {
        std::map<std::string, std::string> tree;
        for (const auto& entry : fs::recursive_directory_iterator (root))
        {
            std::string content = "(folder)";
            if (entry.is_regular_file())
            {
                std::ifstream in (entry.path(), std::ios::binary);
                std::ostringstream bytes;
                bytes << in.rdbuf();
                content = bytes.str();
            }
            tree[entry.path().string()] = content;
        }
        return tree;
    }

    std::unique_ptr<juce::XmlElement> factoryBank()
    {
        int size = 0;
        const char* factory = Tamber::FindEmbeddedFile ("VLNX_FactoryBank.xml", size);
        return factory != nullptr ? juce::parseXML (juce::String::fromUTF8 (factory, size)) : nullptr;
    }

    // What the instrument does without a data folder it can use, checked on a running instance.
    void expectFactoryProgramsInMemoryAndNoWrite (TamberAudioProcessor& processor)
    {
        const auto factory = factoryBank();
        ASSERT_NE (factory, nullptr);
        ASSERT_EQ (processor.getNumPrograms(), factory->getNumChildElements());
        for (int i = 0; i < processor.getNumPrograms(); ++i)
            EXPECT_EQ (processor.getProgramName (i), factory->getChildElement (i)->getStringAttribute ("Name")) << i;
        EXPECT_EQ (processor.getCurrentProgram(), 0);

        // A program is recalled from memory too.
        processor.setCurrentProgram (3);
        EXPECT_EQ (processor.getCurrentProgram(), 3);
        for (auto* stored : factory->getChildElement (3)->getChildIterator())
        {
            const int index = Tamber::FindParameterIndex (stored->getStringAttribute ("ID"));
            ASSERT_GE (index, 0);
            auto* p = processor.parameter (index);
            EXPECT_NEAR (p->getValue(), p->convertTo0to1 (p->convertFrom0to1 ((float) stored->getDoubleAttribute ("Value"))), 1e-6)
                << Tamber::Parameters[index].ID;
        }

        // Every operation that would write says it did not, and the list stays.
        auto& manager = *processor.programManager;
        EXPECT_TRUE (manager.IsBankUnreadable());
        EXPECT_EQ (manager.SaveProgram ("Mine"), -1);
        EXPECT_EQ (manager.DeleteProgramAtIndex (0), ZelProgramManager::DeleteResult::failed);
        processor.changeProgramName (0, "Renamed");
        manager.ReloadFactoryBank();
        EXPECT_EQ (processor.getNumPrograms(), factory->getNumChildElements());
        EXPECT_EQ (processor.getProgramName (0), factory->getChildElement (0)->getStringAttribute ("Name"));

        // The options work for this run; they cannot be kept.
        processor.SetGlobalOption ("MidiChannel", "5");
        EXPECT_EQ (processor.midiChannel.load(), 5);
        EXPECT_EQ (processor.GetGlobalOption ("MidiChannel", "17"), "5");
        EXPECT_FALSE (processor.globalOptions->saveIfNeeded());
        EXPECT_FALSE (processor.CheckDataFile());
    }

    class UnusableDataFolderTest : public TempHomeTest
    {
    protected:
        void SetUp() override
        {
            TempHomeTest::SetUp();
            previousFolder = fs::current_path();

            // A file written relative to wherever the process runs would land here.
            workingFolder = fs::path (home) / "working";
            fs::create_directory (workingFolder);
            fs::current_path (workingFolder);
        }

        void TearDown() override
        {
            fs::current_path (previousFolder);
            TempHomeTest::TearDown();
        }

        // Runs an instance with HOME as `homeValue` (unset when nullptr) and checks that the
        // folder tree under the test's own home is as it was.
        void runWithHome (const char* homeValue, bool expectNoDataFolder)
        {
            const auto before = treeOf (home);
            if (homeValue != nullptr)
                setenv ("HOME", homeValue, 1);
            else
                unsetenv ("HOME");

            {
                TamberAudioProcessor processor;
                if (expectNoDataFolder)
                {
                    EXPECT_EQ (processor.dataFolder, juce::String());
                    EXPECT_EQ (processor.dataFilePath, juce::String());
                }
                expectFactoryProgramsInMemoryAndNoWrite (processor);
            }

            setenv ("HOME", home.c_str(), 1);
            EXPECT_EQ (treeOf (home), before) << "something was written";
        }

        fs::path previousFolder, workingFolder;
    };

    TEST_F (UnusableDataFolderTest, TheFactoryProgramsPlayFromMemoryAndNothingIsWritten)
    {
        // The data folder's place is taken by a regular file.
        const fs::path folder = fs::path (dataFolder()).parent_path();
        fs::create_directories (folder.parent_path());
        std::ofstream (folder) << "not a folder";
        {
            SCOPED_TRACE ("the data folder is a regular file");
            runWithHome (home.c_str(), false);
        }

        // HOME itself cannot be made: it lies below a regular file.
        {
            SCOPED_TRACE ("HOME below a regular file");
            std::ofstream (home + "/plain") << "a file";
            runWithHome ((home + "/plain/home").c_str(), false);
        }

        // No HOME: the account's home from the user database is not the user's choice, and a
        // relative or empty one would put the files wherever the process runs.
        for (const char* value : { (const char*) nullptr, "", "relative/home" })
        {
            SCOPED_TRACE (value == nullptr ? "HOME unset" : (std::string ("HOME \"") + value + "\""));
            runWithHome (value, true);
        }
    }

    TEST_F (UnusableDataFolderTest, AHomeThisUserCannotWriteLeavesTheFactoryProgramsInMemory)
    {
        if (geteuid() == 0)
            GTEST_SKIP() << "root writes into a read-only folder; the test needs an ordinary user (the case of a HOME "
                            "below a regular file covers root)";

        const auto readOnly = home + "/read-only";
        fs::create_directory (readOnly);
        fs::permissions (readOnly, fs::perms::owner_read | fs::perms::owner_exec);
        runWithHome (readOnly.c_str(), false);
        fs::permissions (readOnly, fs::perms::owner_all);
    }
}
