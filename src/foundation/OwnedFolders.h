#pragma once

#include <juce_core/juce_core.h>

/**
    The folders the application keeps its own files in (the data folder and
    what lies below it, a unit's site): whatever symbolic links someone has
    put into one, nothing written into it may land outside it.

    Below an owned folder every folder on the way to a file must be a folder
    of its own, not a symbolic link: a link there is refused by name even
    where it leads back inside, since what it leads to is not the place the
    application meant to write (another unit's site, a folder the user keeps
    elsewhere). The owned folder itself may be reached through links: where
    the user keeps the data folder is theirs to choose.

    Stateless; any thread; nothing here logs.

    @see XUtility::saveOwnedFile
*/
namespace OwnedFolders
{
    /** Makes the folder and every missing folder between the owned folder and
        it (the owned folder too, when it is missing), each one looked at
        before anything is made inside it. Fails, with a reason naming the
        path, for a folder that is neither the owned folder nor spelled inside
        it, a symbolic link or anything but a folder on the way, or a folder
        that cannot be made. */
    juce::Result makeFolder (const juce::File& ownedFolder, const juce::File& folder);

    /** True when the folder is the owned folder, or lies inside it with every
        folder on the way, itself included, a folder of its own and none a
        symbolic link. Makes nothing: for a caller about to remove a file of
        the folder. */
    bool isOwnFolder (const juce::File& ownedFolder, const juce::File& folder);
}
