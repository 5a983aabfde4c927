#pragma once

#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XScrollWindow.h"
#include "model/XComponent.h"

#include <memory>
#include <vector>

class XDanteConnectionDetailDevice;
class XPhysicalDevice;

/**
    What the tabbed set-up dialogs of a compact- or rack-family device share:
    one tab per screen, each screen in a scroll window of its own, a "Done"
    button below, and exactly one screen attached at a time, the current
    tab's. The device screens (XDeviceSetupScreen) get the physical device;
    the Dante screens (XDanteDeviceSetupScreen) get the dialog's Dante
    working device, when it has one, as the interface of a host device.

    The dialog keeps its screens and its selected tab between uses. The
    device is not owned; it is watched, and one destroyed while the dialog
    keeps it is forgotten, so no later tab change attaches it (the attached
    screen lets go on its own). "Done" detaches and ends the dialog with 0.

    Message thread only.
*/
class DeviceSetupTabbedDialog : public XBaseDialog,
                                public juce::TabbedComponent,
                                public juce::Button::Listener,
                                private XComponentDestroyedListener
{
public:
    ~DeviceSetupTabbedDialog() override;

    /** The current tab's screen lets go; the dialog forgets the device. */
    virtual void XreleaseCurrentScreen();

    //==============================================================================
    /** Moves the device from the remembered tab's screen to the new one's;
        nothing while the dialog holds nothing to attach. */
    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    XPhysicalDevice* XgetPhysicalDevice() const noexcept    { return physicalDevice; }

    /** The tab whose screen is attached; -1 when none is. */
    int XgetRememberedTab() const noexcept                  { return rememberedTab; }

    juce::Component& getScreen (int tab)                    { return *screens[(size_t) tab]; }
    XScrollWindow& getScrollWindow (int tab)                { return *scrollWindows[(size_t) tab]; }
    juce::TextButton& getDoneButton() noexcept              { return doneButton; }

    static constexpr int initialWidth = 600, initialHeight = 460;
    static constexpr int tabDepth = 25;

protected:
    DeviceSetupTabbedDialog();

    /** Adds the four tabs every device set-up dialog starts with: "General",
        "Network", "Device Option Configuration", "Resource Usage". */
    void addDeviceScreenTabs();

    /** Adds a tab showing the screen (constructors only, in tab order). */
    void addScreenTab (int captionRow, std::unique_ptr<juce::Component> screen);

    /** Takes the device the screens are given (null: none) and watches it. */
    void setPhysicalDevice (XPhysicalDevice* device);

    /** The remembered tab becomes the current one, and its screen is attached. */
    void attachCurrentTab();

    /** The Dante device the Dante screens get; null in a dialog without them. */
    virtual XDanteConnectionDetailDevice* getDanteDevice() const    { return nullptr; }

private:
    void XcomponentDestroyed (XComponent* component) override;

    /** Whether the dialog holds everything its screens are attached to: the
        device and, with Dante screens, the Dante device. */
    bool isInUse() const;

    void attachScreen (int tab);
    void detachScreen (int tab);

    juce::TextButton doneButton;
    XPhysicalDevice* physicalDevice = nullptr;
    XComponent* watchedDevice = nullptr;
    int rememberedTab = -1;
    bool hasDanteScreens = false;

    // Declared first, so each screen goes before its scroll window.
    std::vector<std::unique_ptr<XScrollWindow>> scrollWindows;
    std::vector<std::unique_ptr<juce::Component>> screens;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceSetupTabbedDialog)
};
