#pragma once

#include "model/XExpandableComponent.h"

/**
    An expandable component that the user can drag and drop on a panel: the
    editors recognise draggable objects by this class. Panel controls and
    drawing items derive from it.

    It adds nothing to XExpandableComponent: same fields, same XML, same
    behaviour. Owned by its panel container; message thread only.
*/
class XDragableComponent : public XExpandableComponent
{
public:
    XDragableComponent() = default;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDragableComponent)
};
