#pragma once

#include "containers/XPhysicalDeviceStatusListener.h"
#include "gui/canvas/XGUINamedComponent.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/views/XNVDeviceGUIComponentListener.h"

#include <memory>

class XDeviceProxy;
class XHalvoranDeviceProxy;
class XHalvoranPhysicalDevice;
class XPhysicalDevice;

/**
    The network-view tile of one discovered device (type identifier 410000;
    the family tiles derive from it). Its model is the physical device, not a
    project object: the tile paints the device's picture, an ON/OFF badge,
    its MAC and IP address, model, manufacturer and version, and overlays for
    the device's live state: busy, muted, flashing, firmware recovery,
    sampling-rate error, missing data or TCP trouble, and a progress bar.
    Its popup menu offers to forget an offline device.

    The tile listens to its physical device, which turns its proxy's action
    messages into status calls on the message thread. Requests only the
    display can carry out go to the XNVDeviceGUIComponentListeners.

    Made by the factory with the physical device as its model (the context
    argument, an XBaseObject); owned by the display. A model that is not a
    physical device, or one without proxy, leaves a tile that paints its frame
    and name (and OFF), offers the remove item and ignores status calls.
    Message thread only.
*/
class XNVDeviceGUIComponent : public XGUINamedComponent,
                              public XPhysicalDeviceStatusListener
{
public:
    static constexpr int typeID = 410000;

    /** Status-word bits the tile shows. */
    enum StatusBit
    {
        busyBit = 0,
        flashingBit = 1,
        mutedBit = 2,
        recoveryModeBit = 11,
        samplingRateBit = 12
    };

    /** Extra-word bits: a long operation runs; the compact family adds the rest. */
    enum ExtraBit
    {
        progressBit = 0,
        clockNotSynchronisedBit = 1,
        firmwareOutdatedBit = 2,
        firmwareIncompatibleBit = 3
    };

    /** Data states of the proxy. */
    enum DataState
    {
        dataReady = 1,
        dataTcpError = 2,
        dataMissing = 3
    };

    /** Popup item of every tile. */
    static constexpr int removeDeviceItem = 14;

    /** Registers with a physical device as its status listener and loads its picture. */
    explicit XNVDeviceGUIComponent (XComponent* dataModel);

    /** Leaves the physical device when it still exists. */
    ~XNVDeviceGUIComponent() override;

    //==============================================================================
    /** The named component's initialisation, then component identifier 0 and
        both remembered words -1, so that the next words always apply. */
    void XobjectInitialize() override;

    /** Nothing for an online device with a proxy; else a separator and
        "Remove Device From Dorozoro". Family tiles put their items first. */
    bool XbuildPopupMenu (juce::PopupMenu& menu) override;

    /** Item 14 asks every listener to remove the tile; other ids go to the base. */
    void XperformPopupAction (int itemID) override;

    /** Applies the device's status and extra words where they differ from
        those last applied, then the sizable component's reading. */
    void XobtainDataFromModel() override;

    /** Applies a status word that differs from the last one: busy and muted
        icons, "Flashing" and "FW Recovery" overlays, sampling-rate badge. */
    virtual void XupdateStatusFlags (int word);

    /** Applies an extra word that differs from the last one: the progress bar. */
    virtual void XupdateExtraFlags (int word);

    //==============================================================================
    void XaddListener (XNVDeviceGUIComponentListener* listener);
    void XremoveListener (XNVDeviceGUIComponentListener* listener);

    /** The key of the device's identity; 0 without physical device or proxy. */
    juce::uint64 XgetPhysicalDeviceKey() const;

    /** The proxy's online flag; false without physical device or proxy. */
    bool XisDeviceOnline() const;

    /** The address row of a device: its dotted IP and " (DHCP)" or " (FIXED IP)";
        empty while no address is known (nobody reported one). */
    static juce::String XformatAddressText (const XDeviceProxy& proxy);

    /** Tells every listener, last first, that the device should open for control. */
    void xnotifyListenersAtPosition (XPhysicalDevice* device, int atX, int atY);

    /** For an online compact-family device whose definition checks the clock:
        when the device clock differs from the computer's, asks whether to set
        it and reboot the device, and on Ok queues both. */
    void XcheckDeviceClock();

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Performs item 3 (the family tiles' device set-up), then the double click of the base. */
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    /** An audio-network device's monitoring status while the monitoring server is
        not reached (the tile writes it cut to one row), else the tile's own tooltip. */
    juce::String getTooltip() override;

    //==============================================================================
    void XphysicalDeviceOnlineStatusChanged (DiscoveredDevice*, juce::uint8 online) override;
    void XphysicalDeviceLoadStateChanged (DiscoveredDevice*, int dataState) override;
    void XphysicalDeviceStatusFlagsChanged (DiscoveredDevice*) override;
    void XphysicalDeviceDataStateChanged (DiscoveredDevice*) override;
    void XphysicalDeviceTestStateChanged (DiscoveredDevice*) override;
    void XphysicalDeviceDeleted (DiscoveredDevice*) override;

protected:
    /** The model as a physical device, or null (also once it has gone). */
    XPhysicalDevice* getPhysicalDevice() const noexcept        { return physicalDevice; }
    XHalvoranPhysicalDevice* getFamilyDevice() const;
    XDeviceProxy* getProxy() const;
    XHalvoranDeviceProxy* getFamilyProxy() const;

    /** The proxy's data state; 0 without proxy. */
    int getDataState() const;

    /** The extra word last applied; -1 before the first. */
    int getExtraFlags() const noexcept                         { return extraFlags; }

    /** The device's words as the identity holds them; 0 without. */
    int readStatusWord() const;
    int readExtraWord() const;

    /** Shows one of the tile's icons (made on first need with its image and
        tooltip) or takes it off the tile. */
    void showIcon (std::unique_ptr<juce::ImageComponent>& icon, XGUIStyle::SharedImage image, int hintRow, bool show);

    /** Asks to set the device clock and reboot when it differs; on Ok queues both. */
    void askToSynchroniseClock (XHalvoranPhysicalDevice& device);

    /** Where the detail rows end: below the name plate, the picture and five rows. */
    int getDetailsBottom() const noexcept;

    /** The firmware-upgrade notice over the whole tile. */
    void paintUpgradeOverlay (juce::Graphics& g) const;

    std::unique_ptr<juce::ImageComponent> clockOkIcon, clockWarningIcon;
    std::unique_ptr<juce::ImageComponent> firmwareWarningIcon, firmwareErrorIcon;

private:
    void updateDataStateBadge (int dataState);
    void showOverlay (std::unique_ptr<juce::Label>& overlay, const juce::String& text, bool show);
    void refreshProgress();
    void paintDetails (juce::Graphics& g);
    int valueColumnWidth() const noexcept;
    /** Empty but for a Dante device while the monitoring server is not reached. */
    juce::String getMonitoringUnavailableText() const;
    void layOutIconRow();
    void callTileListeners (const std::function<void (XNVDeviceGUIComponentListener&)>& call);

    XPhysicalDevice* physicalDevice = nullptr;

    juce::Colour tileColour;
    bool showDetails = true;
    juce::Array<XNVDeviceGUIComponentListener*> listeners;
    int statusFlags = -1;
    int extraFlags = -1;

    // The bar reads this on its own timer: a copy of the record's value, taken on the message thread.
    double progressValue = 0.0;

    std::unique_ptr<juce::ImageComponent> busyIcon, mutedIcon;
    std::unique_ptr<juce::Label> dataStateLabel, samplingRateLabel, flashingLabel, recoveryLabel;
    std::unique_ptr<juce::ProgressBar> progressBar;

    juce::Image picture;
    int pictureWidth = 0, pictureHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XNVDeviceGUIComponent)
};
