#pragma once

#include "gui/editors/DanteHeaderListEditor.h"

/**
    The transmitter list of the Dante connection view: the devices' transmit
    headers side by side from x = 0, each listing its transmit channels as
    columns above the matching columns of the routing matrix, all as high as
    the list (see DanteHeaderListEditor).
*/
class XDanteHorTransmitterEditor final : public DanteHeaderListEditor
{
public:
    explicit XDanteHorTransmitterEditor (XBaseContainer* containerToEdit);

    void XlayoutTransmitters()                              { layOutHeaders(); }
};
