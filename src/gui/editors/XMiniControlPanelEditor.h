#pragma once

#include "gui/editors/XBaseEditor.h"

/**
    The editor of a mini panel and of a CAN panel: the base editor as it is.
    Its buttons and dials are bound by dropping controls onto them, so the
    editor itself takes no drops; pasted objects are placed as the base
    places them. Message thread only.
*/
class XMiniControlPanelEditor : public XBaseEditor
{
public:
    explicit XMiniControlPanelEditor (XBaseContainer* containerToEdit) : XBaseEditor (containerToEdit) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XMiniControlPanelEditor)
};
