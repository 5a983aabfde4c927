#pragma once

/**
    The display of control widgets as a widget sees it. A widget finds it by
    casting XGUIComponent::XgetOwningContainer and treats a failed cast as a
    display that does not operate its widgets.

    The control displays of the editors implement it. Message thread only.
*/
class ControlDisplay
{
public:
    virtual ~ControlDisplay() = default;

    /** The display's operating mode; 1 while it operates its widgets. */
    virtual int getDisplayOperatingMode() = 0;
};
