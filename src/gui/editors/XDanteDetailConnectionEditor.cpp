/*
 * Lays out the routing matrix and turns a pin plus a coordinate into a link between two devices.
 * Adding a child, resizing and repaint requests all end in XlayoutMatrix, which hands out block
 * origins in display order, sizes everything and then redraws the cables. Connection and locate
 * requests share findCounterpart, which searches the other devices' blocks using the origins of
 * the last layout.
 */
#include "gui/editors/XDanteDetailConnectionEditor.h"

#include "foundation/XLog.h"
#include "gui/canvas/XGUISystemDanteConnectionDetailIO.h"
#include "gui/editors/DanteEditorCanvas.h"
#include "gui/views/XDVDanteDetailGUIComponent.h"
#include "model/XIO.h"

namespace
{
    // Provisional size of a new component; the layout at the end of XchildAdded replaces it with
    // the size of the whole matrix.
    constexpr int initialWidth = 270, initialHeight = 120;
}

XDanteDetailConnectionEditor::XDanteDetailConnectionEditor (XBaseContainer* containerToEdit)
    : XBaseEditor (containerToEdit)
{
    clearBackgroundColour();
    setMayModify (false);
    setRubberBandDirectionRule (false);
}

bool XDanteDetailConnectionEditor::XinstantiateContainerGUIComponent()
{
    DanteEditorCanvas::showContainerChildren (*this);
    // A cable needs the components at both of its ends, so the links are connected after all
    // children are shown.
    return XreConnectGUIChildComponentLinks();
}

void XDanteDetailConnectionEditor::XchildAdded (XBaseObject* child)
{
    auto* component = DanteEditorCanvas::createComponent (*this, child, XDVDanteDetailGUIComponent::typeID);

    if (component == nullptr)
        return;

    component->XsetComponentSizeAndPosition (0, 0, initialWidth, initialHeight);
    component->XrefreshFromDataModel();
    XlayoutMatrix();
}

// Example: a first device with 2 transmit and 4 receive channels takes 50 columns of pixels (49
// rounded up) and 80 rows (75 rounded up). Its origins are 10, 10 and the next device's are 60,
// 90.
void XDanteDetailConnectionEditor::XlayoutMatrix()
{
    int x = 0, y = 0;
    juce::Array<XDVDanteDetailGUIComponent*> blocks;

    DanteEditorCanvas::forEachInDisplayOrder (*this, [&] (XGUISizableComponent& component)
    {
        auto* block = dynamic_cast<XDVDanteDetailGUIComponent*> (&component);

        if (block == nullptr)
            return;

        block->setMatrixOrigins (x + DanteEditorCanvas::firstChannelOffset, y + DanteEditorCanvas::firstChannelOffset);
        x += DanteEditorCanvas::blockExtent (block->getTransmitChannelCount());
        y += DanteEditorCanvas::blockExtent (block->getReceiveChannelCount());
        blocks.add (block);
    });

    // A second pass is needed because the total size is known only after every block has been
    // counted.
    for (auto* block : blocks)
    {
        block->XsetComponentSize (x, y);

        // The origins may have moved while the size stayed.
        block->resized();
    }

    // setSize calls resized, which lays out again. The comparison ends that recursion, as the
    // nested pass finds the size already right.
    if (x != getWidth() || y != getHeight())
        setSize (x, y);

    // Cable paths come last, when origins and sizes are final.
    for (auto* block : blocks)
        block->XupdateGUIComponentLinkPaths();
}

void XDanteDetailConnectionEditor::XguiRepaintRequestHandler()
{
    XlayoutMatrix();
    repaint();
}

void XDanteDetailConnectionEditor::resized()
{
    XlayoutMatrix();
}

//==============================================================================
XGUIIO* XDanteDetailConnectionEditor::findCounterpart (XGUIComponent* pin, int x, int y, const char* operation)
{
    auto* channel = dynamic_cast<XGUISystemDanteConnectionDetailIO*> (pin);

    if (channel == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError, juce::String ("XDanteDetailConnectionEditor::") + operation
                                                              + ": invalid IO object. Skipped!");
        return nullptr;
    }

    const int kind = channel->XgetBehaviour();

    if (kind != XIO::input && kind != XIO::output)
        return nullptr;

    // The pin's own component is skipped below, so a device is never linked to itself here.
    const auto* own = channel->getOwner();

    // XgetChildByDisplayOrder has to advance order, since the loop does not; the search ends at
    // the first match or when no child is left.
    for (int order = 0;;)
    {
        auto* component = XgetChildByDisplayOrder (order);

        if (component == nullptr)
            return nullptr;

        auto* block = dynamic_cast<XDVDanteDetailGUIComponent*> (component);

        if (block == nullptr || block == own)
            continue;

        // A receive pin already fixes the row, so x picks the transmit column; a transmit pin
        // fixes the column, so y picks the row.
        if (auto* found = kind == XIO::input ? block->XgetOutputIOAtPosition (x) : block->XgetInputIOAtPosition (y))
            return found;
    }
}

void XDanteDetailConnectionEditor::XguiComponentDanteConnectionRequestHandler (XGUIComponent* pin, int x, int y)
{
    auto* counterpart = findCounterpart (pin, x, y, "XguiComponentDanteConnectionRequestHandler");

    if (counterpart == nullptr)
        return;

    // The cast cannot fail here, because findCounterpart returns null for any other kind of pin.
    auto* channel = static_cast<XGUIIO*> (dynamic_cast<XGUISystemDanteConnectionDetailIO*> (pin));
    // The link is always created from the output. If the request came from a receive pin, the
    // counterpart is the output and the pin becomes the input.
    auto* output = channel->XgetBehaviour() == XIO::output ? channel : counterpart;
    auto* input = output == channel ? counterpart : channel;

    if (output->getOwner() == nullptr || input->getOwner() == nullptr)
        return;

    output->XcreateNewOutputLink (output->getOwner()->XgetComponentID(), output->XgetIOIndex(),
                                  input->getOwner()->XgetComponentID(), input->XgetIOIndex());
}

void XDanteDetailConnectionEditor::XguiComponentDanteLocateIOObjectRequestHandler (XGUIComponent* pin, int x, int y,
                                                                                   XGUIComponent*& counterpart)
{
    // The caller's pointer is overwritten even when nothing is found.
    counterpart = findCounterpart (pin, x, y, "XguiComponentDanteLocateIOObjectRequestHandler");
}
