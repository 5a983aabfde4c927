#pragma once

#include "gui/editors/XBaseEditor.h"

/**
    What the transmitter and receiver lists of the Dante connection view
    share: one channel header per Dante connection-detail device of the
    container, along one axis in display order from 0, each as long as the
    device's block in the routing matrix and as broad across the list as the
    list (limited to 50 to 600, never below the header's own minimum); the
    list is then as long as its headers plus 20. It shows no
    cables, has no background of its own and is not modified here.

    The container is not owned. Message thread (or a thread holding the
    message-manager lock while the view's devices change).
*/
class DanteHeaderListEditor : public XBaseEditor
{
public:
    static constexpr int minimumBreadth = 50, maximumBreadth = 600, endRoom = 20;

    /** The headers of the container's devices, in display order. */
    bool XinstantiateContainerGUIComponent() override;

    /** A Dante connection-detail device gets a header. */
    void XchildAdded (XBaseObject* child) override;

    /** The order or the set of devices changed: lays out and repaints. */
    void XguiRepaintRequestHandler() override;

    void resized() override;

protected:
    /** sideBySide: headers from left to right, else from top to bottom. */
    DanteHeaderListEditor (XBaseContainer* containerToEdit, int headerTypeID, bool sideBySide);

    void layOutHeaders();

private:
    const int headerTypeID;
    const bool sideBySide;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DanteHeaderListEditor)
};
