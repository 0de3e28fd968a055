#include "ZelProgramManager.h"

#include "EmbeddedResources.h"
#include "OutsideXml.h"
#include "SafeFileWriter.h"

#include <cmath>
#include <limits>

namespace
{
    const char* const factoryBankFileName = "VLNX_FactoryBank.xml";
    const char* const defaultProgramName = "DEFAULT PROGRAM";

    // Tags of the children are compared exactly. The framework's own tag lookups ignore case
    // (and assert in debug builds when only the case differs), so they are not used here.
    bool hasExactTag (const juce::XmlElement& element, const char* tag)
    {
        return element.getTagName() == tag;
    }

    // The leading decimal integer of an attribute (leading blanks and a sign allowed), 0 when
    // the attribute is absent or the text starts with no number. Kept apart from the framework's
    // integer reader, which takes no "+".
    int readLeadingInteger (const juce::XmlElement& element, const char* attribute)
    {
        auto s = element.getStringAttribute (attribute).getCharPointer().findEndOfWhitespace();
        const bool negative = *s == '-';

        if (*s == '-' || *s == '+')
            ++s;

        juce::uint32 magnitude = 0;

        for (; *s >= '0' && *s <= '9'; ++s)
            magnitude = magnitude * 10 + (juce::uint32) (*s - '0');

        return (int) (negative ? 0u - magnitude : magnitude);
    }

    // Stable, so that programs of equal ID keep their order in the file.
    struct ProgramIdOrder
    {
        static int compareElements (const ZelProgramManager::ProgramStruct& a,
                                    const ZelProgramManager::ProgramStruct& b) noexcept
        {
            return a < b ? -1 : (b < a ? 1 : 0);
        }
    };

    ZelProgramManager::ProgramStruct readProgram (const juce::XmlElement& element)
    {
        ZelProgramManager::ProgramStruct program;
        program.ID = readLeadingInteger (element, "ID");
        program.Name = element.getStringAttribute ("Name");
        program.Description = element.getStringAttribute ("Description");
        program.Favorite = element.getBoolAttribute ("Favorite", false);
        program.ProgramChange = readLeadingInteger (element, "ProgramChange");

        for (auto* child : element.getChildIterator())
        {
            if (! hasExactTag (*child, "Parameter"))
                continue;

            Tamber::ParamStruct row;
            row.ID = child->getStringAttribute ("ID");
            row.Name = child->getStringAttribute ("Name");
            row.Value = (float) child->getDoubleAttribute ("Value", 0.0);
            row.ValueString = child->getStringAttribute ("ValueString");
            program.ParamList.add (row);
        }

        return program;
    }

    // A stored value that may be applied: zero or more and finite as a float. The framework
    // reads "nan" and "inf" as numbers; neither may reach a parameter.
    bool isApplicableValue (double value)
    {
        return value >= 0.0 && value <= (double) std::numeric_limits<float>::max();
    }

    std::unique_ptr<juce::XmlElement> parseFactoryBank()
    {
        int size = 0;
        const char* data = Tamber::FindEmbeddedFile (factoryBankFileName, size);
        return data != nullptr && size > 0 ? Tamber::ParseXmlFileBytes (data, (size_t) size) : nullptr;
    }
}

ZelProgramManager::ZelProgramManager (const juce::String& dataFolder,
                                      const juce::String& bankName,
                                      const juce::Array<juce::AudioProcessorParameter*>& processorParameters,
                                      const juce::String& bankFilePath,
                                      int currentProgramIndex)
    : DataFolder (dataFolder),
      BankName (bankName),
      BankFilePath (bankFilePath),
      ProcessorParameters (processorParameters),
      CurrentProgramIndex (currentProgramIndex)
{
    // What writes cut off by a crash or a kill left beside the bank.
    if (HasBankFile())
    {
        const juce::File bankFile (BankFilePath);
        Tamber::RemoveStaleTemporaryFiles (bankFile.getParentDirectory(), bankFile.getFileName());
    }
}

bool ZelProgramManager::LoadProgramBankFromFile()
{
    Programs.clear();

    if (! HasBankFile())
    {
        UseFactoryProgramsInMemory ("there is no data folder to keep the program bank in");
        return false;
    }

    const auto read = Tamber::ReadXmlFile (juce::File (BankFilePath));

    if (read.status == Tamber::XmlFileStatus::cannotRead)
    {
        // The user's programs are in a file this process cannot read just now; writing the
        // fallback over it would destroy them.
        UseFactoryProgramsInMemory (read.error);
        return false;
    }

    BankReadError.clear();

    if (read.document == nullptr || ! IsBankElement (*read.document))
    {
        // The fallback below and the factory reload that follows at start-up both replace the
        // backup, so a damaged bank would be gone after one start: keep it under its own name.
        KeepUnreadableBankFile (read.bytes);
        ProgramCount = 0;

        // Where nothing can be written (the data folder cannot be made or written, the disk is
        // full) the instrument still plays: the factory programs, from memory.
        if (SaveProgram (defaultProgramName) < 0)
            UseFactoryProgramsInMemory ("the program bank cannot be written in " + juce::File (BankFilePath).getParentDirectory().getFullPathName());

        return false;
    }

    ReadProgramsFrom (*read.document);
    return true;
}

void ZelProgramManager::ReadProgramsFrom (const juce::XmlElement& bank)
{
    Programs.clear();

    for (auto* child : bank.getChildIterator())
        if (hasExactTag (*child, "Program"))
            Programs.add (readProgram (*child));

    ProgramIdOrder order;
    Programs.sort (order, true);
    ProgramCount = Programs.size();
}

void ZelProgramManager::UseFactoryProgramsInMemory (const juce::String& why)
{
    BankReadError = why.isNotEmpty() ? why : juce::String ("the program bank cannot be read");
    Programs.clear();

    if (const auto factory = parseFactoryBank())
        ReadProgramsFrom (*factory);
    else
        ProgramCount = 0;
}

int ZelProgramManager::SaveProgram (const juce::String& requestedName)
{
    return SaveProgram (requestedName, true);
}

int ZelProgramManager::SaveProgram (const juce::String& requestedName, bool keepBackup)
{
    // A copy: the caller may pass a name held in Programs, which the save reads again.
    const juce::String name (requestedName);

    // From the read to the write no other instance may change the file.
    const auto lock = LockBankFile();
    if (lock == nullptr)
        return -1;

    auto read = Tamber::ReadXmlFile (juce::File (BankFilePath));

    if (read.status == Tamber::XmlFileStatus::cannotRead)
    {
        BankReadError = read.error;
        return -1;
    }

    // The backup holds the file as it was; without a whole backup nothing is written.
    if (keepBackup && read.status != Tamber::XmlFileStatus::missing && ! WriteBackup (read.bytes))
        return -1;

    auto bank = std::move (read.document);

    if (bank == nullptr)
        bank = std::make_unique<juce::XmlElement> (BankName);
    else if (! IsBankElement (*bank))
        return -1;
    else
        ReadProgramsFrom (*bank); // another instance may have saved since the last load

    auto* program = bank->getChildByAttribute ("Name", name);
    const bool existed = program != nullptr;

    if (! existed)
    {
        int largestId = -1;
        for (const auto& p : Programs)
            largestId = juce::jmax (largestId, p.ID);

        program = bank->createNewChildElement ("Program");
        program->setAttribute ("ID", (int) ((juce::int64) largestId + 1));
        program->setAttribute ("Name", name);
        program->setAttribute ("Description", juce::String());
        program->setAttribute ("Favorite", "0");
        program->setAttribute ("ProgramChange", "-1");
    }

    const int numParameters = juce::jmin (ProcessorParameters.size(), Tamber::NumParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        auto* parameter = ProcessorParameters.getUnchecked (i);
        const auto& rowId = Tamber::Parameters[i].ID;
        const auto parameterName = parameter->getName (9999);

        auto* element = program->getChildByAttribute ("Name", parameterName);

        if (element == nullptr)
        {
            element = program->createNewChildElement ("Parameter");
            element->setAttribute ("ID", rowId);
            element->setAttribute ("Name", parameterName);
        }

        element->setAttribute ("Value", (double) parameter->getValue());

        for (const auto& entry : NameListParameters)
        {
            if (entry.ID == rowId)
            {
                element->setAttribute ("ValueString", entry.GetValueString != nullptr ? entry.GetValueString()
                                                                                     : juce::String());
                element->setAttribute ("Value", "-1");
            }
        }
    }

    if (! WriteBankFile (*bank))
        return -1;

    LoadProgramBankFromFile();

    // The index of the program just written, so that selecting it recalls what was saved. (An
    // existing program is not necessarily the current one.)
    const int index = ListIndexOfProgramElement (*bank, *program);

    if (index >= 0)
        return index;

    return existed ? CurrentProgramIndex : Programs.size() - 1;
}

ZelProgramManager::DeleteResult ZelProgramManager::DeleteProgramAtIndex (int index)
{
    if (! juce::isPositiveAndBelow (index, Programs.size()))
        return DeleteResult::nothingDeleted;

    const int id = Programs.getReference (index).ID;

    {
        // From the read to the write no other instance may change the file.
        const auto lock = LockBankFile();
        if (lock == nullptr)
            return DeleteResult::failed;

        auto read = Tamber::ReadXmlFile (juce::File (BankFilePath));

        if (read.status == Tamber::XmlFileStatus::cannotRead)
        {
            BankReadError = read.error;
            return DeleteResult::failed;
        }

        auto& bank = read.document;

        if (bank == nullptr || ! IsBankElement (*bank))
            return DeleteResult::nothingDeleted;

        auto* program = bank->getChildByAttribute ("ID", juce::String (id));

        if (program == nullptr)
            return DeleteResult::nothingDeleted;

        bank->removeChildElement (program, true);

        // A delete keeps no backup: the backup holds the bank before the last save or factory
        // restore, which a delete must not replace.
        if (! WriteBankFile (*bank))
            return DeleteResult::failed;
    }

    LoadProgramBankFromFile();

    if (Programs.isEmpty())
    {
        // The bank is never left without a program.
        RecallInitializedProgram();

        if (SaveProgram (defaultProgramName, false) < 0)
            return DeleteResult::failed;
    }

    return DeleteResult::deleted;
}

void ZelProgramManager::ReloadFactoryBank()
{
    int size = 0;
    const char* data = Tamber::FindEmbeddedFile (factoryBankFileName, size);

    if (data == nullptr || size < 1)
        return;

    {
        const auto lock = LockBankFile();
        if (lock == nullptr)
            return;

        juce::MemoryBlock bytes;
        juce::String error;
        bool missing = false;

        if (Tamber::ReadWholeFile (juce::File (BankFilePath), bytes, error, missing))
        {
            // Without a whole backup of the user's file nothing is written over it.
            if (! WriteBackup (bytes))
                return;
        }
        else if (! missing)
        {
            UseFactoryProgramsInMemory (error);
            return;
        }

        Tamber::WriteFileSafely (juce::File (BankFilePath), data, (size_t) size);
    }

    LoadProgramBankFromFile();
}

void ZelProgramManager::RecallProgramAtIndex (int index)
{
    const auto bank = ParseBankFile();

    const int id = juce::isPositiveAndBelow (index, Programs.size()) ? Programs.getReference (index).ID : 0;

    if (bank == nullptr || ! IsBankElement (*bank))
        return;

    const auto* program = bank->getChildByAttribute ("ID", juce::String (id));

    if (program == nullptr)
        return;

    ApplyProgramElement (*program);
    CurrentProgramIndex = index;
}

void ZelProgramManager::RecallInitializedProgram()
{
    const int numParameters = juce::jmin (ProcessorParameters.size(), Tamber::NumParameters);

    for (int i = 0; i < numParameters; ++i)
        SetParameterNotifying (*ProcessorParameters.getUnchecked (i), Tamber::Parameters[i].Value);
}

juce::Array<ZelProgramManager::ProgramStruct> ZelProgramManager::GetProgramList() const
{
    return Programs;
}

bool ZelProgramManager::IsBankElement (const juce::XmlElement& element) const
{
    return element.getTagName().equalsIgnoreCase (BankName);
}

void ZelProgramManager::ApplyProgramElement (const juce::XmlElement& program)
{
    const int numParameters = juce::jmin (ProcessorParameters.size(), Tamber::NumParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& rowId = Tamber::Parameters[i].ID;

        for (auto* child : program.getChildIterator())
        {
            if (! child->compareAttribute ("ID", rowId))
                continue;

            const double value = child->getDoubleAttribute ("Value", 0.0);

            if (isApplicableValue (value))
                SetParameterNotifying (*ProcessorParameters.getUnchecked (i), (float) value);

            for (const auto& entry : NameListParameters)
                if (entry.ID == rowId && entry.SetValueString != nullptr)
                    entry.SetValueString (child->getStringAttribute ("ValueString"));
        }
    }
}

bool ZelProgramManager::WriteBankFile (const juce::XmlElement& bank) const
{
    // The framework's file layout (the same text its file writer produces), written whole or
    // not at all.
    return Tamber::WriteFileSafely (juce::File (BankFilePath), bank.toString());
}

std::unique_ptr<FileLock> ZelProgramManager::LockBankFile() const
{
    if (! HasBankFile())
        return nullptr;

    juce::String error;
    return FileLock::Acquire (juce::File (BankFilePath + ".lock"), FileLock::defaultTimeoutMs, error);
}

bool ZelProgramManager::WriteBackup (const juce::MemoryBlock& bankBytes) const
{
    return Tamber::WriteFileSafely (GetBackupFile(), bankBytes.getData(), bankBytes.getSize());
}

juce::File ZelProgramManager::GetBackupFile() const
{
    return juce::File (BankFilePath + ".bak");
}

juce::String ZelProgramManager::UnreadableCopyPrefix() const
{
    return juce::File (BankFilePath).getFileName() + ".unreadable-";
}

std::unique_ptr<juce::XmlElement> ZelProgramManager::ParseBankFile()
{
    if (! HasBankFile())
        return parseFactoryBank();

    auto read = Tamber::ReadXmlFile (juce::File (BankFilePath));

    // While the user's file cannot be read the instrument plays the factory programs, and so
    // it does while they are in memory because no bank could be written.
    if (read.status == Tamber::XmlFileStatus::cannotRead)
    {
        BankReadError = read.error;
        return parseFactoryBank();
    }

    if (read.document == nullptr && IsBankUnreadable())
        return parseFactoryBank();

    return std::move (read.document);
}

void ZelProgramManager::KeepUnreadableBankFile (const juce::MemoryBlock& bankBytes) const
{
    const juce::File bankFile (BankFilePath);

    if (bankBytes.getSize() == 0)
        return;

    const auto folder = bankFile.getParentDirectory();
    const auto prefix = UnreadableCopyPrefix();

    // A file kept before with the same bytes needs no second copy.
    for (const auto& kept : folder.findChildFiles (juce::File::findFiles, false, prefix + "*"))
    {
        juce::MemoryBlock keptBytes;
        if (Tamber::ReadWholeFile (kept, keptBytes) && keptBytes == bankBytes)
            return;
    }

    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    auto target = folder.getChildFile (prefix + stamp);

    for (int n = 2; target.exists(); ++n)
        target = folder.getChildFile (prefix + stamp + "-" + juce::String (n));

    Tamber::WriteFileSafely (target, bankBytes.getData(), bankBytes.getSize());
}

int ZelProgramManager::ListIndexOfProgramElement (const juce::XmlElement& bank, const juce::XmlElement& program) const
{
    // The load keeps the "Program" children in file order and sorts them stably by ID, so the
    // element's list index is the number of programs with a smaller ID plus the number of
    // programs of the same ID before it in the file.
    if (! hasExactTag (program, "Program"))
        return -1;

    const int id = readLeadingInteger (program, "ID");
    int index = 0;
    bool found = false;

    for (auto* child : bank.getChildIterator())
    {
        if (child == &program)
        {
            found = true;
            continue;
        }

        if (! hasExactTag (*child, "Program"))
            continue;

        const int otherId = readLeadingInteger (*child, "ID");

        if (otherId < id || (otherId == id && ! found))
            ++index;
    }

    if (! found || index >= Programs.size())
        return -1;

    return index;
}

void ZelProgramManager::SetParameterNotifying (juce::AudioProcessorParameter& parameter, float value)
{
    parameter.setValue (value);
    parameter.sendValueChangedMessageToListeners (value);
}
