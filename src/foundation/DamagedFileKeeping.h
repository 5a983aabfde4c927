#pragma once

#include <juce_core/juce_core.h>

namespace XUtility
{
    /** Moves a file the system refused to read (damaged, not a regular file)
        to "<name>.damaged" beside it, or a numbered name when that one is
        taken, so that what it holds can still be recovered by hand before a
        fresh file takes its place. The file the refused one now is, or a null
        File when nothing was there or it could not be moved. Any thread; logs
        nothing. */
    juce::File keepDamagedFileAside (const juce::File& file);
}
