/*
 * Renames the file out of the way, first choosing a free name, since moveFileTo() replaces an
 * existing target.
 */
#include "foundation/DamagedFileKeeping.h"

namespace XUtility
{
juce::File keepDamagedFileAside (const juce::File& file)
{
    auto aside = file.getSiblingFile (file.getFileName() + ".damaged");

    if (aside.exists())
        aside = aside.getNonexistentSibling (true);

    return file.moveFileTo (aside) ? aside : juce::File();
}
}
