#pragma once

/** How a dialog's screen reports an action of its own to its dialog (message thread). */
class XDialogScreenListener
{
public:
    virtual ~XDialogScreenListener() = default;

    virtual void XdialogScreenAction (int action) = 0;
};
