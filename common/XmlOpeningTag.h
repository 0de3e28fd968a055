#pragma once

#include <cstddef>

// The framework's XML parser reads an opening tag its own way, and only a tag it reads to the end
// makes it recurse into the element. Counting the levels it will recurse (ElementDepth) must
// follow that reading exactly: a quote that does not follow "name =" is no attribute value to it,
// so markup after the quote is read as elements, not skipped as part of a value.
namespace Tamber
{
    struct OpeningTagRead
    {
        size_t next;    // where the parser goes on reading
        bool descends;  // whether it reads the element's content as a level below
    };

    // Reads the opening tag starting at text[at] ('<', not "</", "<!" or "<?") as the parser
    // does: a name (after blanks if none follows at once), then attributes of the form
    // name = "value" or name = 'value' with blanks and comments between. "/>" closes the element
    // and ">" opens it. Anything else ends the tag there without a level below.
    OpeningTagRead ReadOpeningTag (const char* text, size_t size, size_t at) noexcept;
}
