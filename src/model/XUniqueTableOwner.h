#pragma once

/**
    The side of a container that the factory needs: every container implements
    it (XBaseContainer), and the factory calls it once on each container it
    builds, right after the object is initialised, with the unique-table flags of
    the container's row in the type identifier table.

    It lives here, below the containers' own library, so that the factory can
    reach containers without knowing their classes.
*/
class XUniqueTableOwner
{
public:
    virtual ~XUniqueTableOwner() = default;

    /** Creates the container's unique-name table when withNames is set and its
        unique-key table when withKeys is set; a container called with both
        false keeps duplicate child names. Message thread, or a thread holding
        the message-manager lock. */
    virtual void XsetupUniqueTables (bool withNames, bool withKeys) = 0;
};
