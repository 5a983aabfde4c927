#pragma once

#include "devices/XDravikBaseDevice.h"

/**
    A device the system knows only by its definition: the rack device base
    with its own element ("GENERIC_DEVICE"), a 250 x 120 box, the generic
    network-view object (410000) whatever its definition names, and control
    panels read from the panel file its definition's CHILD names in the
    application data folder's "ThirdPartyControlScreen" folder.

    Made by the factory (701004, 701006, 701007); owned by its project; owns
    its panels. Message thread only. A missing panel file gives no panels
    and no message; a panel that cannot be made or read is logged.
*/
class XGenericDevice final : public XDravikBaseDevice
{
public:
    /** The folder, below the application data folder, that holds the panel files. */
    static constexpr const char* panelFolderName = "ThirdPartyControlScreen";

    explicit XGenericDevice (DiscoveredDevice* physicalDevice = nullptr);

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** Its panels show in its own editor: nothing to make here; true. */
    bool XcreateObjectControlPanel (juce::Component* parentComponent, int& panelKind,
                                    juce::OwnedArray<XBaseObject>& panels, juce::StringArray& panelNames) override;

    /** Adds a rack control panel for every "DRAVIK_PANEL" of the panel file
        (a general XML file) and answers the last one; null without CHILD,
        without a readable panel file, or when a panel fails (those added
        stay). A CHILD that is not a plain file name is refused and logged. */
    XBaseObject* XcreateDefaultChild() override;

    int XgetNetworkViewGUIObjectID() const override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGenericDevice)
};
