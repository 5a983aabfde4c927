#pragma once

#include "gui/editors/XBaseEditor.h"

/**
    The editor of a wall panel: the base editor as it is. Its items are bound
    by dropping controls onto them, so the editor itself takes no drops;
    pasted objects are placed as the base places them. Message thread only.
*/
class XPelmaControlPanelEditor : public XBaseEditor
{
public:
    explicit XPelmaControlPanelEditor (XBaseContainer* containerToEdit) : XBaseEditor (containerToEdit) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XPelmaControlPanelEditor)
};
