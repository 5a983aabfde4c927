#pragma once

class XControlBaseComponent;

/**
    Told by a panel control about its value and its availability: the widgets
    that show the control implement it. A control calls its listeners on the
    message thread, the last added first; a listener may remove itself while
    it is being told.
*/
class XControlComponentListener
{
public:
    virtual ~XControlComponentListener() = default;

    /** The control became available (true) or unavailable (false); the
        widget hides or shows its unavailable overlay. */
    virtual void XcontrolStatusChanged (XControlBaseComponent* component, bool available) = 0;

    /** The control's value or its text changed; the widget repaints. */
    virtual void XcontrolValueChanged (XControlBaseComponent* component) = 0;
};
