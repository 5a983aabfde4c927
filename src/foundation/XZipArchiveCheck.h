#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/**
    Checks zip data from outside before JUCE's zip reader sees it.

    JUCE's reader trusts what an archive declares: it decodes entry names as
    UTF-8 unchecked, reads whatever lies where the offsets point, and lists no
    entries at all, without saying so, for data that is cut short. The check
    walks the central directory JUCE would settle on and passes only an archive
    whose every entry JUCE can read as declared.

    Stateless; any thread. Nothing is logged.
*/
namespace XUtility
{
    /** Ok when the bytes hold a zip archive with at least one entry in which
        every entry:
        - has a name of well-formed UTF-8 without zero bytes;
        - is stored or deflated;
        - has its local header and all its compressed bytes inside the
          archive, before the central directory;
        - declares an uncompressed size its compressed bytes can give (equal
          for a stored entry, at most deflate's largest ratio for a deflated
          one).
        Data with no end record, a directory or comment running past the end
        (as in a cut archive) and any other damage fail with a short reason.
    */
    juce::Result checkZipArchive (const void* data, size_t size);
}
