#pragma once

/**
    What decides which definitions the component library offers: the running
    edition (0-7), the region index (0 all regions, 1-7 one region) and the
    SUPER_USER setting. Read once when the library is built; tests give their
    own.
*/
struct XLibraryScope
{
    int edition = 0;
    int region = 0;
    bool superUser = false;

    /** The running edition and the settings record's region and SUPER_USER. */
    static XLibraryScope current();

    /** Only the maker's own editions (0 and 7) offer the system tree by component type. */
    bool offersTypeOrganisation() const noexcept  { return edition == 0 || edition == 7; }
};
