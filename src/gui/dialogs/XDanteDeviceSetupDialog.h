#pragma once

#include "gui/dialogs/XDanteDeviceSetupScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"

#include <array>
#include <memory>

class XDanteConnectionDetailDevice;
class XPhysicalDevice;

/**
    The process-wide dialog in which the user inspects and sets up one Dante
    device, one tab per screen, each screen in its own scroll window.

    An opener hands over a device, then shows the dialog with
    XlaunchAsyncModalDialog (the window does not own it): a discovered Dante
    device (XsetDanteDevice), for which the dialog makes and owns a working
    device model mapped to it, or a device model the caller keeps
    (XsetDanteDeviceObject). Exactly one screen at a time holds the device:
    the current tab's, filled anew at each tab change. "Done" lets go of the
    device and ends the dialog with 0.

    The devices handed over are watched: one destroyed while the dialog keeps
    it is forgotten, so it never reaches a screen.

    Message thread only.
*/
class XDanteDeviceSetupDialog final : public XBaseDialog,
                                      public juce::TabbedComponent,
                                      public juce::Button::Listener,
                                      public XDialogInstance<XDanteDeviceSetupDialog>,
                                      private XComponentDestroyedListener
{
public:
    enum Tab { generalTab, networkTab, configTab, channelTab, numTabs };

    XDanteDeviceSetupDialog();
    ~XDanteDeviceSetupDialog() override;

    /** Makes a working device model mapped to the discovered device and gives
        it to the current tab's screen; the previous working device is deleted. */
    void XsetDanteDevice (XPhysicalDevice* physicalDevice);

    /** Gives a device model the caller keeps to the current tab's screen;
        any working device is deleted. Null lets go of the device. */
    void XsetDanteDeviceObject (XDanteConnectionDetailDevice* device);

    /** The current tab's screen lets go; the dialog forgets every device. */
    void XclearDanteDevice();

    //==============================================================================
    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    XDanteDeviceSetupScreen& getScreen (int tab)                 { return *screens[(size_t) tab]; }
    XScrollWindow& getScrollWindow (int tab)                     { return *scrollWindows[(size_t) tab]; }
    juce::TextButton& getDoneButton() noexcept                   { return doneButton; }
    int getHolderIndex() const noexcept                          { return holderIndex; }
    XDanteConnectionDetailDevice* getWorkingDevice() const noexcept { return workingDevice.get(); }
    XPhysicalDevice* getSourceDevice() const noexcept            { return sourceDevice; }
    XDanteConnectionDetailDevice* getDirectDevice() const noexcept { return directDevice; }

    static constexpr int initialWidth = 600, initialHeight = 460;
    static constexpr int tabDepth = 25;

private:
    void XcomponentDestroyed (XComponent* component) override;

    /** The device the screens get: the direct one, else the working one. */
    XDanteConnectionDetailDevice* heldDevice() const;

    /** The current tab's screen takes the device. */
    void attachToCurrentTab (XDanteConnectionDetailDevice* device);

    void setDirectDevice (XDanteConnectionDetailDevice* device);
    void setSourceDevice (XPhysicalDevice* device);

    juce::TextButton doneButton;
    XDanteConnectionDetailDevice* directDevice = nullptr;
    XComponent* watchedDirect = nullptr;
    XPhysicalDevice* sourceDevice = nullptr;
    XComponent* watchedSource = nullptr;
    std::unique_ptr<XDanteConnectionDetailDevice> workingDevice;
    int holderIndex = -1;

    // Declared first, so each screen goes before its scroll window.
    std::array<std::unique_ptr<XScrollWindow>, numTabs> scrollWindows;
    std::array<std::unique_ptr<XDanteDeviceSetupScreen>, numTabs> screens;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDanteDeviceSetupDialog)
};
