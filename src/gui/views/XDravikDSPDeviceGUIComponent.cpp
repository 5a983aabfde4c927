/*
 * Adds page buttons and page menu items to a rack DSP device's block and turns a choice into a
 * page request to the listeners. readButtonFlags takes the device's roles and options into shown
 * and the extra height; showFlaggedButtons and layoutButtons then work from shown alone, so the
 * flags have to be read first. Menu items and buttons meet in requestPage. The associated panels
 * button opens an asynchronous menu instead, and its result is checked against the device again
 * before requestedPanel is set for the length of one request.
 */
#include "gui/views/XDravikDSPDeviceGUIComponent.h"

#include "devices/XDravikControlDevice.h"
#include "devices/XDravikDSPDevice.h"
#include "foundation/XLog.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int buttonWidth = 90;
    constexpr int buttonHeight = 20;
    constexpr int bottomGap = 12;

    // Each entry belongs to the button with the same index in ButtonIndex, so the table and that
    // enum must change together. A pageKind of -1 marks a button that opens a menu and no page of
    // its own.
    struct ButtonText { int guiRow, hintRow, pageKind; };

    // In stacking order: controller, scheduler, CAN bus controller, web, associated panels.
    constexpr ButtonText buttonTexts[] { { 720, 36, 2 }, { 719, 35, 1 }, { 867, 206, 5 }, { 718, 34, 0 }, { 825, 36, -1 } };

    constexpr int editPanelDesignRow = 826;
    constexpr juce::uint16 builtInPanelID = 0xFFFF;

    enum PanelPageKind
    {
        attachedPanelPage = 3,
        builtInPanelPage = 4
    };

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
    // The buttons exist for the component's whole life, and only their place as child components
    // changes. getButton can therefore return a reference to one that is not shown.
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
    // The flags come first so that extraBottomHeight already has its new value when the base class
    // initialises.
    readButtonFlags();
    XHalvoranDeviceGUIComponent::XobjectInitialize();
    showFlaggedButtons();
}

void XDravikDSPDeviceGUIComponent::XobtainDataFromModel()
{
    // The result is kept because the layout waits until the base class has taken its data. With
    // unchanged flags the buttons stay in place, and a change of size reaches them through
    // resized().
    const bool changed = readButtonFlags();
    showFlaggedButtons();
    XHalvoranDeviceGUIComponent::XobtainDataFromModel();

    if (changed)
        layoutButtons();
}

bool XDravikDSPDeviceGUIComponent::readButtonFlags()
{
    const auto before = shown;
    // Clearing first means that without a rack model every flag is false and the extra height is
    // zero.
    shown = {};

    if (auto* device = getRackModel())
    {
        shown[controllerButton] = device->hasProjectRole (XBaseDevice::controllerRole);
        shown[schedulerButton] = device->hasProjectRole (XBaseDevice::schedulerRole);
        shown[canButton] = device->XhasCAN();
        shown[webButton] = device->isWebOptionOn();
        shown[associatedPanelsButton] = device->XhasControlDevices();
    }

    // Three shown buttons ask for 3 * 20 = 60 pixels; bottomGap is not part of this sum.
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
    // In a block 150 wide and 200 high the buttons start at x = 30; the first shown one gets y =
    // 200 - 12 - 20 = 168 and the next 148. A hidden button takes no slot, so the stack has no
    // holes.
    const int pointX = (getWidth() - buttonWidth) / 2;
    int pointY = getHeight() - bottomGap;

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        if (! shown[i])
            continue;

        pointY -= buttonHeight;
        buttons[i]->setBounds (pointX, pointY, buttonWidth, buttonHeight);
    }
}

//==============================================================================
bool XDravikDSPDeviceGUIComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    if (auto* device = getRackModel())
    {
        // Comparing the count before and after tells whether a page item was added, so a device
        // that hosts none of the pages gets no separator here.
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
    // The count includes items the caller had put in already, so these alone also make the result
    // true.
    return compactMenu || menu.getNumItems() > 0;
}

void XDravikDSPDeviceGUIComponent::XperformPopupAction (int itemID)
{
    // The numbers are the page kinds that the matching buttons carry in buttonTexts, so both ways
    // open the same page.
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
    if (button == buttons[associatedPanelsButton].get())
    {
        showAssociatedPanelsMenu();
        return;
    }

    // The CAN bus controller page, kind 5, is requested through this loop and has no menu item.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (button == buttons[i].get() && buttonTexts[i].pageKind >= 0)
            requestPage (buttonTexts[i].pageKind);
}

juce::PopupMenu XDravikDSPDeviceGUIComponent::buildAssociatedPanelsMenu() const
{
    juce::PopupMenu menu;

    if (auto* device = getRackModel())
    {
        const auto& attached = device->getAttachedControlDevices();

        // The item ID comes from the position in the attached list and not from the number of
        // items added. If the second of three devices is of another class, the menu holds IDs 1
        // and 3, and openAssociatedPanel still finds the right entry. Zero stays free because JUCE
        // reports it for a dismissed menu.
        for (int i = 0; i < attached.size(); ++i)
            if (auto* panel = dynamic_cast<XDravikControlDevice*> (attached[i]))
                menu.addItem (i + 1, XUtility::XgetGUIText (editPanelDesignRow) + panel->XgetName());
    }

    return menu;
}

void XDravikDSPDeviceGUIComponent::showAssociatedPanelsMenu()
{
    // The menu outlives this call and the block may be deleted while it is open; the SafePointer
    // then turns null and the choice is dropped.
    juce::Component::SafePointer<XDravikDSPDeviceGUIComponent> self (this);
    buildAssociatedPanelsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (buttons[associatedPanelsButton].get()),
                                               [self] (int itemID)
                                               {
                                                   if (self != nullptr)
                                                       self->openAssociatedPanel (itemID);
                                               });
}

void XDravikDSPDeviceGUIComponent::openAssociatedPanel (int itemID)
{
    auto* device = getRackModel();
    // A dismissed menu gives 0 and so index -1, which the range test below rejects.
    const int index = itemID - 1;

    // The device's lists may have changed while the menu was open.
    if (device == nullptr || ! juce::isPositiveAndBelow (index, device->getAttachedControlDevices().size()))
        return;

    auto* panel = dynamic_cast<XDravikControlDevice*> (device->getAttachedControlDevices()[index]);

    if (panel == nullptr)
        return;

    // The ID is read at the panel's own index, so the two lists must run in step.
    const auto& ids = device->getAttachedControlDeviceIDs();
    const int kind = ids[index] == builtInPanelID ? builtInPanelPage : attachedPanelPage;

    // A page request carries only a kind, so the panel has to be set before the call for listeners
    // to fetch it. A listener that put the work off until later would find null.
    requestedPanel = panel;
    requestPage (kind);
    requestedPanel = nullptr;
}

void XDravikDSPDeviceGUIComponent::requestPage (int kind)
{
    callListeners ([this, kind] (XGUIComponentListener& l) { l.XguiComponentPageRequestHandler (this, kind); });
}

//==============================================================================
bool XDravikDSPDeviceGUIComponent::XcopyValueToPreset (int preset)
{
    // False can be the device's own answer or mean that there is no rack model; only the second
    // case is logged here.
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
