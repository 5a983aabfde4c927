#pragma once

#include "gui/canvas/XCanvasDialogLauncher.h"
#include "gui/views/XNVDeviceGUIComponent.h"

/**
    A tile whose only own item is "Device Setup...", which opens the set-up
    dialog of its device's kind with the physical device as its subject.
    Message thread only.
*/
class XNVSetupItemDeviceGUIComponent : public XNVDeviceGUIComponent
{
public:
    static constexpr int deviceSetupItem = 3;

    XNVSetupItemDeviceGUIComponent (XComponent* dataModel, XCanvasDialogLauncher::Dialog setupDialog, int titleRow);

    /** Item 3 (always enabled), a separator, then the base menu. */
    bool XbuildPopupMenu (juce::PopupMenu& menu) override;

    /** Item 3 opens the set-up dialog; other ids go to the base. */
    void XperformPopupAction (int itemID) override;

private:
    XCanvasDialogLauncher::Dialog dialog;
    int dialogTitleRow;
};

/** The serial bridge's tile (410010): its set-up dialog, titled "Device Setup". */
class XNVIP232DeviceGUIComponent : public XNVSetupItemDeviceGUIComponent
{
public:
    static constexpr int typeID = 410010;
    explicit XNVIP232DeviceGUIComponent (XComponent* dataModel);
};

/** A plain Dante device's tile (410007): the Dante set-up dialog, titled "Dante Device Setup". */
class XNVDanteDeviceGUIComponent : public XNVSetupItemDeviceGUIComponent
{
public:
    static constexpr int typeID = 410007;
    explicit XNVDanteDeviceGUIComponent (XComponent* dataModel);
};
