// The program manager against real files under a throw-away HOME, with the instrument's real
// parameters (TestParameterHost) and the embedded factory bank.

#include "EmbeddedResources.h"
#include "TestParameterHost.h"
#include "ZelProgramManager.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <sys/stat.h>

namespace
{
    namespace Index = Tamber::ParamIndex;

    // Fetches the factory bank embedded in the binary. FindEmbeddedFile fills `size`, and the
    // bytes are copied into a block so tests can compare the bank file against them byte for byte
    // after a factory reload.
    juce::MemoryBlock factoryBank()
    {
        int size = 0;
        const char* data = Tamber::FindEmbeddedFile ("VLNX_FactoryBank.xml", size);
        return { data, (size_t) size };
    }

    // Collects the attribute names in document order, so a comparison checks both which attributes
    // the writer emits and the order it emits them in.
    juce::StringArray attributeNames (const juce::XmlElement& e)
    {
        juce::StringArray names;
        for (int i = 0; i < e.getNumAttributes(); ++i)
            names.add (e.getAttributeName (i));
        return names;
    }

    // Looks only at direct children, and the tag comparison is exact. A lower-case "program"
    // element is therefore not counted.
    juce::Array<juce::XmlElement*> childrenTagged (const juce::XmlElement& e, const juce::String& tag)
    {
        juce::Array<juce::XmlElement*> result;
        for (auto* child : e.getChildIterator())
            if (child->getTagName() == tag)
                result.add (child);
        return result;
    }

    // A bank in the file layout with one Program element per entry of `programs`; `programs`
    // holds the Program elements' text.
    juce::String bankText (const juce::String& programs, const juce::String& rootTag = "Tamber")
    {
        // `programs` is pasted in verbatim. An empty string gives a well-formed bank with no
        // programs, and passing another `rootTag` ("Other", "TAMBER") builds a document whose root
        // differs from the one the manager writes.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<" + rootTag + ">\n" + programs + "</" + rootTag + ">\n";
    }

    juce::String parameterText (const juce::String& id, const juce::String& value)
    {
        // The Name is always "x" and the value text is passed through untouched, so tests can key
        // parameters by ID alone and write malformed numbers such as "nan" or "1e999".
        return "  <Parameter ID=\"" + id + "\" Name=\"x\" Value=\"" + value + "\"/>\n";
    }
}

// Every test gets an empty data folder under the temporary HOME, a fresh parameter host and a
// manager aimed at that folder. No bank file exists until a test writes one or the manager does.
class ProgramManagerTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // The manager writes into this folder, so it must exist before the manager is made.
        folder = juce::File (juce::String (dataFolder()));
        ASSERT_TRUE (folder.createDirectory().wasOk());
        host = std::make_unique<TestParameterHost>();
        // Made after the host because the manager is handed the host's parameter list.
        manager = makeManager (folder);
    }

    void TearDown() override
    {
        // Teardown runs in the reverse of construction order, so the manager never outlives the
        // host whose parameters it was given.
        manager.reset();
        host.reset();
        TempHomeTest::TearDown();
    }

    std::unique_ptr<ZelProgramManager> makeManager (const juce::File& dataFolderToUse)
    {
        const auto path = dataFolderToUse.getFullPathName() + "/";
        // The folder path gets a trailing slash so that appending "Tamber.programs" yields the
        // bank file inside it. bankFile() below must name the same file.
        return std::make_unique<ZelProgramManager> (path, "Tamber", host->getParameters(), path + "Tamber.programs", -1);
    }

    juce::File bankFile() const { return folder.getChildFile ("Tamber.programs"); }
    // The backup sits beside the bank under the same name plus ".bak". It only appears once a
    // write has found an existing file to copy.
    juce::File backupFile() const { return folder.getChildFile ("Tamber.programs.bak"); }

    // A failing ASSERT inside a helper returns only from the helper, so the calling test carries
    // on after a failed write.
    void writeBank (const juce::String& text) { ASSERT_TRUE (bankFile().replaceWithText (text)); }

    // Returns null when the file is missing or is not XML. Callers that dereference the result
    // rely on the bank being valid at that point.
    std::unique_ptr<juce::XmlElement> readBank() const { return juce::XmlDocument::parse (bankFile()); }

    juce::MemoryBlock bytesOf (const juce::File& f) const
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        return block;
    }

    void startWithFactoryBank()
    {
        // Starts from the factory bank without recalling anything. The ASSERT stops tests that
        // index into the eight factory programs from reading past the list.
        manager->ReloadFactoryBank();
        ASSERT_EQ (manager->Programs.size(), 8);
    }

    juce::StringArray programNames() const
    {
        juce::StringArray names;
        for (const auto& p : manager->Programs)
            names.add (p.Name);
        return names;
    }

    juce::Array<juce::File> keptUnreadableCopies() const
    {
        // Searches only this folder, not subfolders, for files named with the manager's prefix for
        // copies of unreadable banks.
        return folder.findChildFiles (juce::File::findFiles, false, manager->UnreadableCopyPrefix() + "*");
    }

    juce::File folder;
    std::unique_ptr<TestParameterHost> host;
    std::unique_ptr<ZelProgramManager> manager;
};

// ---------------------------------------------------------------------------------------------
// Start-up and the factory bank

TEST_F (ProgramManagerTest, FirstStartSavesTheDefaultProgramThenTheFactoryBankReplacesIt)
{
    // With no bank file yet, loading fails. The manager then writes a one-program fallback bank,
    // which is what is inspected next.
    EXPECT_FALSE (manager->LoadProgramBankFromFile());

    // The fallback bank: one program "DEFAULT PROGRAM", ID 0, holding the table defaults.
    auto defaultBank = readBank();
    ASSERT_NE (defaultBank, nullptr);
    auto programs = childrenTagged (*defaultBank, "Program");
    ASSERT_EQ (programs.size(), 1);
    EXPECT_EQ (programs[0]->getStringAttribute ("Name"), "DEFAULT PROGRAM");
    EXPECT_EQ (programs[0]->getStringAttribute ("ID"), "0");
    EXPECT_EQ (programs[0]->getNumChildElements(), Tamber::NumParameters);
    // Children follow parameter order, so child 0 is the first table parameter, whose default is
    // written as "1.0".
    EXPECT_EQ (programs[0]->getChildElement (0)->getStringAttribute ("Value"), "1.0");
    // The float default is written at double precision, so the text shows the float's exact binary
    // value rather than a rounded decimal.
    EXPECT_EQ (programs[0]->getChildElement (Index::DelayTime)->getStringAttribute ("Value"),
               "0.6000000238418579");
    EXPECT_FALSE (backupFile().exists());  // nothing to back up yet
    const auto defaultBytes = bytesOf (bankFile());

    // Start-up recalls program 0 itself after the reload, because ReloadFactoryBank does not
    // recall (see the next test).
    manager->ReloadFactoryBank();
    manager->RecallProgramAtIndex (0);

    EXPECT_EQ (bytesOf (bankFile()), factoryBank());
    // The reload first copied the fallback bank to the backup, then replaced the bank with the
    // resource bytes.
    EXPECT_EQ (bytesOf (backupFile()), defaultBytes);
    EXPECT_EQ (programNames(), juce::StringArray ({ "Welcome to Tamber", "Deeper drums", "Drum Box A", "Drum Box B",
                                                    "Early Analog", "Analog9", "Almost acoustic", "Turbo Boost" }));
    EXPECT_EQ (manager->CurrentProgramIndex, 0);
    EXPECT_EQ (host->lastNotified (Index::Volume), 0.87500006f);
    EXPECT_EQ (host->lastNotified (Index::DelayLevel), 0.0f);
    // Counts every notification since the host was made. Matching one per parameter shows that
    // only the single recall notified anything, not the fallback save or the reload.
    EXPECT_EQ (host->notifications.size(), (size_t) Tamber::NumParameters);
    EXPECT_TRUE (keptUnreadableCopies().isEmpty());
}

TEST_F (ProgramManagerTest, FactoryReloadOverAnyBankGivesTheResourceBytesAndBacksUpTheOldFile)
{
    writeBank (bankText ("<Program ID=\"3\" Name=\"Mine\"/>\n"));
    const auto oldBytes = bytesOf (bankFile());
    ASSERT_TRUE (manager->LoadProgramBankFromFile());
    // Set by hand so the check below can show the reload leaves the current index alone.
    manager->CurrentProgramIndex = 0;

    manager->ReloadFactoryBank();

    EXPECT_EQ (bytesOf (bankFile()), factoryBank());
    EXPECT_EQ (bytesOf (backupFile()), oldBytes);
    EXPECT_EQ (manager->Programs.size(), 8);
    EXPECT_EQ (manager->CurrentProgramIndex, 0);  // the caller recalls
    EXPECT_TRUE (host->notifications.empty());
    // Written through a hidden temporary file that replaced the target: nothing is left over
    // but the lock file that serialises writes between instances and the gate its waiters
    // queue at.
    EXPECT_TRUE (bankFile().getSiblingFile ("Tamber.programs.lock").existsAsFile());
    EXPECT_TRUE (bankFile().getSiblingFile ("Tamber.programs.gate").existsAsFile());
    // Four entries: bank, backup, lock and gate. Getting the same count with and without hidden
    // files shows no hidden temporary file is left behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 4);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 4);
}

TEST_F (ProgramManagerTest, FactoryProgramsSwitchTheLimiterAsListed)
{
    startWithFactoryBank();

    for (int index = 0; index < 8; ++index)
    {
        manager->RecallProgramAtIndex (index);
        // By the factory bank's contents, the limiter is on only for the last two programs
        // (indices 6 and 7).
        EXPECT_EQ (host->value (Index::LimiterOnOff), index >= 6 ? 1.0f : 0.0f) << "program " << index;
    }
}

// ---------------------------------------------------------------------------------------------
// Save

TEST_F (ProgramManagerTest, NewNameIsAppendedWithTheNextIdAndItsIndexReturned)
{
    startWithFactoryBank();
    host->setQuietly (Index::Volume, 0.25f);
    const auto factoryBytes = bytesOf (bankFile());

    // The name is new, so the program is appended. Its index, 8, is the old list size, and its ID
    // follows the largest-ID rule tested further down.
    EXPECT_EQ (manager->SaveProgram ("My Kit"), 8);

    // Every save copies the bank as it was to the backup before writing.
    EXPECT_EQ (bytesOf (backupFile()), factoryBytes);
    ASSERT_EQ (manager->Programs.size(), 9);
    EXPECT_EQ (manager->Programs[8].ID, 8);
    EXPECT_EQ (manager->Programs[8].Name, "My Kit");
    EXPECT_EQ (manager->Programs[8].ParamList[Index::Volume].Value, 0.25f);

    auto bank = readBank();
    auto* last = bank->getChildElement (bank->getNumChildElements() - 1);
    // A new program gets exactly these attributes in this order, with Description empty, Favorite
    // "0" and ProgramChange "-1".
    EXPECT_EQ (attributeNames (*last), juce::StringArray ({ "ID", "Name", "Description", "Favorite", "ProgramChange" }));
    EXPECT_EQ (last->getStringAttribute ("ID"), "8");
    EXPECT_EQ (last->getStringAttribute ("Description"), "");
    EXPECT_EQ (last->getStringAttribute ("Favorite"), "0");
    EXPECT_EQ (last->getStringAttribute ("ProgramChange"), "-1");
    ASSERT_EQ (last->getNumChildElements(), Tamber::NumParameters);

    for (int i = 0; i < Tamber::NumParameters; ++i)
    {
        auto* p = last->getChildElement (i);
        EXPECT_EQ (p->getTagName(), "Parameter");
        EXPECT_EQ (attributeNames (*p), juce::StringArray ({ "ID", "Name", "Value" }));
        EXPECT_EQ (p->getStringAttribute ("ID"), Tamber::Parameters[i].ID);
        EXPECT_EQ (p->getStringAttribute ("Name"), Tamber::Parameters[i].Name);
    }
}

TEST_F (ProgramManagerTest, SavingOverAnExistingNameReplacesValuesInPlaceAndReturnsThatProgramsIndex)
{
    startWithFactoryBank();
    // The current program is made a different one, showing that a save matches by name and not by
    // the current index.
    manager->RecallProgramAtIndex (2);  // the current program is another one
    host->setQuietly (Index::Volume, 0.25f);
    host->setQuietly (Index::LimiterOnOff, 0.0f);
    const auto before = readBank();

    EXPECT_EQ (manager->SaveProgram ("Turbo Boost"), 7);

    auto bank = readBank();
    ASSERT_EQ (bank->getNumChildElements(), 8);
    auto* turbo = bank->getChildElement (7);
    // Overwriting by name keeps the element's attribute set and values; only its parameter values
    // change.
    EXPECT_EQ (attributeNames (*turbo), attributeNames (*before->getChildElement (7)));
    for (auto* attribute : { "ID", "Name", "Description", "Favorite", "ProgramChange" })
        EXPECT_EQ (turbo->getStringAttribute (attribute), before->getChildElement (7)->getStringAttribute (attribute));
    ASSERT_EQ (turbo->getNumChildElements(), Tamber::NumParameters);
    EXPECT_EQ (turbo->getChildElement (Index::Volume)->getStringAttribute ("Value"), "0.25");
    EXPECT_EQ (turbo->getChildElement (Index::LimiterOnOff)->getStringAttribute ("Value"), "0.0");
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE (bank->getChildElement (i)->isEquivalentTo (before->getChildElement (i), false)) << i;

    // Selecting the returned index recalls what was just saved.
    host->setQuietly (Index::Volume, 0.9f);
    manager->RecallProgramAtIndex (7);
    // The recall reads back the 0.25 written by the save, overriding the 0.9 set just before.
    EXPECT_EQ (host->value (Index::Volume), 0.25f);
}

TEST_F (ProgramManagerTest, SavingCompletesAHandWrittenProgramAndKeepsWhatItDoesNotKnow)
{
    // A program with one parameter the table does not know and one it does (sld_Pan_1, the
    // ModulePan parameter), plus attributes that must survive the save.
    writeBank (bankText ("<Program ID=\"5\" Name=\"Hand\" Description=\"by hand\" Favorite=\"1\" ProgramChange=\"9\">\n"
                         "  <Parameter ID=\"sld_Unknown\" Name=\"Unknown\" Value=\"0.3\"/>\n"
                         "  <Parameter ID=\"sld_Pan_1\" Name=\"Pan 1\" Value=\"0.1\"/>\n"
                         "</Program>\n"));
    ASSERT_TRUE (manager->LoadProgramBankFromFile());
    host->setQuietly (Index::ModulePan, 0.25f);

    // Matched by name to the only program, so the index is 0 and the element is updated rather
    // than replaced.
    EXPECT_EQ (manager->SaveProgram ("Hand"), 0);

    const auto bank = readBank();
    auto* program = bank->getChildElement (0);
    EXPECT_EQ (program->getStringAttribute ("Description"), "by hand");
    EXPECT_EQ (program->getStringAttribute ("ProgramChange"), "9");
    // The two existing children stay in place. Every table parameter not yet present is appended,
    // which is all of them except Pan 1.
    ASSERT_EQ (program->getNumChildElements(), 2 + Tamber::NumParameters - 1);
    // The unknown parameter keeps its stored value, while the known one takes the host's current
    // 0.25.
    EXPECT_EQ (program->getChildElement (0)->getStringAttribute ("Value"), "0.3");
    EXPECT_EQ (program->getChildElement (1)->getStringAttribute ("Value"), "0.25");
    // The missing ones are appended in parameter order, Pan 1 skipped.
    EXPECT_EQ (program->getChildElement (2)->getStringAttribute ("ID"), "sld_Volume");
    // Worked example: appended child j holds parameter j for j below ModulePan and parameter j+1
    // from there on. Child 2+ModulePan therefore holds sld_Pan_2.
    EXPECT_EQ (program->getChildElement (2 + Index::ModulePan)->getStringAttribute ("ID"), "sld_Pan_2");
}

TEST_F (ProgramManagerTest, NameDifferingOnlyInCaseIsANewProgram)
{
    startWithFactoryBank();

    // Name matching is case-sensitive, so this appends a ninth program instead of overwriting
    // "Turbo Boost".
    EXPECT_EQ (manager->SaveProgram ("turbo boost"), 8);
    EXPECT_EQ (manager->Programs.size(), 9);
    EXPECT_EQ (manager->Programs[7].Name, "Turbo Boost");
    EXPECT_EQ (manager->Programs[8].Name, "turbo boost");
}

TEST_F (ProgramManagerTest, NewIdIsOneAboveTheLargestCountingMinusOneAsTheFloor)
{
    // Each case gives a bank, the ID the new program must get and the index it must land at. That
    // index equals the number of existing programs, because the program is appended.
    struct Case { const char* programs; const char* expectedId; int expectedIndex; };
    // The largest ID is taken with -1 as the floor, plus one. An empty bank gives -1+1=0; IDs -5
    // and -3 still give 0; IDs 4 and -2 give 5.
    const Case cases[] = {
        { "", "0", 0 },
        { "<Program ID=\"-5\" Name=\"a\"/><Program ID=\"-3\" Name=\"b\"/>", "0", 2 },
        { "<Program ID=\"4\" Name=\"a\"/><Program ID=\"-2\" Name=\"b\"/>", "5", 2 },
    };

    for (const auto& c : cases)
    {
        writeBank (bankText (c.programs));
        ASSERT_TRUE (manager->LoadProgramBankFromFile());

        EXPECT_EQ (manager->SaveProgram ("New"), c.expectedIndex) << c.programs;
        auto bank = readBank();
        auto* added = bank->getChildElement (bank->getNumChildElements() - 1);
        EXPECT_EQ (added->getStringAttribute ("ID"), c.expectedId) << c.programs;
    }
}

TEST_F (ProgramManagerTest, SaveIntoAFileThatIsNoBankWritesNothing)
{
    // A root other than the bank's makes the file no bank, even though it holds a Program element.
    writeBank ("<Other><Program ID=\"0\" Name=\"x\"/></Other>\n");
    const auto bytes = bytesOf (bankFile());

    EXPECT_EQ (manager->SaveProgram ("x"), -1);
    EXPECT_EQ (bytesOf (bankFile()), bytes);
    // The backup was taken before the manager saw that the root was wrong, so it matches the
    // untouched file.
    EXPECT_EQ (bytesOf (backupFile()), bytes);  // the copy comes first, as for every save
}

TEST_F (ProgramManagerTest, SaveThatCannotWriteReturnsMinusOneAndKeepsTheList)
{
    startWithFactoryBank();
    // Points the writer at a directory that does not exist, so the write fails.
    manager->BankFilePath = folder.getFullPathName() + "/missing/Tamber.programs";

    EXPECT_EQ (manager->SaveProgram ("New"), -1);
    // A failed write leaves the in-memory list as it was, without the new program.
    EXPECT_EQ (manager->Programs.size(), 8);
}

TEST_F (ProgramManagerTest, RegisteredTextParametersStoreTheirTextAndGetItBack)
{
    juce::String textNow = "Rock Kit";
    juce::StringArray received;
    // Registers sld_Pan_1 as a text parameter, given as the ID, a getter for the text to store and
    // a setter that receives the stored text on recall. Both lambdas capture locals of this test.
    manager->NameListParameters.add ({ "sld_Pan_1", [&] { return textNow; },
                                       [&] (const juce::String& t) { received.add (t); } });
    host->setQuietly (Index::ModulePan, 0.25f);

    EXPECT_EQ (manager->SaveProgram ("Text"), 0);
    const auto bank = readBank();
    auto* pan = bank->getChildElement (0)->getChildElement (Index::ModulePan);
    EXPECT_EQ (attributeNames (*pan), juce::StringArray ({ "ID", "Name", "Value", "ValueString" }));
    // Such a parameter is stored with Value "-1" and its text in an extra ValueString attribute,
    // whatever the host holds.
    EXPECT_EQ (pan->getStringAttribute ("Value"), "-1");
    EXPECT_EQ (pan->getStringAttribute ("ValueString"), "Rock Kit");

    host->setQuietly (Index::ModulePan, 0.5f);
    manager->RecallProgramAtIndex (0);
    EXPECT_EQ (received, juce::StringArray ({ "Rock Kit" }));
    // On recall the setter receives the text, and the host keeps 0.5 because the stored -1 is not
    // applied.
    EXPECT_EQ (host->value (Index::ModulePan), 0.5f);  // the -1 is not applied
}

// ---------------------------------------------------------------------------------------------
// Load

TEST_F (ProgramManagerTest, LoadReadsAttributesByTheFileRulesAndSortsStablyById)
{
    // Exercises the load rules. "+7" and "07" both read as 7, " yes" counts as a favourite, "
    // 12abc" gives 12, and the lower-case "program" element is ignored.
    writeBank (bankText ("<Program ID=\"+7\" Name=\"plus\" Favorite=\" yes\" ProgramChange=\" 12abc\"/>\n"
                         "<program ID=\"1\" Name=\"lower-case tag\"/>\n"
                         "<Program Name=\"no id\"/>\n"
                         "<Program ID=\"07\" Name=\"leading zero\" Favorite=\"no\" Description=\"d\"/>\n"
                         "<Program ID=\"-2\" Name=\"negative\">\n"
                         "  <Parameter ID=\"sld_Volume\" Name=\"Volume\" Value=\"0.5\" ValueString=\"half\"/>\n"
                         "  <parameter ID=\"sld_Pan_1\" Name=\"Pan 1\" Value=\"0.5\"/>\n"
                         "  <Parameter/>\n"
                         "</Program>\n"
                         "<Program ID=\"abc\" Name=\"no number\"/>\n",
                         "TAMBER"));
    // Any value will do. The check at the end shows the load leaves this field untouched.
    manager->CurrentProgramIndex = 42;

    ASSERT_TRUE (manager->LoadProgramBankFromFile());

    // Sorted by ID. The missing and non-numeric IDs land between -2 and 7, and the two sevens keep
    // their file order ("plus" before "leading zero"), which shows the sort is stable.
    EXPECT_EQ (programNames(), juce::StringArray ({ "negative", "no id", "no number", "plus", "leading zero" }));
    const auto& plus = manager->Programs[3];
    EXPECT_EQ (plus.ID, 7);
    EXPECT_TRUE (plus.Favorite);
    EXPECT_EQ (plus.ProgramChange, 12);
    EXPECT_EQ (manager->Programs[1].ProgramChange, 0);  // absent
    EXPECT_FALSE (manager->Programs[4].Favorite);
    EXPECT_EQ (manager->Programs[4].Description, "d");

    const auto& negative = manager->Programs[0];
    EXPECT_EQ (negative.ID, -2);
    // Of the three children, the lower-case "parameter" is dropped. The empty Parameter is kept
    // with an empty ID and value 0.
    ASSERT_EQ (negative.ParamList.size(), 2);
    EXPECT_EQ (negative.ParamList[0].ValueString, "half");
    EXPECT_EQ (negative.ParamList[1].ID, "");
    EXPECT_EQ (negative.ParamList[1].Value, 0.0f);

    EXPECT_EQ (manager->CurrentProgramIndex, 42);  // the load never touches it
    EXPECT_EQ (manager->GetProgramList().size(), 5);
}

TEST_F (ProgramManagerTest, BankWithoutProgramsLoadsAsAnEmptyList)
{
    writeBank (bankText (""));
    EXPECT_TRUE (manager->LoadProgramBankFromFile());
    EXPECT_TRUE (manager->Programs.isEmpty());
}

TEST_F (ProgramManagerTest, UnreadableBankSurvivesStartUpUnderItsOwnName)
{
    const char* unreadable[] = { "<Tamber><Program ID=\"0\" Name=\"cut off", "<Drums><Program ID=\"0\"/></Drums>" };

    for (const auto* text : unreadable)
    {
        // Clears the folder so each case starts with no backup and no kept copies from the
        // previous case.
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
            f.deleteFile();
        writeBank (text);
        const auto damaged = bytesOf (bankFile());

        // The processor's start-up.
        EXPECT_FALSE (manager->LoadProgramBankFromFile());
        manager->ReloadFactoryBank();

        EXPECT_EQ (bytesOf (bankFile()), factoryBank()) << text;
        const auto kept = keptUnreadableCopies();
        ASSERT_EQ (kept.size(), 1) << text;
        EXPECT_EQ (bytesOf (kept[0]), damaged) << text;
        EXPECT_TRUE (kept[0].getFileName().startsWith ("Tamber.programs.unreadable-"));

        // Loading the same damaged file again keeps no second copy.
        writeBank (text);
        // The same damaged bytes are not copied a second time, so the count stays at one.
        EXPECT_FALSE (manager->LoadProgramBankFromFile());
        EXPECT_EQ (keptUnreadableCopies().size(), 1) << text;
    }
}

TEST_F (ProgramManagerTest, UnreadableBankKeepsTheBackupAsBefore)
{
    writeBank ("not xml at all");
    const auto damaged = bytesOf (bankFile());

    EXPECT_FALSE (manager->LoadProgramBankFromFile());
    // The fallback save backs up the damaged file like any other save, in addition to the kept
    // copy.
    EXPECT_EQ (bytesOf (backupFile()), damaged);  // the fallback save's copy
    ASSERT_EQ (manager->Programs.size(), 1);
    EXPECT_EQ (manager->Programs[0].Name, "DEFAULT PROGRAM");

    const auto defaultBank = bytesOf (bankFile());
    manager->ReloadFactoryBank();
    // The factory reload then backs up what it replaces, which is now the fallback bank.
    EXPECT_EQ (bytesOf (backupFile()), defaultBank);  // then the factory reload's
}

// ---------------------------------------------------------------------------------------------
// Recall

TEST_F (ProgramManagerTest, IndexOutsideTheListRecallsIdZeroAndBecomesCurrent)
{
    startWithFactoryBank();

    for (int index : { -1, 8, 100 })
    {
        // Programs 3 and 0 differ in ModuleVolume, so recalling 3 first shows whether the next
        // recall changed anything.
        manager->RecallProgramAtIndex (3);
        ASSERT_EQ (host->lastNotified (Index::ModuleVolume), 0.47500002f);

        manager->RecallProgramAtIndex (index);

        // An index outside the list recalls the program with ID 0, yet the index is stored exactly
        // as given, including -1 and 100.
        EXPECT_EQ (manager->CurrentProgramIndex, index);
        EXPECT_EQ (host->lastNotified (Index::Volume), 0.87500006f) << index;
        EXPECT_EQ (host->lastNotified (Index::ModuleVolume), 0.79f) << index;
    }
}

TEST_F (ProgramManagerTest, RecallThatFindsNoProgramChangesNothing)
{
    const auto program = [] (const char* id)
    {
        return "<Program ID=\"" + juce::String (id) + "\" Name=\"a\">" + parameterText ("sld_Volume", "0.25") + "</Program>";
    };

    struct Case { const char* label; juce::String fileAtLoad; juce::String fileAtRecall; int index; };
    // In each case the list loads fine, then the file at recall time prevents a match. The "07"
    // case shows the recall re-reads the file and compares the ID as text, because the loaded ID 7
    // does not match "07".
    const Case cases[] = {
        { "no ID 0 for an index outside", bankText (program ("1")), bankText (program ("1")), 5 },
        { "ID written otherwise", bankText (program ("07")), bankText (program ("07")), 0 },
        { "file no longer a bank", bankText (program ("0")), bankText (program ("0"), "Other"), 0 },
        { "file gone", bankText (program ("0")), {}, 0 },
    };

    for (const auto& c : cases)
    {
        writeBank (c.fileAtLoad);
        ASSERT_TRUE (manager->LoadProgramBankFromFile()) << c.label;
        // Deleted first so the "file gone" case has no file. The other cases write their
        // recall-time text back.
        bankFile().deleteFile();
        if (c.fileAtRecall.isNotEmpty())
            writeBank (c.fileAtRecall);
        host->notifications.clear();
        // Set to -1 so the check below can show a failed recall does not store the index.
        manager->CurrentProgramIndex = -1;

        manager->RecallProgramAtIndex (c.index);

        EXPECT_TRUE (host->notifications.empty()) << c.label;
        EXPECT_EQ (manager->CurrentProgramIndex, -1) << c.label;
    }
}

TEST_F (ProgramManagerTest, StoredValuesRoundTripExactly)
{
    // Texts the framework writes for floats, read back to the very same float.
    writeBank (bankText ("<Program ID=\"0\" Name=\"a\">"
                         + parameterText ("sld_Volume", "0.7900000214576721")
                         + parameterText ("sld_Volume_1", "0.8750000596046448")
                         + parameterText ("sld_Volume_2", "0.495000034570694")
                         + parameterText ("sld_Volume_3", "0.005000000353902578")
                         + parameterText ("sld_Volume_4", "1.0")
                         + parameterText ("sld_Volume_5", "0.0")
                         + "</Program>"));
    ASSERT_TRUE (manager->LoadProgramBankFromFile());
    manager->RecallProgramAtIndex (0);

    EXPECT_EQ (host->lastNotified (0), 0.79f);
    EXPECT_EQ (host->lastNotified (1), 0.87500006f);
    EXPECT_EQ (host->lastNotified (2), 0.49500003f);
    EXPECT_EQ (host->lastNotified (3), 0.0050000004f);
    EXPECT_EQ (host->lastNotified (4), 1.0f);
    EXPECT_EQ (host->lastNotified (5), 0.0f);
    EXPECT_EQ (manager->Programs[0].ParamList[0].Value, 0.79f);

    // Every value a parameter can hold survives a save and a recall bit for bit.
    std::vector<float> saved;
    for (int i = 0; i < Tamber::NumParameters; ++i)
    {
        // fmod keeps each value in [0, 1), and the 0.0137 step gives every parameter a distinct
        // value with a long mantissa.
        host->setQuietly (i, std::fmod ((float) i * 0.0137f + 0.0005f, 1.0f));
        saved.push_back (host->value (i));
    }
    const int index = manager->SaveProgram ("All");
    host->notifications.clear();
    manager->RecallProgramAtIndex (index);

    for (int i = 0; i < Tamber::NumParameters; ++i)
    {
        // Exact equality, both in the program list and in the host, shows no precision is lost by
        // a save and a recall.
        EXPECT_EQ (manager->Programs[index].ParamList[i].Value, saved[(size_t) i]) << i;
        EXPECT_EQ (host->lastNotified (i), saved[(size_t) i]) << i;
    }
}

TEST_F (ProgramManagerTest, ValuesThatCannotBeAppliedAreSkipped)
{
    // The values are negative, NaN, infinite, overflowing, missing, duplicated, unknown, and a
    // wrong-case ID (sld_volume_6). Only some of them may reach the host.
    writeBank (bankText ("<Program ID=\"0\" Name=\"a\">"
                         + parameterText ("sld_Volume", "-0.5")
                         + parameterText ("sld_Volume_1", "nan")
                         + parameterText ("sld_Volume_2", "inf")
                         + parameterText ("sld_Volume_3", "1e999")
                         + parameterText ("sld_Volume_4", "-inf")
                         + "  <Parameter ID=\"sld_Volume_5\" Name=\"no value\"/>\n"
                         + parameterText ("sld_Pan_1", "0.25")
                         + parameterText ("sld_Pan_1", "0.75")
                         + parameterText ("sld_Unknown", "0.75")
                         + parameterText ("sld_volume_6", "0.75")
                         + "</Program>"));
    ASSERT_TRUE (manager->LoadProgramBankFromFile());
    for (int i = 0; i < Tamber::NumParameters; ++i)
        host->setQuietly (i, 0.5f);

    manager->RecallProgramAtIndex (0);

    for (int skipped : { 0, 1, 2, 3, 4, 6 })
    {
        EXPECT_EQ (host->value (skipped), 0.5f) << skipped;
        // lastNotified gives -1 when the host saw no notification for that parameter.
        EXPECT_EQ (host->lastNotified (skipped), -1.0f) << skipped;
    }
    EXPECT_EQ (host->lastNotified (5), 0.0f);  // absent "Value" counts as 0
    EXPECT_EQ (host->lastNotified (Index::ModulePan), 0.75f);  // the last of two wins
    // Three notifications reach the host: Volume_5 with 0, then Pan 1 with 0.25 and then with
    // 0.75, in file order.
    ASSERT_EQ (host->notifications.size(), 3u);
    EXPECT_EQ (host->notifications[1].value, 0.25f);  // ... after the first was applied
    // Skipped values do not stop the recall from making the program current.
    EXPECT_EQ (manager->CurrentProgramIndex, 0);
}

TEST_F (ProgramManagerTest, DuplicateIdsBothListedAndEitherRecallsTheFirstInTheFile)
{
    writeBank (bankText ("<Program ID=\"1\" Name=\"first\">" + parameterText ("sld_Volume", "0.25") + "</Program>"
                         "<Program ID=\"1\" Name=\"second\">" + parameterText ("sld_Volume", "0.75") + "</Program>"));
    ASSERT_TRUE (manager->LoadProgramBankFromFile());
    ASSERT_EQ (programNames(), juce::StringArray ({ "first", "second" }));

    // Recall looks up the ID in the file, and both programs have ID 1. The first element in the
    // file wins, so the second program's recall applies 0.25.
    manager->RecallProgramAtIndex (1);
    EXPECT_EQ (host->value (Index::Volume), 0.25f);
    EXPECT_EQ (manager->CurrentProgramIndex, 1);

    // Saving over the second one returns its own index.
    EXPECT_EQ (manager->SaveProgram ("second"), 1);
}

TEST_F (ProgramManagerTest, InitialisedProgramSetsEveryTableDefault)
{
    startWithFactoryBank();
    manager->RecallProgramAtIndex (7);
    const auto bankBytes = bytesOf (bankFile());
    host->notifications.clear();

    // Applies the table defaults straight to the host, without touching the program list, the
    // current index or the file.
    manager->RecallInitializedProgram();

    ASSERT_EQ (host->notifications.size(), (size_t) Tamber::NumParameters);
    for (int i = 0; i < Tamber::NumParameters; ++i)
    {
        // Notifications arrive in parameter index order, one per parameter.
        EXPECT_EQ (host->notifications[(size_t) i].index, i);
        EXPECT_EQ (host->notifications[(size_t) i].value, Tamber::Parameters[i].Value) << i;
    }
    EXPECT_EQ (manager->CurrentProgramIndex, 7);
    EXPECT_EQ (bytesOf (bankFile()), bankBytes);
}

// ---------------------------------------------------------------------------------------------
// The exact file the framework's writer produces

TEST_F (ProgramManagerTest, WrittenBankMatchesTheGoldenFile)
{
    // Nine values are cycled across the parameters. The second save starts four places further
    // along the cycle, so the two programs differ.
    const float values[] = { 0.0f, 1.0f, 0.5f, 0.79f, 0.005f, 0.05f, 0.123f, 0.999f, 0.0016f };
    for (int i = 0; i < Tamber::NumParameters; ++i)
        host->setQuietly (i, values[i % 9]);
    ASSERT_EQ (manager->SaveProgram ("First Kit"), 0);

    for (int i = 0; i < Tamber::NumParameters; ++i)
        host->setQuietly (i, values[(i + 4) % 9]);
    // The name needs XML escaping for &, < and " and is long enough to be wrapped by the writer.
    ASSERT_EQ (manager->SaveProgram ("A long name & <special> \"chars\" that wraps"), 1);

    host->setQuietly (Index::Volume, 0.333f);
    host->setQuietly (Index::LimiterOnOff, 0.7f);
    // A third save overwrites "First Kit" in place, so the golden file also covers an update.
    ASSERT_EQ (manager->SaveProgram ("First Kit"), 0);

    // TAMBER_SOURCE_DIR points at the source tree, so the expected file is read from there rather
    // than from the build folder.
    const juce::File golden (juce::String (TAMBER_SOURCE_DIR) + "/tests/processor/data/WrittenBank.programs");
    ASSERT_TRUE (golden.existsAsFile());
    EXPECT_EQ (bytesOf (bankFile()), bytesOf (golden))
        << "written:\n" << bankFile().loadFileAsString();
}

// ---------------------------------------------------------------------------------------------
// Delete

TEST_F (ProgramManagerTest, DeleteRemovesTheProgramRewritesTheFileAndKeepsTheBackup)
{
    startWithFactoryBank();
    // A known backup text, which must still be there afterwards because a delete does not back up.
    ASSERT_TRUE (backupFile().replaceWithText ("the last save's backup"));
    manager->RecallProgramAtIndex (2);
    const auto removedName = manager->Programs[2].Name;
    const auto removedId = manager->Programs[2].ID;

    // What the file must become: the bank as it was, less that one element, in the file layout.
    auto expected = readBank();
    ASSERT_NE (expected, nullptr);
    // Removes the first element with the deleted program's ID. toString() below renders the rest
    // in the same layout the manager writes.
    expected->removeChildElement (expected->getChildByAttribute ("ID", juce::String (removedId)), true);

    EXPECT_EQ (manager->DeleteProgramAtIndex (2), ZelProgramManager::DeleteResult::deleted);

    EXPECT_EQ (bankFile().loadFileAsString(), expected->toString());
    EXPECT_EQ (backupFile().loadFileAsString(), "the last save's backup");
    EXPECT_EQ (manager->Programs.size(), 7);
    // ProgramCount is a separate atomic count that the delete keeps equal to the list size.
    EXPECT_EQ (manager->ProgramCount.load(), 7);
    EXPECT_FALSE (programNames().contains (removedName));
    // The current index stays the same number and now points at the program that moved up.
    EXPECT_EQ (manager->CurrentProgramIndex, 2);  // the program that moved up is now at that place
}

TEST_F (ProgramManagerTest, DeleteRemovesTheFirstElementOfThatIdWhateverItsTag)
{
    // A non-Program element shares ID 4 with two programs. Only Program elements enter the list,
    // which reads a, b, c.
    writeBank (bankText ("<Program ID=\"1\" Name=\"a\"/>\n<Note ID=\"4\" Name=\"note\"/>\n"
                         "<Program ID=\"4\" Name=\"b\"/>\n<Program ID=\"4\" Name=\"c\"/>\n"));
    ASSERT_TRUE (manager->LoadProgramBankFromFile());
    ASSERT_EQ (programNames(), juce::StringArray ({ "a", "b", "c" }));

    // "b" has ID 4; the first element of ID 4 in the file is the note.
    EXPECT_EQ (manager->DeleteProgramAtIndex (1), ZelProgramManager::DeleteResult::deleted);
    EXPECT_EQ (programNames(), juce::StringArray ({ "a", "b", "c" }));
    // The second delete at index 1 finds program "b" as the first element with ID 4 and removes
    // it.
    EXPECT_EQ (manager->DeleteProgramAtIndex (1), ZelProgramManager::DeleteResult::deleted);
    EXPECT_EQ (programNames(), juce::StringArray ({ "a", "c" }));
}

TEST_F (ProgramManagerTest, DeleteThatFindsNothingToRemoveWritesNothing)
{
    struct Case { const char* what; juce::String bank; int index; };
    // Each case is either an index outside the list or a file changed after loading so that ID 0
    // cannot be found in a bank.
    const Case cases[] = {
        { "no position",                 bankText ("<Program ID=\"0\" Name=\"a\"/>\n"), -1 },
        { "past the last position",      bankText ("<Program ID=\"0\" Name=\"a\"/>\n"), 1 },
        { "foreign root",                bankText ("<Program ID=\"0\" Name=\"a\"/>\n", "Other"), 0 },
        { "no document",                 "not xml", 0 },
        { "ID gone from the file",       bankText ("<Program ID=\"7\" Name=\"a\"/>\n"), 0 },
    };

    for (const auto& c : cases)
    {
        // The list is loaded from a bank holding ID 0 at position 0; then the file changes.
        writeBank (bankText ("<Program ID=\"0\" Name=\"a\"/>\n"));
        ASSERT_TRUE (manager->LoadProgramBankFromFile());
        writeBank (c.bank);
        const auto bytes = bytesOf (bankFile());

        EXPECT_EQ (manager->DeleteProgramAtIndex (c.index), ZelProgramManager::DeleteResult::nothingDeleted) << c.what;
        EXPECT_EQ (bytesOf (bankFile()), bytes) << c.what;
        // A delete that removes nothing writes neither the bank nor a backup.
        EXPECT_FALSE (backupFile().exists()) << c.what;
    }
}

TEST_F (ProgramManagerTest, DeletingTheOnlyProgramLeavesADefaultProgramWithoutABackup)
{
    writeBank (bankText ("<Program ID=\"5\" Name=\"Only\">\n" + parameterText ("sld_Volume", "0.125") + "</Program>\n"));
    ASSERT_TRUE (manager->LoadProgramBankFromFile());
    manager->RecallProgramAtIndex (0);
    ASSERT_EQ (host->value (Index::Volume), 0.125f);
    host->notifications.clear();

    // Removing the last program leaves an empty bank. It is replaced by a default program with ID
    // 0 holding the table defaults, which are applied to the host with notifications.
    EXPECT_EQ (manager->DeleteProgramAtIndex (0), ZelProgramManager::DeleteResult::deleted);

    ASSERT_EQ (manager->Programs.size(), 1);
    EXPECT_EQ (manager->Programs[0].Name, "DEFAULT PROGRAM");
    EXPECT_EQ (manager->Programs[0].ID, 0);
    EXPECT_EQ (host->value (Index::Volume), Tamber::Parameters[Index::Volume].Value);
    EXPECT_EQ (host->lastNotified (Index::Volume), Tamber::Parameters[Index::Volume].Value);
    // This path writes the new bank without taking a backup.
    EXPECT_FALSE (backupFile().exists());

    // The new program holds the defaults: recalling it after a change brings them back.
    host->setQuietly (Index::Volume, 0.9f);
    manager->RecallProgramAtIndex (0);
    EXPECT_EQ (host->value (Index::Volume), Tamber::Parameters[Index::Volume].Value);
}

TEST_F (ProgramManagerTest, DeleteThatCannotWriteReportsFailureAndChangesNothing)
{
    startWithFactoryBank();
    const auto bytes = bytesOf (bankFile());
    // The bank file is made read-only so the delete's write fails.
    ASSERT_EQ (::chmod (bankFile().getFullPathName().toRawUTF8(), 0444), 0);

    EXPECT_EQ (manager->DeleteProgramAtIndex (0), ZelProgramManager::DeleteResult::failed);

    // Write permission is restored before the remaining checks run.
    ASSERT_EQ (::chmod (bankFile().getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_EQ (bytesOf (bankFile()), bytes);
    // After the failed write the list still holds all eight programs.
    EXPECT_EQ (manager->Programs.size(), 8);
}
