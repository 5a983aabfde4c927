#pragma once

#include "gui/editors/XBaseEditor.h"

class XDanteConnectionDetailDeviceGUIComponent;

/**
    An editor that lists the Dante devices of the Dante connection view's
    container as components it places itself: it has no background of its
    own and lays its devices out whenever it is resized. The overview
    (XDanteOverviewEditor) is the one such list.

    The container is not owned. Message thread only.
*/
class XDanteDevicePositionEditor : public XBaseEditor
{
public:
    explicit XDanteDevicePositionEditor (XBaseContainer* containerToEdit);

    /** Places the device components. */
    virtual void XlayoutDevices() = 0;

    /** The first component, in the order they were added, whose Dante
        connection-detail model is mapped to a device of that Dante name (a
        model without a mapped device has the empty name); null when none is. */
    virtual XDanteConnectionDetailDeviceGUIComponent* XfindDeviceByDanteName (const juce::String& danteName);

    void resized() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDanteDevicePositionEditor)
};
