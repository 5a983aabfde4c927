/*
 * Builds the names in one pass, checking each against those already made.
 */
#include "gui/dialogs/DrawingFileNames.h"

namespace DrawingFileNames
{
juce::StringArray make (const juce::StringArray& baseNames, const juce::String& extension)
{
    juce::StringArray names;

    for (const auto& baseName : baseNames)
    {
        const auto stem = baseName.replaceCharacter ('/', ':');
        auto name = stem + extension;

        // Case is ignored: "Plan" then "plan" gives "Plan" and "plan (2)", plus extension.
        for (int copy = 2; names.contains (name, true); ++copy)
            name = stem + " (" + juce::String (copy) + ")" + extension;

        names.add (name);
    }

    return names;
}
}
