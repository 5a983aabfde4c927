#pragma once

/**
    Told when a side panel of the main window changed its size or collapsed
    state, so that the window can tile its panels again. The reason names the
    panel: 0 the component library, 1 the property panel, 2 a page list.
    Not owned by the panels that call it; message thread only.
*/
class XTopLevelPanelResizeListener
{
public:
    virtual ~XTopLevelPanelResizeListener() = default;

    virtual void XtopLevelPanelResized (int reason) = 0;
};
