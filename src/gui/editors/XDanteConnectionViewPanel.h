#pragma once

#include "containers/XPhysicalDanteDeviceStatusListener.h"
#include "containers/XPhysicalDeviceStatusListener.h"
#include "dante/XDanteListeners.h"
#include "gui/editors/XDanteConnectionPanelListener.h"
#include "gui/widgets/XRotatableLabel.h"
#include "gui/widgets/XScrollWindow.h"
#include "proxies/XPhysicalDeviceManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class XDanteConnectionDetailContainer;
class XDanteDetailConnectionEditor;
class XDanteHorTransmitterEditor;
class XDanteOverviewEditor;
class XDanteVerReceiverEditor;

/**
    The Dante view of the main window: the routing matrix of every Dante
    device on the network. Four editors show one Dante connection-detail
    container, one device each: the overview boxes in a collapsible column
    on the left, the transmit headers across the top, the receive headers
    down the left of the matrix and the matrix of receive rows against
    transmit columns, which scrolls the two header lists with it. The user
    drags the bottom of the transmitter list (50 to 600 high) and the right
    of the receiver list (50 to 600 wide).

    The panel keeps the container in step with the discovered devices: a
    Dante device, or a box with a Dante part, gets a detail device while it
    is online and loses it when it goes offline or leaves the registry. It
    also shows the network interface the Dante control-and-monitoring client
    uses and lets the user switch it after a question.

    Made once at start-up and owned by the Console. Thread: the message
    thread; the registry and the devices may call from another thread that
    holds the message-manager lock. When it goes it leaves the registry,
    its devices and the Dante base if they still exist.
*/
class XDanteConnectionViewPanel : public juce::Component,
                                  public XDanteConnectionPanelListener,
                                  public XPhysicalDeviceListener,
                                  public XPhysicalDeviceStatusListener,
                                  public XPhysicalDanteDeviceStatusListener,
                                  public XScrollWindowListener,
                                  public XDanteCMMNetworkListener,
                                  public juce::Button::Listener,
                                  public juce::ComboBox::Listener
{
public:
    static constexpr int detailDeviceTypeID = 702000;
    static constexpr int minimisedWidth = 20;

    XDanteConnectionViewPanel();
    ~XDanteConnectionViewPanel() override;

    /** Collapses the overview column to 20 pixels (with its title turned
        along it) or restores its width. */
    void XsetOverviewMinimised (bool shouldBeMinimised);

    //==============================================================================
    /** The transmitter, receiver and matrix editors lay out again. */
    void XdanteConnectionLayoutChangedHandler() override;

    // The registry: devices added, removed, and given a Dante part.
    void XphysicalDeviceAdded (XPhysicalDevice* device) override;
    void XphysicalDeviceRemoved (XPhysicalDevice* device) override;
    void XphysicalDeviceUpdated (XPhysicalDevice* device) override;

    // A device's online state, and its going away.
    void XphysicalDeviceOnlineStatusChanged (DiscoveredDevice* device, juce::uint8 online) override;
    void XphysicalDeviceDeleted (DiscoveredDevice* device) override;
    void XdanteDeviceOnlineStatusChanged (DiscoveredDevice* device, bool online) override;

    /** The matrix scrolls the receiver list vertically and the transmitter list horizontally. */
    void XscrollWindowMoved (XScrollWindow* window, int x, int y) override;

    /** A resized column keeps its new width or height. */
    void XscrollWindowResized (XScrollWindow* window) override;

    /** Lists the non-empty interface names (item id = position + 1), none selected. */
    void XdanteCMMInterfaceListChangedHandler (const juce::StringArray& interfaceNames) override;

    /** Selects the interface's item silently; no such item changes nothing. */
    void XdanteCMMActiveInterfaceChangedHandler (const juce::String& interfaceName) override;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void resized() override;

    //==============================================================================
    // What tests and the screenshots read.
    XDanteConnectionDetailContainer& getDetailContainer() const noexcept    { return *detailContainer; }
    XDanteOverviewEditor& getOverviewEditor() const noexcept                { return *overviewEditor; }
    XDanteHorTransmitterEditor& getTransmitterEditor() const noexcept       { return *transmitterEditor; }
    XDanteVerReceiverEditor& getReceiverEditor() const noexcept             { return *receiverEditor; }
    XDanteDetailConnectionEditor& getMatrixEditor() const noexcept          { return *matrixEditor; }
    XScrollWindow& getOverviewWindow() noexcept                             { return overviewWindow; }
    XScrollWindow& getTransmitterWindow() noexcept                          { return transmitterWindow; }
    XScrollWindow& getReceiverWindow() noexcept                             { return receiverWindow; }
    XScrollWindow& getMatrixWindow() noexcept                               { return matrixWindow; }
    juce::ResizableBorderComponent& getTransmitterResizer() noexcept        { return *transmitterResizer; }
    juce::ResizableBorderComponent& getReceiverResizer() noexcept           { return *receiverResizer; }
    juce::Label& getOverviewHint() noexcept                                 { return overviewHint; }
    juce::Label& getMatrixHint() noexcept                                   { return matrixHint; }
    juce::Label& getInterfaceCaption() noexcept                             { return interfaceCaption; }
    juce::ComboBox& getInterfaceSelector() noexcept                         { return interfaceSelector; }
    XRotatableLabel& getOverviewTitle() noexcept                            { return overviewTitle; }
    XRotatableLabel& getTransmitterTitle() noexcept                         { return transmitterTitle; }
    XRotatableLabel& getReceiverTitle() noexcept                            { return receiverTitle; }
    juce::ImageButton& getMinimiseButton() noexcept                         { return minimiseButton; }
    juce::ImageButton& getResumeButton() noexcept                           { return resumeButton; }
    bool isOverviewMinimised() const noexcept                               { return minimised; }

private:
    void buildWindows();
    void buildHeaderControls();
    void layOutDivider (int overview, int width, int height);

    /** A detail device for the device, added to the container; false when it cannot be made. */
    bool createDetailDevice (XPhysicalDevice& device);

    /** The container's detail device mapped to the key, or null. */
    XBaseObject* findDetailDevice (juce::uint64 deviceKey) const;

    void removeDetailDevice (DiscoveredDevice& device);
    void deviceSetChanged();
    void showHints (int overviewRow, int matrixRow);
    void leaveRegisteredSources();

    XScrollWindow overviewWindow;
    std::unique_ptr<XDanteOverviewEditor> overviewEditor;
    juce::Label overviewHint, interfaceCaption, matrixHint;
    XRotatableLabel overviewTitle;
    juce::ComboBox interfaceSelector;
    XRotatableLabel transmitterTitle;
    std::unique_ptr<juce::ResizableBorderComponent> transmitterResizer;
    juce::ComponentBoundsConstrainer transmitterLimits;
    XScrollWindow transmitterWindow;
    XRotatableLabel receiverTitle;
    std::unique_ptr<juce::ResizableBorderComponent> receiverResizer;
    juce::ComponentBoundsConstrainer receiverLimits;
    XScrollWindow receiverWindow, matrixWindow;
    std::unique_ptr<XDanteHorTransmitterEditor> transmitterEditor;
    std::unique_ptr<XDanteVerReceiverEditor> receiverEditor;
    std::unique_ptr<XDanteDetailConnectionEditor> matrixEditor;
    std::unique_ptr<XDanteConnectionDetailContainer> detailContainer;
    juce::DrawablePath divider;
    juce::ImageButton minimiseButton { "Minimize" }, resumeButton { "Resume" };

    bool minimised = false;
    int overviewWidth = 320;
    int transmitterHeight = 150;
    int receiverWidth = 150;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDanteConnectionViewPanel)
};
