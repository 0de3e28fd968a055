#include "SafePropertiesFile.h"

#include "SafeFileWriter.h"

#include <cstdio>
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

SafePropertiesFile::SafePropertiesFile (const juce::File& f, int millisecondsBeforeSaving, Sharing howShared)
    : juce::PropertySet (false), file (f), delayMs (millisecondsBeforeSaving), sharing (howShared)
{
}

SafePropertiesFile::~SafePropertiesFile()
{
    stopTimer();
    saveBeforeClosing();
}

Tamber::XmlFileStatus SafePropertiesFile::reload()
{
    juce::StringPairArray stored (false);
    const auto status = readValues (stored);

    const juce::ScopedLock lock (getLock());
    getAllProperties() = stored;
    lastWritten = stored;
    needsWriting = false;
    return status;
}

Tamber::XmlFileStatus SafePropertiesFile::readValues (juce::StringPairArray& values) const
{
    // Without a file (no folder to keep it in) there is nothing to read.
    if (file == juce::File())
        return Tamber::XmlFileStatus::missing;

    // This program writes the file as UTF-8; bytes that are not (a byte-order mark aside) make
    // a file that cannot be parsed, as do the framework's binary forms.
    juce::MemoryBlock bytes;
    juce::String error;
    bool missing = false;
    if (! Tamber::ReadWholeFile (file, bytes, error, missing))
        return missing ? Tamber::XmlFileStatus::missing : Tamber::XmlFileStatus::cannotRead;

    const auto* text = static_cast<const char*> (bytes.getData());
    size_t size = bytes.getSize();
    if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        size -= 3;
    }

    const auto document = Tamber::ParseUtf8Xml (text, size);
    if (document == nullptr || ! isPropertiesDocument (*document))
        return Tamber::XmlFileStatus::notXml;

    for (auto* e : document->getChildWithTagNameIterator (valueTag))
    {
        const auto name = e->getStringAttribute ("name");
        if (name.isEmpty())
            continue;

        // A value stored as an element (XML text) comes back as that text on one line.
        values.set (name, e->getFirstChildElement() != nullptr ? oneLine (*e->getFirstChildElement())
                                                                : e->getStringAttribute ("val"));
    }

    return Tamber::XmlFileStatus::parsed;
}

bool SafePropertiesFile::save (LockWait wait)
{
    const juce::ScopedLock lock (getLock());
    stopTimer();

    // What this instance holds is not in the file: it stays pending, and the deferred write tries
    // again later (a disk full, another instance keeping the lock, a file that cannot be read for
    // the moment). Without a file there is nowhere to write, ever.
    auto fail = [this] (const juce::String& why) {
        lastError = why;
        if (file != juce::File())
        {
            needsWriting = true;
            if (delayMs > 0)
                startTimer (delayMs);
        }
        return false;
    };

    if (file == juce::File())
        return fail ("there is no data folder to keep it in");
    if (! file.getParentDirectory().createDirectory())
        return fail ("cannot create the folder " + file.getParentDirectory().getFullPathName());

    const auto& own = getAllProperties();
    juce::StringPairArray toWrite (own);

    std::unique_ptr<FileLock> fileLock;
    if (sharing == Sharing::withOtherInstances)
    {
        // From the read to the write no other instance may change the file; what it holds now
        // takes the place of what this instance read, except for the values changed here.
        // A lock path that cannot serve as a lock is one no instance can hold either, so the
        // write goes ahead without it rather than losing this instance's change.
        juce::String error;
        auto failure = FileLock::Failure::none;
        const int waitMs = wait == LockWait::brief ? briefLockWaitMs : FileLock::defaultTimeoutMs;
        fileLock = FileLock::Acquire (lockFile(), waitMs, error, &failure);
        if (fileLock == nullptr && failure != FileLock::Failure::cannotServeAsLock)
            return fail (error);

        juce::StringPairArray stored (false);
        const auto status = readValues (stored);

        // A file that is there but cannot be read may hold another instance's values: it is
        // left as it is, and the change stays pending.
        if (status == Tamber::XmlFileStatus::cannotRead)
            return fail ("the file is there but cannot be read, and may hold another instance's options");

        // A file that is missing or holds no options gets every value this instance holds.
        if (status == Tamber::XmlFileStatus::parsed)
            toWrite = withChangesSinceLastWrite (stored, own);
    }

    juce::String writeError;
    if (! Tamber::WriteFileSafely (file, documentFor (toWrite).toString(), &writeError))
        return fail (writeError);

    lastWritten = own;
    needsWriting = false;
    lastError.clear();
    return true;
}

juce::StringPairArray SafePropertiesFile::withChangesSinceLastWrite (juce::StringPairArray stored,
                                                                   const juce::StringPairArray& own) const
{
    auto changed = [&] (const juce::String& key) {
        return own.containsKey (key) != lastWritten.containsKey (key) || own[key] != lastWritten[key];
    };

    for (const auto& key : own.getAllKeys())
        if (changed (key))
            stored.set (key, own[key]);

    for (const auto& key : lastWritten.getAllKeys())
        if (! own.containsKey (key))
            stored.remove (juce::StringRef (key));

    return stored;
}

juce::XmlElement SafePropertiesFile::documentFor (const juce::StringPairArray& values)
{
    juce::XmlElement document (rootTag);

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

    return document;
}

juce::File SafePropertiesFile::lockFile() const
{
    return file.getSiblingFile (file.getFileName() + ".lock");
}

bool SafePropertiesFile::saveIfNeeded()
{
    const juce::ScopedLock lock (getLock());
    return ! needsWriting || save();
}

bool SafePropertiesFile::saveBeforeClosing()
{
    const juce::ScopedLock lock (getLock());
    if (! needsWriting || save (LockWait::bounded))
        return true;

    // Without a file the values were never meant to outlive the process.
    if (file != juce::File())
        std::fprintf (stderr, "Tamber: a change could not be saved to %s: %s.\n",
                      file.getFullPathName().toRawUTF8(), lastError.toRawUTF8());

    // Named once: nothing is tried or said again as the object goes.
    needsWriting = false;
    stopTimer();
    return false;
}

juce::String SafePropertiesFile::lastSaveError() const
{
    const juce::ScopedLock lock (getLock());
    return lastError;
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
    // A write that fails starts the timer again itself.
    saveIfNeeded();
}
