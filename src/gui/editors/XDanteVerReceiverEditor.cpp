/*
 * Builds the receive-header list purely by telling the base editor which header type to list.
 */
#include "gui/editors/XDanteVerReceiverEditor.h"

#include "gui/views/XDVDanteIOLabelGUIComponent.h"

XDanteVerReceiverEditor::XDanteVerReceiverEditor (XBaseContainer* containerToEdit)
    : DanteHeaderListEditor (containerToEdit, XDVDanteVerReceiverGUIComponent::typeID, false)
{
}
