#pragma once

#include "gui/editors/DanteHeaderListEditor.h"

/**
    The receiver list of the Dante connection view: the devices' receive
    headers one below the other from y = 0, each listing its receive
    channels as rows beside the matching rows of the routing matrix, all as
    wide as the list (see DanteHeaderListEditor).
*/
class XDanteVerReceiverEditor final : public DanteHeaderListEditor
{
public:
    explicit XDanteVerReceiverEditor (XBaseContainer* containerToEdit);

    void XlayoutReceivers()                                 { layOutHeaders(); }
};
