#pragma once

/**
    Told when a module's 3rd party control entries were added or removed
    through the project, so that a list of them can be refreshed: the project
    editor panel is one.

    Registered with XProjectContainer::XaddThirdPartyConfigListener; the
    listener must unregister before it goes. Called on the message thread,
    the last registered first.
*/
class XProject3rdPartyConfigListener
{
public:
    virtual ~XProject3rdPartyConfigListener() = default;

    /** An entry of some DSP device of the project was added or removed. */
    virtual void XthirdPartyConfigChanged() = 0;
};
