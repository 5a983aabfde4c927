#pragma once

#include <juce_core/juce_core.h>

/**
    The file names of exported drawings: each drawing's base name with every
    "/" replaced by ":" and the extension added; a name already taken by an
    earlier drawing of the same export gets " (2)", " (3)" ... before the
    extension, so that no drawing overwrites another.
*/
namespace DrawingFileNames
{
    /** One file name per base name, in order; the extension includes its dot. */
    juce::StringArray make (const juce::StringArray& baseNames, const juce::String& extension);
}
