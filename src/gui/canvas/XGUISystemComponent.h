#pragma once

#include "gui/canvas/XGUIConnectivityComponent.h"

/**
    A piece of equipment on the system view that is no networked device (an
    amplifier, a loudspeaker, a player, a switch): a grey named box with its
    definition's icon and its connector pins, between 80 x 60 (more when its
    pins need it) and 300 x 500. A tall icon sits between the name plate and
    the pins, which start below it.

    Its popup menu in design mode offers copy, delete and the two stacking
    moves, each passed to the listeners as a request; in operating mode, or
    while not editable, it offers nothing.

    Made by the factory (GUI type 501000) with its XSystemComponent model.
    Message thread only.
*/
class XGUISystemComponent : public XGUIModuleConnectivityComponent
{
public:
    static constexpr int typeID = 501000;

    explicit XGUISystemComponent (XComponent* dataModel);

    /** The icon of the model's system component definition (with the pins'
        margin below a tall one), the module initialisation, a black border
        and the grey fill. */
    void XobjectInitialize() override;

    /** "Copy", "Delete", a separator, "Move to Top", "Move to Back"; none in
        operating mode or when not editable. True either way. */
    bool XbuildPopupMenu (juce::PopupMenu& menu) override;

    /** The four items as requests to every listener; other ids go to the base. */
    void XperformPopupAction (int itemID) override;

private:
    void loadDefinitionIcon();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUISystemComponent)
};
