// The host's view of the program bank, and the processor's saved state.
#include "PluginProcessor.h"

#include "OutsideXml.h"

#include <cstdlib>

namespace
{
    const char* const programsNotLoaded = "PROGRAMS NOT LOADED!";

    // The framework's state block: "VC2!", the text's length, the XML text and a zero byte. Read
    // as the framework reads it (the length capped by the block), but the text must be UTF-8:
    // the state comes from the host and may be damaged.
    std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
    {
        constexpr juce::uint32 stateMagic = 0x21324356;

        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateMagic)
            return nullptr;

        const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        if (length < 1)
            return nullptr;

        return Tamber::ParseUtf8Xml (static_cast<const char*> (data) + 8, (size_t) juce::jmin (sizeInBytes - 8, length));
    }
}

int TamberAudioProcessor::getNumPrograms()
{
    if (wrapperType == wrapperType_VST3)
        return 1;
    return programManager != nullptr ? programManager->Programs.size() : 0;
}

int TamberAudioProcessor::getCurrentProgram()
{
    return programManager != nullptr ? programManager->CurrentProgramIndex : -1;
}

void TamberAudioProcessor::setCurrentProgram (int index)
{
    // A host calling from inside the render call gets the same hand-over as a MIDI program
    // change: the recall itself always runs on the message thread.
    if (isRenderingOnThisThread())
    {
        programChanges.request (index);
        return;
    }

    SelectProgram (index);
}

void TamberAudioProcessor::SelectProgram (int index)
{
    // The tails of the previous sound stop: the render call clears both memories at the start
    // of its next block, before it renders with the recalled values.
    if (drumSynth != nullptr)
    {
        masterChain->pingPongDelay->requestClear();
        masterChain->reverb->requestClear();
    }

    programManager->RecallProgramAtIndex (index);
    sendActionMessage ("ProgramChanged");
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

const juce::String TamberAudioProcessor::getProgramName (int index)
{
    // A host lists the programs by asking for each name: no copy of the list per call.
    const auto& programs = programManager->Programs;
    if (programs.isEmpty())
        return programsNotLoaded;
    if (index >= programs.size())
        return "Empty Program";
    if (index < 0)
        return {};
    return programs.getReference (index).Name;
}

void TamberAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    const auto& programs = programManager->Programs;
    const int id = juce::isPositiveAndBelow (index, programs.size()) ? programs.getReference (index).ID : 0;

    bool written = false;
    {
        // From the read to the write no other instance may change the file.
        const auto lock = programManager->LockBankFile();
        if (lock == nullptr)
            return;

        auto bank = Tamber::ParseXmlFile (juce::File (programManager->BankFilePath));
        if (bank == nullptr || ! programManager->IsBankElement (*bank))
            return;

        auto* program = bank->getChildByAttribute ("ID", juce::String (id));
        if (program == nullptr)
            return;

        program->setAttribute ("Name", newName);
        written = programManager->WriteBankFile (*bank);
    }

    if (written)
        programManager->LoadProgramBankFromFile();
}

void TamberAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto& programs = programManager->Programs;
    const int current = programManager->CurrentProgramIndex;

    juce::XmlElement root (programManager->BankName);
    auto* program = root.createNewChildElement ("Program");
    program->setAttribute ("ID", "0");
    program->setAttribute ("Name", programs.isEmpty() ? juce::String (programsNotLoaded)
                                   : juce::isPositiveAndBelow (current, programs.size()) ? programs.getReference (current).Name
                                                                                         : juce::String());
    program->setAttribute ("Description", juce::String());
    program->setAttribute ("Favorite", "0");
    program->setAttribute ("ProgramChange", "-1");
    program->setAttribute ("ProgramIndex", current);

    for (int i = 0; i < Tamber::NumParameters; ++i)
    {
        auto* p = parameter (i);
        auto* element = program->createNewChildElement ("Parameter");
        element->setAttribute ("ID", Tamber::Parameters[i].ID);
        element->setAttribute ("Name", p->getName (1024));

        const auto registered = std::find_if (programManager->NameListParameters.begin(), programManager->NameListParameters.end(),
                                              [&] (const auto& entry) { return entry.ID == Tamber::Parameters[i].ID; });
        if (registered != programManager->NameListParameters.end())
        {
            element->setAttribute ("Value", "-1");
            element->setAttribute ("ValueString", registered->GetValueString != nullptr ? registered->GetValueString() : juce::String());
        }
        else
        {
            element->setAttribute ("Value", (double) p->getValue());
        }
    }

    destData.reset();
    copyXmlToBinary (root, destData);
}

void TamberAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = parseStateBlock (data, sizeInBytes);

    if (drumSynth == nullptr)
        return;

    if (xml != nullptr && programManager->IsBankElement (*xml))
    {
        const juce::XmlElement* program = nullptr;
        for (auto* child : xml->getChildIterator())
            if (child->getTagName().equalsIgnoreCase ("Program"))
            {
                program = child;
                break;
            }

        if (program != nullptr)
        {
            // The leading decimal number, as the bank's own reader takes it ("+3" included).
            const int index = std::atoi (program->getStringAttribute ("ProgramIndex", "0").toRawUTF8());
            if (index >= 0 && index < programManager->Programs.size())
                programManager->CurrentProgramIndex = index;

            programManager->ApplyProgramElement (*program);
        }
    }

    sendActionMessage ("ProgramChanged");
}
