/*
 * Chooses the transmitter header component for the shared header list, which does the layout.
 */
#include "gui/editors/XDanteHorTransmitterEditor.h"

#include "gui/views/XDVDanteIOLabelGUIComponent.h"

XDanteHorTransmitterEditor::XDanteHorTransmitterEditor (XBaseContainer* containerToEdit)
    : DanteHeaderListEditor (containerToEdit, XDVDanteHorTransmitterGUIComponent::typeID, true)
{
}
