#include "SafePropertiesFile.h"

#include "SafeFileWriter.h"

#include <cstring>

namespace
{
    const char* const rootTag = "PROPERTIES";
    const char* const valueTag = "VALUE";

    // A document this program can take as its options: the right root, and no stored value
    // that is unsafe as XML text (the writer parses each value again, to keep values that are
    // XML as elements, as the framework's writer does).
    bool isPropertiesDocument (const juce::XmlElement& document)
    {
        if (! document.hasTagName (rootTag))
            return false;

        for (auto* value : document.getChildWithTagNameIterator (valueTag))
        {
            const auto text = value->getStringAttribute ("val");
            if (! Tamber::IsSafeXmlText (text.toRawUTF8(), text.getNumBytesAsUTF8()))
                return false;
        }

        return true;
    }

    // Whether an element somewhere below holds both text and elements.
    bool hasMixedContent (const juce::XmlElement& element)
    {
        bool text = false, elements = false;
        for (auto* child : element.getChildIterator())
        {
            if (child->isTextElement())
            {
                text = true;
            }
            else
            {
                elements = true;
                if (hasMixedContent (*child))
                    return true;
            }
        }
        return text && elements;
    }

    // The file's own levels (the root and the value's element) above a value stored as XML.
    constexpr int levelsAboveAValue = 2;

    // A value stored as XML, as text on one line. The framework's one-line form writes a null
    // line break (a crash) before the children of an element that follows text; where the value
    // mixes text and elements, an empty line break is written instead, which only adds spaces
    // between tags. Every other value keeps the exact one-line text.
    juce::String oneLine (const juce::XmlElement& value)
    {
        auto format = juce::XmlElement::TextFormat().singleLine().withoutHeader();
        if (hasMixedContent (value))
            format.newLineChars = "";
        return value.toString (format);
    }
}

SafePropertiesFile::SafePropertiesFile (const juce::File& f, int millisecondsBeforeSaving)
    : juce::PropertySet (false), file (f), delayMs (millisecondsBeforeSaving)
{
}

SafePropertiesFile::~SafePropertiesFile()
{
    stopTimer();
    saveIfNeeded();
}

Tamber::XmlFileStatus SafePropertiesFile::reload()
{
    // This program writes the file as UTF-8; bytes that are not (a byte-order mark aside) make
    // a file that cannot be parsed, as do the framework's binary forms.
    Tamber::XmlFileRead read;
    bool missing = false;
    if (! Tamber::ReadWholeFile (file, read.bytes, read.error, missing))
    {
        read.status = missing ? Tamber::XmlFileStatus::missing : Tamber::XmlFileStatus::cannotRead;
    }
    else
    {
        const auto* text = static_cast<const char*> (read.bytes.getData());
        size_t size = read.bytes.getSize();
        if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
        {
            text += 3;
            size -= 3;
        }

        read.document = Tamber::ParseUtf8Xml (text, size);
        read.status = read.document != nullptr && isPropertiesDocument (*read.document) ? Tamber::XmlFileStatus::parsed
                                                                                       : Tamber::XmlFileStatus::notXml;
    }

    const juce::ScopedLock lock (getLock());
    auto& values = getAllProperties();
    values.clear();

    if (read.status == Tamber::XmlFileStatus::parsed)
    {
        for (auto* e : read.document->getChildWithTagNameIterator (valueTag))
        {
            const auto name = e->getStringAttribute ("name");
            if (name.isEmpty())
                continue;

            // A value stored as an element (XML text) comes back as that text on one line.
            values.set (name, e->getFirstChildElement() != nullptr
                                  ? oneLine (*e->getFirstChildElement())
                                  : e->getStringAttribute ("val"));
        }
    }

    needsWriting = false;
    return read.status;
}

bool SafePropertiesFile::save()
{
    const juce::ScopedLock lock (getLock());
    stopTimer();

    juce::XmlElement document (rootTag);
    const auto& values = getAllProperties();

    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = document.createNewChildElement (valueTag);
        e->setAttribute ("name", values.getAllKeys()[i]);

        // A value is stored as XML where it parses as XML, as the framework's writer does, but
        // only as deep as the reader takes the whole file back; a deeper one is stored as text.
        const auto& text = values.getAllValues()[i];
        auto element = Tamber::ParseUtf8Xml (text.toRawUTF8(), text.getNumBytesAsUTF8());
        if (element != nullptr && Tamber::WrittenDepth (*element) + levelsAboveAValue <= Tamber::maximumElementDepth)
            e->addChildElement (element.release());
        else
            e->setAttribute ("val", text);
    }

    if (! file.getParentDirectory().createDirectory())
        return false;

    if (! Tamber::WriteFileSafely (file, document.toString()))
        return false;

    needsWriting = false;
    return true;
}

bool SafePropertiesFile::saveIfNeeded()
{
    const juce::ScopedLock lock (getLock());
    return ! needsWriting || save();
}

bool SafePropertiesFile::needsToBeSaved() const
{
    const juce::ScopedLock lock (getLock());
    return needsWriting;
}

void SafePropertiesFile::setNeedsToBeSaved (bool needed)
{
    const juce::ScopedLock lock (getLock());
    needsWriting = needed;
}

void SafePropertiesFile::propertyChanged()
{
    needsWriting = true;
    if (delayMs > 0)
        startTimer (delayMs);
    else
        saveIfNeeded();
}

void SafePropertiesFile::timerCallback()
{
    saveIfNeeded();
}
