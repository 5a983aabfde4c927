#pragma once

#include "gui/editors/XBaseEditor.h"

class XGUIIO;

/**
    The routing matrix of the Dante connection view. Every Dante device
    owns a block of columns (its transmit channels) and a block of rows (its
    receive channels); the blocks follow one another in display order, so a
    matrix point is one device's receive channel against another's transmit
    channel. A block is the smallest multiple of 10 pixels that holds 13
    pixels per channel plus 23, and at least 50 (DanteEditorCanvas::blockExtent);
    its first channel starts 10 pixels in. Every device's matrix component covers the whole matrix and
    the model links between the devices are shown as cables.

    A connection request from a pin finds the channel of another device under
    the other coordinate and links the transmit channel to the receive
    channel; the Dante layer turns that link into a subscription.

    The container is not owned. Message thread (or a thread holding the
    message-manager lock while the view's devices change).
*/
class XDanteDetailConnectionEditor final : public XBaseEditor
{
public:
    explicit XDanteDetailConnectionEditor (XBaseContainer* containerToEdit);

    /** The matrix components of the container's devices, in display order,
        with the cables of their links. */
    bool XinstantiateContainerGUIComponent() override;

    /** Assigns every component its blocks, sizes all of them and the editor
        to the whole matrix and redraws the cables. */
    void XlayoutMatrix();

    /** A Dante connection-detail device gets a matrix component. */
    void XchildAdded (XBaseObject* child) override;

    /** The order or the set of devices changed: lays out and repaints. */
    void XguiRepaintRequestHandler() override;

    void resized() override;

    //==============================================================================
    /** Links the pin's channel to the channel of another device at the other
        coordinate (x for a receive pin, y for a transmit pin, in matrix
        coordinates). Nothing without such a channel; a pin of another kind
        is logged and skipped. */
    void XguiComponentDanteConnectionRequestHandler (XGUIComponent* pin, int x, int y) override;

    /** The same search without linking: the counterpart, or null. */
    void XguiComponentDanteLocateIOObjectRequestHandler (XGUIComponent* pin, int x, int y,
                                                         XGUIComponent*& counterpart) override;

private:
    /** The channel of another device's matrix component at the coordinate,
        or null; logs a wrong pin under the operation's name. */
    XGUIIO* findCounterpart (XGUIComponent* pin, int x, int y, const char* operation);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDanteDetailConnectionEditor)
};
