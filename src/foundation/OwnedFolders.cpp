/*
 * Makes or checks a folder below an owned one: both functions run the same top-down walk, which
 * stops at the first folder that fails, and differ only in whether a missing folder is made or
 * refused.
 */
#include "foundation/OwnedFolders.h"

namespace
{
    enum class Missing { make, refuse };

    // Walks from the owned folder down to the folder, so that nothing is made inside a link.
    juce::Result walkDown (const juce::File& ownedFolder, const juce::File& folder, Missing missing)
    {
        if (ownedFolder == juce::File() || folder == juce::File())
            return juce::Result::fail ("no folder given");

        // Compares the spelled paths only; it also ensures that the climb through the parents
        // below reaches the owned folder and ends.
        if (folder != ownedFolder && ! folder.isAChildOf (ownedFolder))
            return juce::Result::fail (folder.getFullPathName() + " lies outside " + ownedFolder.getFullPathName());

        if (! ownedFolder.isDirectory() && (missing == Missing::refuse || ! ownedFolder.createDirectory()))
            return juce::Result::fail ("cannot make the folder " + ownedFolder.getFullPathName());

        juce::Array<juce::File> below;

        // Inserting at the front turns the climb round: for /data and /data/a/b the list is
        // /data/a, /data/a/b; for equal folders it stays empty.
        for (auto step = folder; step != ownedFolder; step = step.getParentDirectory())
            below.insert (0, step);

        for (const auto& step : below)
        {
            // Comes before isDirectory, which follows links and would accept one that leads to a
            // folder.
            if (step.isSymbolicLink())
                return juce::Result::fail (step.getFullPathName() + " is a symbolic link");

            if (step.isDirectory())
                continue;

            if (step.exists())
                return juce::Result::fail (step.getFullPathName() + " is no folder");

            if (missing == Missing::refuse || ! step.createDirectory())
                return juce::Result::fail ("cannot make the folder " + step.getFullPathName());
        }

        return juce::Result::ok();
    }
}

juce::Result OwnedFolders::makeFolder (const juce::File& ownedFolder, const juce::File& folder)
{
    return walkDown (ownedFolder, folder, Missing::make);
}

bool OwnedFolders::isOwnFolder (const juce::File& ownedFolder, const juce::File& folder)
{
    return walkDown (ownedFolder, folder, Missing::refuse).wasOk();
}
