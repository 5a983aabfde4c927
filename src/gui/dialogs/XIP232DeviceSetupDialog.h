#pragma once

#include "gui/dialogs/XDeviceSetupScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"
#include "model/XComponent.h"

#include <array>
#include <memory>

class XPhysicalDevice;

/**
    The process-wide dialog in which the user inspects and sets up one serial
    bridge: tabs General, Network and Serial Interface, each screen in its
    own scroll window.

    An opener hands over the bridge (setPhysicalDevice), calls
    XupdateCurrentScreen, then shows the dialog with XlaunchAsyncModalDialog
    (the window does not own it). Exactly one screen at a time is attached to
    the bridge: the current tab's, attached anew at each tab change, so a tab
    left while editing drops its edits. "Done" detaches and ends the dialog
    with 0. A window closed otherwise leaves the screen attached until the
    next opening attaches it to the next bridge.

    The bridge is watched: one destroyed while the dialog keeps it is
    forgotten, so it never reaches a screen.

    Message thread only.
*/
class XIP232DeviceSetupDialog final : public XBaseDialog,
                                      public juce::TabbedComponent,
                                      public juce::Button::Listener,
                                      public XDialogInstance<XIP232DeviceSetupDialog, XDialogRank::serialBridgeSetup>,
                                      private XComponentDestroyedListener
{
public:
    enum Tab { generalTab, networkTab, serialTab, numTabs };

    static constexpr int initialWidth = 600, initialHeight = 500;
    static constexpr int tabDepth = 25;

    XIP232DeviceSetupDialog();
    ~XIP232DeviceSetupDialog() override;

    /** The bridge the next XupdateCurrentScreen attaches; not owned, may be null. */
    void setPhysicalDevice (XPhysicalDevice* device);
    XPhysicalDevice* getPhysicalDevice() const noexcept         { return physicalDevice; }

    /** Remembers the current tab and attaches its screen to the bridge. */
    void XupdateCurrentScreen();

    /** Detaches the current tab's screen and forgets the bridge. */
    void XreleaseCurrentScreen();

    //==============================================================================
    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    XDeviceSetupScreen& getScreen (int tab)                     { return *screens[(size_t) tab]; }
    XScrollWindow& getScrollWindow (int tab)                    { return *scrollWindows[(size_t) tab]; }
    juce::TextButton& getDoneButton() noexcept                  { return doneButton; }

    /** The tab whose screen is attached, or -1. */
    int getAttachedTab() const noexcept                         { return attachedTab; }

private:
    void XcomponentDestroyed (XComponent* component) override;

    void attachScreen (int tab);
    void detachScreen (int tab);

    XPhysicalDevice* physicalDevice = nullptr;
    int attachedTab = -1;
    juce::TextButton doneButton;

    // Declared first, so each screen goes before its scroll window.
    std::array<std::unique_ptr<XScrollWindow>, numTabs> scrollWindows;
    std::array<std::unique_ptr<XDeviceSetupScreen>, numTabs> screens;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XIP232DeviceSetupDialog)
};
