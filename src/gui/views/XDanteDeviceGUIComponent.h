#pragma once

#include "gui/views/XDeviceGUIComponent.h"
#include "gui/widgets/XModalDialogResultListener.h"

/**
    The system-view block of a Dante device. In design mode its popup menu
    holds "Map Physical Device ..." with, as the device allows:

    - "Dante Device Mapping": the plain Dante devices whose receive and
      transmit channel counts equal the device's network inputs and outputs;
    - "Universal Control IP setting": the control IP set-up (999), which
      opens the IP mapping dialog. An empty address clears the control IP,
      the same one keeps it, a new valid one no other device of the project
      uses is set; each of these marks the device modified as one undo step.
      A malformed or duplicate address shows why and opens the dialog again,
      the address unchanged.

    Made by the factory (GUI type 400007) with the Dante device as its model.
    Message thread only.
*/
class XDanteDeviceGUIComponent : public XDeviceGUIComponent,
                                 public XModalDialogResultListener
{
public:
    static constexpr int typeID = 400007;

    enum
    {
        controlIPItem = 999,
        controlIPResult = 100
    };

    explicit XDanteDeviceGUIComponent (XComponent* dataModel);
    ~XDanteDeviceGUIComponent() override;

    bool XbuildPopupMenu (juce::PopupMenu& menu) override;
    void XperformPopupAction (int itemID) override;

    /** The IP mapping dialog's answer (the dialog's cancel is 1). */
    void XmodalDialogResultCallback (int resultID, int value) override;

private:
    juce::Array<juce::uint64> danteDevicesOfSameSize() const;
    void openControlIPDialog();
    void applyControlIP (const juce::String& address);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDanteDeviceGUIComponent)
};
