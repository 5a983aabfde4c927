#pragma once

class XProjectPresetContainer;

/**
    Told when the project's presets were added, removed or renamed: the
    project (whose power-on preset may have gone) and the project editor
    panel (whose preset list must follow).

    Registered with XProjectPresetContainer::XaddPresetListener; the listener
    must unregister before it goes. Called on the message thread, the last
    registered first.
*/
class XProjectPresetContainerListener
{
public:
    virtual ~XProjectPresetContainerListener() = default;

    /** The presets of the container have changed. */
    virtual void XpresetsChanged (XProjectPresetContainer* container) = 0;
};
