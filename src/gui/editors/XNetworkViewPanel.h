#pragma once

#include "gui/editors/XBaseTitleBarPanel.h"
#include "gui/editors/XNetworkViewDisplayListener.h"
#include "gui/editors/XPanelListener.h"

#include <map>
#include <memory>

class XEditorPanel;
class XNetworkViewDisplay;
class XNetworkViewPanelListener;
class XSchematicContainer;

/**
    The network view: a panel without title bar that shows the canvas of
    discovered devices (XNetworkViewDisplay, not owned) in its scrolling area,
    with four buttons along the top right: "Create New Project from Selected
    Device(s)" (enabled while tiles are selected; the keys go to the
    XNetworkViewPanelListeners, not owned), "Sync Clock to All Devices",
    "Remove All Offline Devices" and a refresh button that asks every device
    to report again unless the system works offline.

    A DSP device's tile may ask to control the device live: the panel then
    builds a copy of the device's schematic from what its proxy read, and
    shows it in a floating editor panel of 500 x 400 at the tile's position,
    online for that device, not modifiable, zoomed to 0.7 and titled with the
    device name. One such panel per device; it and its schematic are owned
    here until the user closes it (deleted once the close has returned) or
    the network view goes. Message thread only.
*/
class XNetworkViewPanel : public XBaseTitleBarPanel,
                          public XPanelListener,
                          public XNetworkViewDisplayListener,
                          public juce::Button::Listener
{
public:
    static constexpr juce::uint32 removeOfflineColour = 0xffffc0cb;

    XNetworkViewPanel();
    ~XNetworkViewPanel() override;

    //==============================================================================
    /** Shows the display (null: none) and listens to it instead of the old one. */
    virtual void XsetNetworkViewDisplay (XNetworkViewDisplay* display);
    XNetworkViewDisplay* getNetworkViewDisplay() const noexcept    { return display; }

    /** Null and listeners already listed are ignored. */
    void XaddListener (XNetworkViewPanelListener* listener);
    void XremoveListener (XNetworkViewPanelListener* listener);

    //==============================================================================
    /** Opens the device for control (see the class note); nothing for a device
        that is no DSP device with a defined proxy, one already open, or one
        whose schematic is empty or does not load. */
    void XopenDeviceControlRequest (XBaseObject* device, int x, int y) override;

    /** Shows the schematic in a new editor panel of this panel; null without
        schematic or editor. The caller keeps the schematic. */
    XEditorPanel* xopenDeviceControlPanel (const juce::String& deviceName, juce::uint64 keyOfDevice,
                                           const juce::String& definitionName, const juce::String& processorName,
                                           int x, int y, XSchematicContainer* schematic);

    /** The open control panel of the device, or null. */
    XEditorPanel* getDeviceControlPanel (juce::uint64 keyOfDevice) const;
    XSchematicContainer* getDeviceControlSchematic (juce::uint64 keyOfDevice) const;
    int getNumDeviceControlPanels() const noexcept          { return (int) controlPanels.size(); }

    //==============================================================================
    void XnetworkViewSelectionChanged (bool hasSelection) override;

    /** A device control panel closes: it leaves the panel at once and is
        deleted, with its schematic, once the caller has returned. */
    void XpanelCloseHandler (juce::Component* panel) override;
    void XpanelSaveRequestHandler (juce::Component*) override        {}
    void XpanelActivateRequestHandler (juce::Component*) override    {}
    void XpanelPresetChangedHandler (juce::uint16) override          {}

    void buttonClicked (juce::Button* button) override;

    /** Lays out the display and the buttons; open control panels are kept inside. */
    void resized() override;

    juce::TextButton& getNewProjectButton() noexcept        { return newProjectButton; }
    juce::TextButton& getRemoveOfflineButton() noexcept     { return removeOfflineButton; }
    juce::TextButton& getClockButton() noexcept             { return clockButton; }
    juce::ImageButton& getRefreshButton() noexcept          { return refreshButton; }

private:
    void refreshDevices();

    XNetworkViewDisplay* display = nullptr;
    juce::TextButton newProjectButton, removeOfflineButton, clockButton;
    juce::ImageButton refreshButton;
    juce::Array<XNetworkViewPanelListener*> listeners;

    // A panel shows the schematic under the same key, so it goes first.
    std::map<juce::uint64, std::unique_ptr<XSchematicContainer>> schematics;
    std::map<juce::uint64, std::unique_ptr<XEditorPanel>> controlPanels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XNetworkViewPanel)
};
