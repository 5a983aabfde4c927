/*
 * Places the device headers end to end and fits the list's own length to them. Every arriving
 * header, resize and repaint request runs layOutHeaders again. That method reads the list's size
 * and may also set it, so it can re-enter itself through resized; it settles because the nested
 * pass finds the length already right.
 */
#include "gui/editors/DanteHeaderListEditor.h"

#include "gui/canvas/XGUISizableComponent.h"
#include "gui/editors/DanteEditorCanvas.h"
#include "gui/views/XDanteConnectionDetailDeviceGUIComponent.h"

DanteHeaderListEditor::DanteHeaderListEditor (XBaseContainer* containerToEdit, int headerType, bool headersSideBySide)
    : XBaseEditor (containerToEdit), headerTypeID (headerType), sideBySide (headersSideBySide)
{
    setLinksShown (false);
    clearBackgroundColour();
    setMayModify (false);
    setRubberBandDirectionRule (false);
}

bool DanteHeaderListEditor::XinstantiateContainerGUIComponent()
{
    DanteEditorCanvas::showContainerChildren (*this);
    return true;
}

void DanteHeaderListEditor::XchildAdded (XBaseObject* child)
{
    if (auto* header = DanteEditorCanvas::createComponent (*this, child, headerTypeID))
    {
        // Refreshed before the layout, which asks the header for its channel counts.
        header->XrefreshFromDataModel();
        layOutHeaders();
    }
}

void DanteHeaderListEditor::XguiRepaintRequestHandler()
{
    layOutHeaders();
    repaint();
}

void DanteHeaderListEditor::resized()
{
    layOutHeaders();
}

void DanteHeaderListEditor::layOutHeaders()
{
    const int breadth = juce::jlimit (minimumBreadth, maximumBreadth, sideBySide ? getHeight() : getWidth());
    // Running end of the headers placed so far. Side by side, devices with 2 and 10 transmit
    // channels ask for 50 and 160 pixels: the second starts at 50, and the list becomes 230 long
    // with the end room.
    int length = 0;

    DanteEditorCanvas::forEachInDisplayOrder (*this, [this, breadth, &length] (XGUISizableComponent& component)
    {
        auto* header = dynamic_cast<XDanteConnectionDetailDeviceGUIComponent*> (&component);

        if (header == nullptr)
            return;

        // As long as the device's block in the matrix, so that the channels line up.
        if (sideBySide)
        {
            header->XsetComponentPosition (length, 0);
            header->XsetComponentSize (DanteEditorCanvas::blockExtent (header->getTransmitChannelCount()), breadth);
            // Read back from the header instead of reusing the requested size, so the next header
            // starts where this one really ends.
            length += header->XgetComponentWidth();
        }
        else
        {
            header->XsetComponentPosition (0, length);
            header->XsetComponentSize (breadth, DanteEditorCanvas::blockExtent (header->getReceiveChannelCount()));
            length += header->XgetComponentHeight();
        }
    });

    // Resizing lays out again, which then finds the length right.
    if (sideBySide && length + endRoom != getWidth())
        setSize (length + endRoom, breadth);
    else if (! sideBySide && length + endRoom != getHeight())
        setSize (breadth, length + endRoom);
}
