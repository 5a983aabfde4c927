#include "gui/views/XDravikDSPDeviceGUIComponent.h"

#include "devices/XDravikDSPDevice.h"
#include "foundation/XLog.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int buttonWidth = 90;
    constexpr int buttonHeight = 20;
    constexpr int bottomGap = 12;

    struct ButtonText { int guiRow, hintRow, pageKind; };

    // In stacking order: controller, scheduler, CAN bus controller, web, associated panels.
    constexpr ButtonText buttonTexts[] { { 720, 36, 2 }, { 719, 35, 1 }, { 867, 206, 5 }, { 718, 34, 0 }, { 825, 36, -1 } };

    enum HintRow
    {
        webPageHintRow = 34,
        schedulerPageHintRow = 35,
        controllerPageHintRow = 36
    };
}

XDravikDSPDeviceGUIComponent::XDravikDSPDeviceGUIComponent (XComponent* dataModel)
    : XHalvoranDeviceGUIComponent (dataModel)
{
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        buttons[i] = std::make_unique<juce::TextButton> (XUtility::XgetGUIText (buttonTexts[i].guiRow));
        buttons[i]->setTooltip (XUtility::XgetHintText (buttonTexts[i].hintRow));
        buttons[i]->addListener (this);
    }
}

XDravikDSPDeviceGUIComponent::~XDravikDSPDeviceGUIComponent()
{
    for (auto& button : buttons)
        button->removeListener (this);
}

XDravikDSPDevice* XDravikDSPDeviceGUIComponent::getRackModel() const
{
    return dynamic_cast<XDravikDSPDevice*> (XgetDataModel());
}

//==============================================================================
void XDravikDSPDeviceGUIComponent::XobjectInitialize()
{
    readButtonFlags();
    XHalvoranDeviceGUIComponent::XobjectInitialize();
    showFlaggedButtons();
}

void XDravikDSPDeviceGUIComponent::XobtainDataFromModel()
{
    const bool changed = readButtonFlags();
    showFlaggedButtons();
    XHalvoranDeviceGUIComponent::XobtainDataFromModel();

    if (changed)
        layoutButtons();
}

bool XDravikDSPDeviceGUIComponent::readButtonFlags()
{
    const auto before = shown;
    shown = {};

    if (auto* device = getRackModel())
    {
        shown[controllerButton] = device->hasProjectRole (XBaseDevice::controllerRole);
        shown[schedulerButton] = device->hasProjectRole (XBaseDevice::schedulerRole);
        shown[canButton] = device->XhasCAN();
        shown[webButton] = device->isWebOptionOn();
        shown[associatedPanelsButton] = device->XhasControlDevices();
    }

    extraBottomHeight = buttonHeight * (int) std::count (shown.begin(), shown.end(), true);
    return shown != before;
}

void XDravikDSPDeviceGUIComponent::showFlaggedButtons()
{
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        if (shown[i])
            addAndMakeVisible (*buttons[i]);
        else
            removeChildComponent (buttons[i].get());
    }
}

void XDravikDSPDeviceGUIComponent::resized()
{
    XHalvoranDeviceGUIComponent::resized();
    layoutButtons();
}

void XDravikDSPDeviceGUIComponent::layoutButtons()
{
    const int x = (getWidth() - buttonWidth) / 2;
    int y = getHeight() - bottomGap;

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        if (! shown[i])
            continue;

        y -= buttonHeight;
        buttons[i]->setBounds (x, y, buttonWidth, buttonHeight);
    }
}

//==============================================================================
bool XDravikDSPDeviceGUIComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    if (auto* device = getRackModel())
    {
        const int before = menu.getNumItems();

        if (device->isWebOptionOn())
            menu.addItem (webPageItem, XUtility::XgetHintText (webPageHintRow));

        if (device->hasProjectRole (XBaseDevice::schedulerRole))
            menu.addItem (schedulerPageItem, XUtility::XgetHintText (schedulerPageHintRow));

        if (device->hasProjectRole (XBaseDevice::controllerRole))
            menu.addItem (controllerPageItem, XUtility::XgetHintText (controllerPageHintRow));

        if (menu.getNumItems() != before)
            menu.addSeparator();
    }

    // The page items show in operating mode too, where the compact menu adds nothing.
    const bool compactMenu = XHalvoranDeviceGUIComponent::XbuildPopupMenu (menu);
    return compactMenu || menu.getNumItems() > 0;
}

void XDravikDSPDeviceGUIComponent::XperformPopupAction (int itemID)
{
    switch (itemID)
    {
        case webPageItem:           requestPage (0); return;
        case schedulerPageItem:     requestPage (1); return;
        case controllerPageItem:    requestPage (2); return;
        default:                    XHalvoranDeviceGUIComponent::XperformPopupAction (itemID); return;
    }
}

void XDravikDSPDeviceGUIComponent::buttonClicked (juce::Button* button)
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (button == buttons[i].get() && buttonTexts[i].pageKind >= 0)
            requestPage (buttonTexts[i].pageKind);
}

void XDravikDSPDeviceGUIComponent::requestPage (int kind)
{
    callListeners ([this, kind] (XGUIComponentListener& l) { l.XguiComponentPageRequestHandler (this, kind); });
}

//==============================================================================
bool XDravikDSPDeviceGUIComponent::XcopyValueToPreset (int preset)
{
    if (auto* device = getRackModel())
        return device->XsetCurrentValueToPreset (preset);

    XUtility::XlogMessageString (XUtility::XlogDebug, "XDravikDSPDeviceGUIComponent::XcopyValueToPreset: Invalid data model");
    return false;
}

bool XDravikDSPDeviceGUIComponent::XremovePreset (int preset)
{
    if (auto* device = getRackModel())
        return device->XremoveModulePresets (preset);

    XUtility::XlogMessageString (XUtility::XlogDebug, "XDravikDSPDeviceGUIComponent::XremovePreset: Invalid data model");
    return false;
}
