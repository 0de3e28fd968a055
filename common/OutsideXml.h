#pragma once

#include "OutsideFile.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// Reading XML that comes from outside the process: the program bank file, the options file and a
// host's saved state. The framework's XML parser has two faults that such text can reach:
// - it walks its text by the byte counts that UTF-8 lead bytes announce, without looking for
//   the end inside a character, so bytes that break that form (a damaged file, a foreign
//   encoding, a corrupted state) make it read past the end of its buffer;
// - it loops forever on a processing instruction ("<?...?>") followed by text inside an element;
// - it recurses once per level of nested elements, so a deep enough nesting overflows the stack;
// - it expands the entities of a document type declaration without a bound (an entity that
//   refers to itself recurses until the stack overflows) and reads the file that a "SYSTEM"
//   identifier names, any file or device.
// This program writes none of these, so text that has them is taken as text that cannot be
// parsed.
// Outside bytes reach the parser only through these functions.
namespace Tamber
{
    // True when the bytes are well-formed UTF-8: every character a complete sequence of 1 to 4
    // bytes in its shortest form, no surrogate and nothing past U+10FFFF. Zero bytes count as
    // characters.
    bool IsWholeUtf8 (const void* data, size_t size) noexcept;

    // True when the UTF-8 text holds a processing instruction other than an XML declaration at
    // its start (after blanks).
    bool HasProcessingInstruction (const char* text, size_t size) noexcept;

    // The deepest nesting of elements in the text, counted as the parser descends: an opening
    // tag that it reads to a '>' goes one level down (ReadOpeningTag) and any closing tag one
    // level up. Comments, character data and instructions are skipped.
    int ElementDepth (const char* text, size_t size) noexcept;

    // The levels an element adds to ElementDepth where the framework writes it: one for an
    // element that holds anything (text or elements), none for one written as "<tag/>" or for
    // text.
    int WrittenDepth (const juce::XmlElement& element);

    // Far deeper than any document this program writes (three levels), and far shallower than
    // what the parser's recursion can take.
    constexpr int maximumElementDepth = 64;

    // True when the text holds a markup declaration ("<!DOCTYPE", "<!ENTITY", ...: any "<!"
    // that does not open a comment or a CDATA section) outside comments, CDATA sections and
    // instructions, or a comment, section or instruction that is never closed.
    bool HasMarkupDeclaration (const char* text, size_t size) noexcept;

    // True when an '&' is not followed by a name or character number and a ';' (as XML requires
    // of every reference, comments and character data included here). The framework's parser
    // reads past the end of the text on an unterminated character reference such as "&#x".
    bool HasUnterminatedReference (const char* text, size_t size) noexcept;

    // Longer than any entity name or character number the parser knows.
    constexpr size_t maximumReferenceLength = 32;

    // True when UTF-8 text may be handed to the framework's parser: no processing instruction
    // (HasProcessingInstruction), no document type or entity declaration (HasMarkupDeclaration)
    // and no nesting deeper than maximumElementDepth.
    bool IsSafeXmlText (const char* text, size_t size) noexcept;

    // What reading an outside XML file found. A file that exists but cannot be read (no
    // permission, an input/output error, a folder, a named pipe or a device in its place, a
    // file too large: see ReadWholeFile) is told apart from a missing one and from one that was
    // read but holds no document: only the last may be replaced.
    enum class XmlFileStatus
    {
        missing,    // no file at the path
        cannotRead, // something is there but its bytes could not be read
        notXml,     // read, but no XML document that can be parsed safely
        parsed      // read and parsed
    };

    struct XmlFileRead
    {
        XmlFileStatus status = XmlFileStatus::missing;
        std::unique_ptr<juce::XmlElement> document; // set when parsed
        juce::MemoryBlock bytes;                    // the file's bytes, when it was read
        juce::String error;                         // why it could not be read
    };

    // Reads and parses a file the way ParseXmlFile does, telling why there is no document.
    XmlFileRead ReadXmlFile (const juce::File& file);

    // Parses the bytes of a text file as ParseXmlFile does (byte-order marks, Windows-1252).
    std::unique_ptr<juce::XmlElement> ParseXmlFileBytes (const void* data, size_t size);

    // Parses a text file as the framework reads text files: a byte-order mark chooses UTF-16 or
    // is skipped, and text that is not UTF-8 is taken as Windows-1252, so every file becomes
    // text the parser can walk. nullptr when the file is missing or holds no XML document that
    // can be parsed safely.
    std::unique_ptr<juce::XmlElement> ParseXmlFile (const juce::File& file);

    // Parses size bytes of UTF-8 text, which ends at its first zero byte if it has one.
    // nullptr when the text is not UTF-8 or holds no XML document that can be parsed safely.
    std::unique_ptr<juce::XmlElement> ParseUtf8Xml (const char* text, size_t size);
}
