#pragma once

#include <juce_core/juce_core.h>

class XGUIComponent;

/**
    How a pin reports to the component that owns it. The owner passes each
    call on, unchanged, to its own XGUIComponentListeners (the editor).
    Pins wrap their select requests between the begin and end calls.
*/
class XGUIIOListener
{
public:
    virtual ~XGUIIOListener() = default;

    virtual void XioSelectionChangeBeginHandler() = 0;
    virtual void XioSelectionChangeEndHandler() = 0;
    virtual void XioDeSelectRequestHandler (XGUIComponent* pin) = 0;
    virtual void XioSelectRequestHandler (XGUIComponent* pin) = 0;
    virtual void XioMultipleSelectRequestHandler (XGUIComponent* pin) = 0;
    virtual void XioToggleSelectRequestHandler (XGUIComponent* pin) = 0;

    /** A cable of the pin is leaving the canvas. */
    virtual void XioLinkRemovedHandler (XGUIComponent* cable) = 0;

    /** The routing matrix's requests, in matrix coordinates. */
    virtual void XioDanteConnectionRequestHandler (XGUIComponent* pin, int x, int y) = 0;
    virtual void XioDanteLocateIOObjectRequestHandler (XGUIComponent* pin, int x, int y,
                                                       XGUIComponent*& counterpart) = 0;
};
