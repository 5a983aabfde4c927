#pragma once

#include <functional>

class XBaseEditor;
class XBaseObject;
class XGUISizableComponent;

/**
    What the four editors of the Dante connection view share: each shows
    every Dante connection-detail device of its container through a canvas
    component of its own type, and lays its components out in display order.
    Message thread.
*/
namespace DanteEditorCanvas
{
    /** Makes the editor's component of that GUI type for a Dante
        connection-detail device and adds it to the editor; null, adding
        nothing, for any other child or when the factory makes nothing. */
    XGUISizableComponent* createComponent (XBaseEditor& editor, XBaseObject* child, int guiTypeID);

    /** Hands every child of the editor's container, in display order, to the
        editor's child-added handling. */
    void showContainerChildren (XBaseEditor& editor);

    /** How far a device's block of that many channels reaches across the
        routing matrix, and its channel headers along their lists: 13 pixels
        per channel plus 23, at least 50, rounded up to a multiple of 10. Its
        first channel starts 10 pixels in. */
    int blockExtent (int channelCount) noexcept;

    inline constexpr int channelPitch = 13, firstChannelOffset = 10;

    /** Calls the function with the editor's components in display order 0,
        1, 2, ..., up to the first order that no component has. */
    void forEachInDisplayOrder (XBaseEditor& editor, const std::function<void (XGUISizableComponent&)>& call);
}
