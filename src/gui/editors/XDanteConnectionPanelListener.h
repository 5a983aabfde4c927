#pragma once

/**
    Told by the Dante overview that the order or the set of its devices
    changed, so that the other views of the same devices lay out again.
    Message thread.
*/
class XDanteConnectionPanelListener
{
public:
    virtual ~XDanteConnectionPanelListener() = default;
    virtual void XdanteConnectionLayoutChangedHandler() = 0;
};
