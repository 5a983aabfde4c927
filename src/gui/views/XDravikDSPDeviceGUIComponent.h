#pragma once

#include "gui/views/XHalvoranDeviceGUIComponent.h"

class XDravikDSPDevice;

/**
    The system-view block of a rack DSP device: the compact block's menu,
    preceded in any mode by the project pages its device hosts ("Edit
    Project Web Interface Configuration", "... Scheduler ...", "... Universal
    Controller ..."), and a stack of 90 x 20 buttons centred at its bottom,
    one for each page the device offers: from 32 pixels above the bottom
    edge upward, controller, scheduler, CAN bus controller, web interface and
    the associated touch panels. Each shown button adds 20 to the block's
    minimum height. Pages open through the listeners' page requests (0 web,
    1 scheduler, 2 controller, 5 CAN bus controller). The associated touch
    panels button offers the attached rack control devices' designs
    ("Edit Lumora Design : " and the name); the chosen one opens through a
    page request of kind 3 (4 for the built-in panel) during which
    getRequestedPanel names it.

    Made by the factory (GUI type 400008) with the rack DSP device as its
    model. Message thread only.
*/
class XDravikDSPDeviceGUIComponent final : public XHalvoranDeviceGUIComponent,
                                           private juce::Button::Listener
{
public:
    static constexpr int typeID = 400008;

    /** Its page items, before the compact ones. */
    enum PageItem
    {
        webPageItem = 56,
        schedulerPageItem = 57,
        controllerPageItem = 58
    };

    /** The buttons, in the order they stack upward. */
    enum ButtonIndex
    {
        controllerButton,
        schedulerButton,
        canButton,
        webButton,
        associatedPanelsButton,
        numButtons
    };

    explicit XDravikDSPDeviceGUIComponent (XComponent* dataModel);
    ~XDravikDSPDeviceGUIComponent() override;

    void XobjectInitialize() override;

    /** The buttons follow the device's options; laid out again when they changed. */
    void XobtainDataFromModel() override;

    /** The page items (any mode), then the compact menu. */
    bool XbuildPopupMenu (juce::PopupMenu& menu) override;
    void XperformPopupAction (int itemID) override;

    /** The card layout, then the buttons. */
    void resized() override;

    bool XcopyValueToPreset (int preset) override;
    bool XremovePreset (int preset) override;

    /** The button, shown or not. */
    juce::TextButton& getButton (ButtonIndex index)  { return *buttons[(size_t) index]; }

    /** The menu the associated touch panels button shows: item n + 1 for
        the n-th attached device that is a rack control device. */
    juce::PopupMenu buildAssociatedPanelsMenu() const;

    /** Asks the listeners to open the design of the menu's item (0: none). */
    void openAssociatedPanel (int itemID);

    /** The rack control device whose design a page request of kind 3 or 4
        asks for, while the listeners handle it; null otherwise. */
    XBaseDevice* getRequestedPanel() const noexcept  { return requestedPanel; }

private:
    XDravikDSPDevice* getRackModel() const;

    /** Reads which buttons show; true when that changed. */
    bool readButtonFlags();
    void showFlaggedButtons();
    void layoutButtons();
    void buttonClicked (juce::Button* button) override;
    void requestPage (int kind);
    void showAssociatedPanelsMenu();

    std::array<std::unique_ptr<juce::TextButton>, numButtons> buttons;
    std::array<bool, numButtons> shown {};
    XBaseDevice* requestedPanel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDravikDSPDeviceGUIComponent)
};
