#pragma once

/**
    An object whose saved element carries passwords as the user typed them:
    a control panel's password, the access texts of a rack control device or
    a wall panel. A project file holding one is written readable by its
    owner alone.

    The classes that keep such texts implement it; the project finds them by a
    cast while it walks its objects before a save. Message thread only.
*/
class PasswordHolder
{
public:
    virtual ~PasswordHolder() = default;

    /** Whether the object's next save writes a password. */
    virtual bool holdsPasswords() const = 0;
};
