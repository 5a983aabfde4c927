/*
 * Paints a project device's block with its mapping state, and builds and carries out the menu that
 * maps it to a physical device. Menu and choice are tied together by mappingCandidates:
 * fillMappingSubmenu stores the offered keys and derives item ids from their positions, and
 * performMappingItem turns an id back into a key, so it is meaningful only for the submenu built
 * last. The mapping state is not cached; isShownMapped and getMappingLines ask the device each
 * time, which is why a repaint is enough after a change. The height reserved for the text lines is
 * worked out again before the base class initialises or reads the model.
 */
#include "gui/views/XDeviceGUIComponent.h"
#include "gui/widgets/TextFitting.h"

#include "containers/DiscoveredDevice.h"
#include "containers/XBaseDevice.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/canvas/ArrangeMenuItems.h"
#include "gui/canvas/NamedPicture.h"
#include "model/XNamedComponent.h"

namespace
{
    constexpr int operatingModeValue = 1;
    constexpr int controlLineRoom = 10;
    constexpr int lineHeight = 15;
    constexpr float lineFontHeight = 11.0f;

    enum GUIRow
    {
        mapPhysicalDeviceRow = 246,
        noDeviceAvailableRow = 255,
        cardMismatchRow = 675
    };

    enum MessageRow
    {
        deviceQuoteRow = 12,
        alreadyMappedRow = 456
    };

    const juce::Colour deviceFill { 0xFFC0C0C0 };
    const juce::Colour unmappedFill = juce::Colour (0xFFA0A0A0).withAlpha (0.6f);
    const juce::Colour knownText { 0xFF808080 };
    const juce::Colour missingText { 0xFFA52A2A };
}

XDeviceGUIComponent::XDeviceGUIComponent (XComponent* dataModel)
    : XGUICardConnectivityComponent (dataModel)
{
    setBaseMinimumSize (100, 70);
    minimumWidth = 100;
    maximumWidth = 300;
    minimumHeight = 70;
    maximumHeight = 800;
}

XBaseDevice* XDeviceGUIComponent::getDeviceModel() const
{
    return dynamic_cast<XBaseDevice*> (XgetDataModel());
}

//==============================================================================
void XDeviceGUIComponent::XobjectInitialize()
{
    // Comes before the base initialisation so that the base already finds the bottom reserve this
    // device needs.
    updateExtraHeight();
    XGUICardConnectivityComponent::XobjectInitialize();
    setLabelColour (juce::Colours::black);

    // If the picture cannot be loaded, the block keeps whatever picture it has.
    if (auto* device = getDeviceModel())
        if (const auto newPicture = NamedPicture::load (device->XgetDeviceImageName()); newPicture.isValid())
            setPicture (newPicture);

    setBorderColour (juce::Colours::black);
    setFillColour (deviceFill);
    // A derived class that wants the look off has to clear this after calling this method, since
    // each initialisation switches it on.
    mappingLook = true;
}

void XDeviceGUIComponent::XobtainDataFromModel()
{
    updateExtraHeight();
    XGUICardConnectivityComponent::XobtainDataFromModel();
}

void XDeviceGUIComponent::updateExtraHeight()
{
    // The value is assigned, not added to, so repeated calls do not make the block grow. With an
    // extraBottomHeight of 20, a device with both maps gets 30 and a device with one map or none
    // gets 20.
    if (auto* device = getDeviceModel())
        extraHeight = extraBottomHeight + (device->XhasConfigMap() && device->XhasControlMap() ? controlLineRoom : 0);
}

//==============================================================================
bool XDeviceGUIComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    if (XgetOperatingMode() != operatingModeValue && isEditable())
        ArrangeMenuItems::addTo (menu);

    return true;
}

void XDeviceGUIComponent::XperformPopupAction (int itemID)
{
    // An id that is no arrange item gives an empty request and falls through to the base class.
    if (auto request = ArrangeMenuItems::requestFor (itemID))
        callListeners (request);
    else
        XGUICardConnectivityComponent::XperformPopupAction (itemID);
}

//==============================================================================
void XDeviceGUIComponent::addMappingSubmenu (juce::PopupMenu& menu, const juce::Array<juce::uint64>& candidateKeys,
                                             bool showModel, bool onlyWhileResolved)
{
    juce::PopupMenu submenu;

    if (fillMappingSubmenu (submenu, candidateKeys, showModel, onlyWhileResolved))
        menu.addSubMenu (XTextLookup::XgetInstance().XgetGUIText (mapPhysicalDeviceRow), submenu);
}

bool XDeviceGUIComponent::fillMappingSubmenu (juce::PopupMenu& submenu, const juce::Array<juce::uint64>& candidateKeys,
                                              bool showModel, bool onlyWhileResolved)
{
    auto* device = getDeviceModel();

    if (device == nullptr || ! device->XhasConfigMap())
        return false;

    // Keys and flags are replaced together, because an index taken from an item id is used for
    // both.
    mappingCandidates = candidateKeys;
    cardMatchFlags.clearQuick();
    auto* registry = DiscoveredDeviceRegistry::getInstance();

    for (int i = 0; i < mappingCandidates.size(); ++i)
    {
        const auto key = mappingCandidates[i];
        auto* physical = registry != nullptr ? registry->XgetPhysicalDevice (key) : nullptr;
        // A flag is added even for a key that is no longer registered, before that key is skipped;
        // otherwise the later flags would shift against their keys.
        cardMatchFlags.add (physical != nullptr && candidateCardsMatch (*physical));

        if (physical == nullptr)
            continue;

        auto text = physical->XgetDeviceName();

        if (showModel)
            text << " (" << physical->getModelName() << ")";

        text << " <" << macTextOf (*physical) << ">";

        if (! cardMatchFlags.getLast())
            text << " " << (physical->XisDeviceOnline() ? "" : "[OFF] ")
                 << XTextLookup::XgetInstance().XgetGUIText (cardMismatchRow);
        else if (! physical->XisDeviceOnline())
            text << " [OFF]";

        // The id comes from the key's position, not from the number of entries shown: if the key
        // at index 1 is skipped, the one at index 2 still gets 1000003 and resolves to the right
        // device.
        submenu.addItem (firstCandidateItem + i, text, true, isCandidateMapped (*device, key, onlyWhileResolved));
    }

    if (mappingCandidates.isEmpty())
        submenu.addItem (noDeviceItem, XTextLookup::XgetInstance().XgetGUIText (noDeviceAvailableRow), false);

    return true;
}

bool XDeviceGUIComponent::candidateCardsMatch (const DiscoveredDevice&) const
{
    return true;
}

bool XDeviceGUIComponent::candidateMatchedCards (int index) const
{
    // JUCE's array returns a default value, here false, for an index out of range, so callers need
    // no check of their own.
    return cardMatchFlags[index];
}

bool XDeviceGUIComponent::performMappingItem (int itemID, const juce::String& familyName, bool onlyWhileResolved)
{
    const auto prefix = familyName + "->XperformPopupAction ";

    // The placeholder is added disabled; its id is still consumed here, so it does not travel on
    // to the base class.
    if (itemID == noDeviceItem)
    {
        XUtility::XlogMessageString (XUtility::XlogDebug, prefix + "ID pressed : " + juce::String (itemID));
        return true;
    }

    // Accepts 1000001 to 2000000, which stand for indexes 0 to 999999. Anything else is handed
    // back to the caller as not handled.
    if (itemID < firstCandidateItem || itemID >= firstCandidateItem + 1000000)
        return false;

    const int index = itemID - firstCandidateItem;
    auto* device = getDeviceModel();

    // Guards against an id that the last candidate list does not cover, and against a model that
    // is no device. True is returned all the same, since the id belongs to the mapping range.
    if (index >= mappingCandidates.size() || device == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogDebug, prefix + "Unable to map device : ");
        return true;
    }

    const auto key = mappingCandidates[index];

    // The same test that set the tick, with the same onlyWhileResolved value, decides between
    // unmapping and mapping. Callers must pass the value they built the menu with, or a ticked
    // entry could map again instead of unmapping.
    if (isCandidateMapped (*device, key, onlyWhileResolved))
    {
        device->XunmapPhysicalDevice();
    }
    else if (auto* holder = findOtherDeviceMappedTo (*device, key))
    {
        // Both would be compiled for it and loaded into it, the second undoing the first.
        auto* named = dynamic_cast<const XNamedComponent*> (holder);
        // The holder is found as a device, which need not have a name; in that case the warning
        // appears with an empty one.
        const auto& texts = XTextLookup::XgetInstance();
        showWarningBox (texts.XgetMessageText (deviceQuoteRow) + (named != nullptr ? named->XgetName() : juce::String())
                        + texts.XgetMessageText (alreadyMappedRow));
    }
    else
    {
        device->XmapPhysicalDevice (key);
    }

    repaint();
    return true;
}

bool XDeviceGUIComponent::isCandidateMapped (const XBaseDevice& device, juce::uint64 key, bool onlyWhileResolved) const
{
    // With onlyWhileResolved, a stored key whose physical device is gone counts as not mapped, so
    // choosing it maps again. Without it, the equal key alone is enough and the choice unmaps.
    return key == device.getMappedDeviceKey() && (! onlyWhileResolved || device.getMappedPhysicalDevice() != nullptr);
}

const XBaseDevice* XDeviceGUIComponent::findOtherDeviceMappedTo (const XBaseDevice& device, juce::uint64 key)
{
    // The search covers only the container this device sits in. A device without such a parent
    // finds no other holder, and the mapping goes ahead.
    auto* object = dynamic_cast<const XBaseObject*> (&device);
    auto* container = object != nullptr ? dynamic_cast<XBaseContainer*> (object->XgetParentObject()) : nullptr;
    return container != nullptr ? XBaseDevice::findDeviceMappedTo (*container, key, &device) : nullptr;
}

//==============================================================================
juce::String XDeviceGUIComponent::macTextOf (const DiscoveredDevice& device)
{
    // A device that reports no MAC gives an empty text, which appears as \"<>\" in the mapping
    // submenu.
    const auto mac = device.XgetProxyMac();
    return mac.has_value() ? XUtility::XmacToString (mac->data()) : juce::String();
}

bool XDeviceGUIComponent::isShownMapped() const
{
    auto* device = getDeviceModel();
    // A key of 0 stands for no mapping. A non-zero key is not enough either: the physical device
    // must also be found.
    return mappingLook && device != nullptr && device->getMappedDeviceKey() != 0
        && device->getMappedPhysicalDevice() != nullptr;
}

std::vector<XDeviceGUIComponent::MappingLine> XDeviceGUIComponent::getMappingLines() const
{
    std::vector<MappingLine> lines;
    auto* device = getDeviceModel();

    if (device == nullptr)
        return lines;

    // Lines are stacked upwards from the bottom edge. In a block 100 pixels high the MAC line
    // starts at 85 and the control IP line at 75; without a config map the control IP line takes
    // 85 itself.
    int pointY = getHeight() - lineHeight;

    if (device->XhasConfigMap())
    {
        // Goes through isShownMapped, so a block with the mapping look off reads \"Not Mapped\"
        // even when its device has a physical one.
        auto* physical = isShownMapped() ? device->getMappedPhysicalDevice() : nullptr;
        lines.push_back ({ "Mac : " + (physical != nullptr ? macTextOf (*physical) : juce::String ("Not Mapped")),
                           physical != nullptr ? knownText : missingText, { 0, pointY, getWidth(), lineHeight } });
        pointY -= controlLineRoom;
    }

    if (device->XhasControlMap())
    {
        const auto& address = device->getMappedControlIP();
        lines.push_back ({ "Control IP : " + (address.isNotEmpty() ? address : juce::String ("Not Defined")),
                           address.isNotEmpty() ? knownText : missingText, { 0, pointY, getWidth(), lineHeight } });
    }

    return lines;
}

void XDeviceGUIComponent::paint (juce::Graphics& g)
{
    auto* device = getDeviceModel();
    const bool showsState = device != nullptr && ! isMoving();
    // The base class paints with the stored fill colour, so the grey has to be put in place for
    // the call and the original restored afterwards. Without the restoring, a block would stay
    // grey once its device is mapped.
    const auto fill = getFillColour();

    // Only a missing physical device greys the block; an undefined control IP shows in its text
    // line alone. A moving block keeps its normal fill.
    if (showsState && mappingLook && device->XhasConfigMap() && ! isShownMapped())
        setFillColour (unmappedFill);

    XGUICardConnectivityComponent::paint (g);
    setFillColour (fill);

    if (! showsState)
        return;

    g.setFont (lineFontHeight);

    for (const auto& line : getMappingLines())
    {
        g.setColour (line.colour);
        TextFitting::draw (g, line.text, line.area, juce::Justification::centred);
    }
}
