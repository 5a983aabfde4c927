/*
 * Holds a rack DSP unit's design as schematic children, with a built-in control device and a CAN
 * controller kept as separate members that save, load and clone handle themselves. The device
 * definition decides which card modules, project roles and CAN parts apply, and its limits are
 * copied into a schematic when one is created or imported. Card and option changes arrive through
 * hooks and end as module replacements in the first schematic. The attached control device IDs are
 * what is saved; the resolved device list is derived from them, so a change to the built-in device
 * calls for normalising the IDs before resolving them.
 */
#include "devices/XDravikDSPDevice.h"

#include "compile/XSchematicContainer.h"
#include "containers/ContainerEditors.h"
#include "devices/DesignImportNote.h"
#include "devices/DeviceElementWriting.h"
#include "devices/XDravikControlDevice.h"
#include "foundation/XFileSaving.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "foundation/XXmlFileHeader.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDeviceIOCard.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XHardwareDefinitions.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"

#include <utility>

namespace Attributes = XObjectXMLNames::Attributes;
namespace Elements = XObjectXMLNames::Elements;

namespace
{
    // Row numbers of the message table that messageText reads; they must match the text data, not
    // each other.
    enum MessageRow
    {
        designNotReadRow = 140,
        designNotLoadedRow = 260,
        designNotSuitableRow = 261,
        otherSchedulerRow = 282,
        otherControllerRow = 283,
        siteManagerSchedulerRow = 286
    };

    // Property numbers by which XfillPropertyList publishes the two role rows and
    // XsetPropertyValue recognises them again.
    enum PropertyRow
    {
        schedulerRow = 165,
        controllerRow = 166
    };

    // These texts are both shown and compared: XsetPropertyValue recognises "on" by matching the
    // text of row 721, so display and parsing must use the same row.
    enum GUIRow
    {
        disableTextRow = 269,
        enableAsMasterRow = 721
    };

    // Type number used when a control device element carries no defId; whatever the factory
    // returns for it must still pass the cast in loadBuiltInControlDevice.
    constexpr int noDefinitionID = 9999999;
    constexpr int rackControlDeviceTypeID = 701012;
    constexpr int schematicEditorTypeID = 220001;
    constexpr int presetTriggerCardTypeID = 65520;
    constexpr int presetTriggerPoints = 8;
    // Rate classes run from 0 to 2; findDefaultDanteBoard treats a value outside that range as
    // class 0.
    constexpr int numRateClasses = 3;
    constexpr int schematicXMLType = 1;
    constexpr int rackFamily = 1;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    juce::String messageText (int row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    // An option that is off writes nothing and still counts as success, so the attribute's absence
    // is what stands for "off" in the saved element.
    bool writeOption (juce::OutputStream& stream, const XObjectXMLKey& key, bool isOn)
    {
        return ! isOn || XObjectXML::XwriteAttribute (stream, key, "TRUE");
    }

    // The comparison is exact and case-sensitive: "true" or "1" reads as off, and so does a
    // missing attribute.
    bool readOption (const juce::XmlElement& element, const XObjectXMLKey& key)
    {
        return XDefinitionAttributes::XreadText (element, key) == "TRUE";
    }

    juce::String guiText (int row)
    {
        return XTextLookup::XgetInstance().XgetGUIText (row);
    }

    // With no message box presenter registered the text goes to the log instead, so callers need
    // not check for one.
    void showWarning (const juce::String& text)
    {
        if (auto* presenter = XMessageBoxPresenter::getInstance())
            presenter->showMessageBox (XMessageBoxPresenter::Icon::warning, XMessageBoxPresenter::Buttons::ok, text);
        else
            XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // Blocks on the answer and returns true for consent. Without a presenter nobody can consent,
    // so the question is logged and counts as a refusal, which makes the caller leave its state
    // alone.
    bool askOkCancel (const juce::String& text)
    {
        if (auto* presenter = XMessageBoxPresenter::getInstance())
            return presenter->showMessageBox (XMessageBoxPresenter::Icon::question,
                                              XMessageBoxPresenter::Buttons::okCancel, text);

        XUtility::XlogMessageString (XUtility::XlogError, text);
        return false;
    }

    /** The devices of the container that holds the device, when it holds any. */
    juce::Array<XBaseDevice*> siblingDevices (const XBaseObject& device)
    {
        // The result includes the device itself. It stays empty when the parent is not a
        // container, which XsetPropertyValue uses to tell a device in a project from one standing
        // alone.
        juce::Array<XBaseDevice*> devices;

        if (auto* container = dynamic_cast<XBaseContainer*> (device.XgetParentObject()))
        {
            // XgetNextChild advances the index itself; children that are not devices are skipped.
            int index = 0;

            while (auto* child = container->XgetNextChild (index))
                if (auto* sibling = dynamic_cast<XBaseDevice*> (child))
                    devices.add (sibling);
        }

        return devices;
    }
}

// Only schematic elements are allowed as children, so the control device and CAN controller live
// outside the child list and need their own handling wherever children are walked.
XDravikDSPDevice::XDravikDSPDevice (DiscoveredDevice* physicalDevice)
    : XDravikDevice (physicalDevice), DSPDeviceServices (*this, *this)
{
    setAllowedChildElements ({ Elements::schematic });
}

// Defined where XDravikControlDevice is a complete type, which the deletion of the built-in
// control device requires.
XDravikDSPDevice::~XDravikDSPDevice() = default;

// A device without a definition has no flags: callers get false and need no null check of their
// own.
bool XDravikDSPDevice::hasDefinitionFlag (int flag) const
{
    const auto* rackDefinition = getDeviceDefinition();
    return rackDefinition != nullptr && rackDefinition->XhasFlag ((DeviceFlag) flag);
}

//==============================================================================
void XDravikDSPDevice::XobjectInitialize()
{
    // The own state is emptied before the base initialisation runs, so nothing of an earlier
    // design survives into it.
    webOption = schedulerOption = controllerOption = false;
    // Stays true until XloadXMLAttribute has read the device from a file.
    newDevice = true;
    attachedControlDeviceIDs.clear();
    attachedControlDevices.clear();
    builtInControlDevice.reset();
    canController.reset();

    XDravikDevice::XobjectInitialize();

    // Asked after the base initialisation; with no definition the flag reads as false and no
    // controller is made.
    if (hasDefinitionFlag ((int) DeviceFlag::can))
        canController = XBaseObject::XcreateObject (canControllerTypeID, this);
}

// The base part is copied before the target's type is checked, so a target of another kind has
// received the base copy by the time the error is logged. The target's own control device and CAN
// controller are dropped and replaced by copies made with the target as parent.
void XDravikDSPDevice::XobjectClone (XBaseObject& target, bool complete) const
{
    XDravikDevice::XobjectClone (target, complete);

    auto* device = dynamic_cast<XDravikDSPDevice*> (&target);

    if (device == nullptr)
    {
        logError ("XDravikDSPDevice::XobjectClone: Invalid object type!");
        return;
    }

    device->webOption = webOption;
    device->schedulerOption = schedulerOption;
    device->controllerOption = controllerOption;
    device->builtInControlDevice.reset();
    device->canController.reset();

    if (builtInControlDevice != nullptr)
    {
        // The copy is created with the source's type number, so it stays the same control device
        // model.
        auto copy = XBaseObject::XcreateObject (builtInControlDevice->XgetObjectTypeID(), device);

        if (auto* controlCopy = dynamic_cast<XDravikControlDevice*> (copy.get()))
        {
            builtInControlDevice->XobjectClone (*controlCopy, complete);
            // Ownership moves from the general pointer to the typed one; releasing before the
            // reset keeps two owners from deleting the same object.
            copy.release();
            device->builtInControlDevice.reset (controlCopy);
            // Controls bound to their own device must refer to the clone, so they take the
            // target's component ID and device key rather than the source's.
            controlCopy->XsetPanelParameterOwner (device->XDravikDevice::XgetComponentID(), device->getMappedDeviceKey());
        }
    }

    // Has to follow the replacement of the built-in device, because its presence decides whether
    // the held reference belongs in the target's ID list; resolving then works from the corrected
    // list.
    device->normaliseAttachedControlDeviceIDs();
    device->rebuildAttachedControlDevices();

    // The flag is read from the source's definition. A source without a controller leaves the
    // target with none, since it was reset above.
    if (canController != nullptr && hasDefinitionFlag ((int) DeviceFlag::can))
    {
        device->canController = XBaseObject::XcreateObject (canControllerTypeID, device);

        if (device->canController != nullptr)
            canController->XobjectClone (*device->canController, complete);
    }
}

// The base clones the schematics. The built-in control device is not a child, so its panels are
// cloned here, into the device that XobjectClone made in the target; without that earlier call
// there is nothing to receive them and the answer is still true.
bool XDravikDSPDevice::XcloneChildren (XBaseContainer* target)
{
    if (! XDravikDevice::XcloneChildren (target))
        return false;

    auto* device = dynamic_cast<XDravikDSPDevice*> (target);

    if (device != nullptr && builtInControlDevice != nullptr && device->builtInControlDevice != nullptr)
        return builtInControlDevice->XcloneChildren (device->builtInControlDevice.get());

    return true;
}

// Reads the three options and the attached IDs after the base attributes. Nothing of this class
// changes when the base refuses the element.
bool XDravikDSPDevice::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! XDravikDevice::XloadXMLAttribute (element))
        return false;

    webOption = readOption (element, Attributes::webOption);
    schedulerOption = readOption (element, Attributes::scheduleOption);
    controllerOption = readOption (element, Attributes::controllerOption);

    attachedControlDeviceIDs.clear();

    // IDs are separated by spaces, tabs or line breaks. Repeated separators yield empty tokens,
    // which are skipped: "12  40" gives 12 and 40.
    for (const auto& token : juce::StringArray::fromTokens (XDefinitionAttributes::XreadText (element, Attributes::lumoraId),
                                                            " \n\t", {}))
        if (token.isNotEmpty())
            attachedControlDeviceIDs.add ((juce::uint16) token.getIntValue());

    newDevice = false;
    return true;
}

// Writes the base attributes first, then the options that are on, then the ID list; the first
// failed write ends the chain with false.
bool XDravikDSPDevice::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    juce::StringArray ids;

    // The held reference is left out because it follows from the presence of the built-in device
    // and XloadXML restores it through the normalising step. A list of held, 12 and 40 is saved as
    // "12 40".
    for (auto id : attachedControlDeviceIDs)
        if (id != heldDeviceReference)
            ids.add (juce::String (id));

    const auto idText = ids.joinIntoString (" ");

    // An empty list writes no attribute at all, which loads back as an empty list.
    return XDravikDevice::XsaveXMLAttribute (stream, flag2, flag3)
        && writeOption (stream, Attributes::webOption, webOption)
        && writeOption (stream, Attributes::scheduleOption, schedulerOption)
        && writeOption (stream, Attributes::controllerOption, controllerOption)
        && (idText.isEmpty() || XObjectXML::XwriteAttribute (stream, Attributes::lumoraId, idText));
}

// The base content, the built-in control device and the CAN controller are written in this order
// inside one element, so XloadXML finds the last two as direct children of the device element.
bool XDravikDSPDevice::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return DeviceElementWriting::writeElement (stream, Elements::dravikDSPDevice, [&]
    {
        if (! XDravikDevice::XsaveXML (stream, flag1, flag2, flag3))
            return false;

        if (builtInControlDevice != nullptr && ! builtInControlDevice->XsaveXML (stream, flag1, flag2, flag3))
            return false;

        // A missing controller or a definition without the CAN flag is a success with nothing
        // written.
        return canController == nullptr || ! hasDefinitionFlag ((int) DeviceFlag::can)
            || canController->XsaveXML (stream, flag1, flag2, flag3);
    });
}

// The base loads first, so the definition flags and the schematics are settled before the parts
// that depend on them. A control device or CAN controller that cannot be loaded fails the whole
// device.
bool XDravikDSPDevice::XloadXML (const juce::XmlElement& element)
{
    if (! XDravikDevice::XloadXML (element))
        return false;

    rebuildThirdPartyControlState();

    // Clears the device of an earlier load, so an element without a control device leaves none
    // behind.
    builtInControlDevice.reset();

    if (auto* controlElement = element.getChildByName (Elements::dravikControlDevice))
        if (! loadBuiltInControlDevice (*controlElement))
            return false;

    // Needs both the IDs from the attributes and the outcome of the built-in device. The IDs are
    // not resolved here, since other devices of the project may not be loaded yet.
    normaliseAttachedControlDeviceIDs();
    return loadCANControllers (element);
}

// Creates the type the element names, checks it, loads it and only then stores it; on failure the
// member stays as the caller left it.
bool XDravikDSPDevice::loadBuiltInControlDevice (const juce::XmlElement& controlElement)
{
    const int controlTypeID = XDefinitionAttributes::XreadInteger (controlElement, Attributes::defId, noDefinitionID);
    auto created = XBaseObject::XcreateObject (controlTypeID, this);

    // Only a rack control device may be held here: anything else the file
    // names is refused rather than kept under the wrong type.
    auto* controlDevice = dynamic_cast<XDravikControlDevice*> (created.get());

    // Covers two cases at once: the factory made nothing, or it made an object of another class,
    // which its owning pointer then destroys.
    if (controlDevice == nullptr)
    {
        logError ("XDravikDSPDevice::XloadXML: Invalid built-in control device type:" + juce::String (controlTypeID));
        return false;
    }

    created.release();
    // From here the typed pointer owns the device, so a failed load below deletes it on return.
    std::unique_ptr<XDravikControlDevice> device (controlDevice);

    if (! device->XloadXML (controlElement))
    {
        logError ("XDravikDSPDevice::XloadXML: Error loading built-in control device!");
        return false;
    }

    builtInControlDevice = std::move (device);
    return true;
}

// Ends with no controller when the definition lacks the CAN flag, and any CAN elements present are
// then ignored without an error.
bool XDravikDSPDevice::loadCANControllers (const juce::XmlElement& element)
{
    canController.reset();

    if (! hasDefinitionFlag ((int) DeviceFlag::can))
        return true;

    for (auto* canElement : element.getChildWithTagNameIterator (Elements::canController))
    {
        auto controller = XBaseObject::XcreateObject (canControllerTypeID, this);

        if (controller == nullptr || ! controller->XloadXML (*canElement))
        {
            logError ("XDravikDSPDevice::XloadXML: Error loading CAN controller!");
            return false;
        }

        // One controller is kept: with several elements each one loaded replaces the one before,
        // so the last stays.
        canController = std::move (controller);
    }

    return true;
}

bool XDravikDSPDevice::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XDravikDevice::XfillPropertyList (table, permission1, permission2))
        return false;

    // A role gets a row when the definition offers it; the row shows the enabling text when the
    // role is held and the disabling text otherwise.
    for (auto role : { schedulerRole, controllerRole })
        if (offersProjectRole (role))
            table.XsetPropertyValue (role == schedulerRole ? schedulerRow : controllerRow, false,
                                     guiText (hasProjectRole (role) ? enableAsMasterRow : disableTextRow));

    return true;
}

// Keeps a role with at most one rack DSP device of the container when it is set through here. A
// refusal or a cancelled question returns false before any device has changed.
bool XDravikDSPDevice::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    if (XDravikDevice::XsetPropertyValue (propertyNumber, value))
        return true;

    if (propertyNumber != schedulerRow && propertyNumber != controllerRow)
        return false;

    const auto role = propertyNumber == schedulerRow ? schedulerRole : controllerRole;
    // Every text other than the enabling one means "off".
    const bool turnOn = value.toString() == guiText (enableAsMasterRow);

    // Setting the present value again is a success that neither asks nor marks the project as
    // modified.
    if (turnOn == hasProjectRole (role))
        return true;

    const auto devices = siblingDevices (*this);

    // A device outside a container has no rivals, so the checks are skipped and the role is set
    // directly.
    if (devices.contains (this))
    {
        if (turnOn)
        {
            if (role == schedulerRole)
            {
                // The scheduler role cannot stand beside a site manager or a device hosting its
                // own schedule. The loop includes this device too, so its own schedule also
                // refuses the role.
                for (auto* device : devices)
                {
                    if (device->getDeviceKind() == DeviceKind::siteManager || device->hostsOwnSchedule())
                    {
                        showWarning (messageText (siteManagerSchedulerRow));
                        return false;
                    }
                }
            }

            // The question is asked once, at the first rival found, since consent covers the
            // clearing of all of them.
            for (auto* device : devices)
            {
                if (device != this && device->getDeviceKind() == DeviceKind::rackDSP && device->hasProjectRole (role))
                {
                    if (! askOkCancel (messageText (role == schedulerRole ? otherSchedulerRow : otherControllerRow)))
                        return false;

                    break;
                }
            }
        }

        // Clears the role everywhere, this device included, before it is set below. If A is
        // scheduler and B is turned on, A loses the role here and B gains it afterwards.
        for (auto* device : devices)
            if (device->getDeviceKind() == DeviceKind::rackDSP)
                device->setProjectRole (role, false);
    }

    setProjectRole (role, turnOn);
    XsetModified (true);
    return true;
}

bool XDravikDSPDevice::XsetModifiedState (bool flag)
{
    XDravikDevice::XsetModifiedState (flag);

    // The built-in device is not in the child list, so the state has to be handed on to it
    // explicitly, for setting and clearing alike.
    if (builtInControlDevice != nullptr)
        builtInControlDevice->XsetModifiedState (flag);

    return true;
}

//==============================================================================
void XDravikDSPDevice::applyDefinitionValues (XSchematicContainer& schematic)
{
    // Copies the hardware limits into the schematic. Without a definition the schematic keeps the
    // values it has.
    const auto* rackDefinition = getDeviceDefinition();

    if (rackDefinition == nullptr)
        return;

    schematic.XsetHardwarePanelName (rackDefinition->XgetHardwarePanelName());
    schematic.XsetFixedModuleChannelCounts (rackDefinition->XgetMaxHardwareChannels(), rackDefinition->XgetMaxSystemChannels(),
                                            rackDefinition->XgetMaxCPUChannels(), rackDefinition->XgetMaxHardwareMicPreChannels(),
                                            rackDefinition->XgetMaxHardwareLogicOutChannels());
    schematic.XsetDSPTypeAndCoreCount (rackDefinition->XgetDSPDeviceType(), rackDefinition->XgetCoreCount());

    if (const auto* processor = rackDefinition->XgetProcessorDefinition())
    {
        std::array<juce::uint32, XSchematicContainer::numMemoryKinds> memory {};

        // Negative limits become 0 before the conversion to unsigned; otherwise -1 would turn into
        // 4294967295 and lift the limit instead of closing it.
        for (int kind = 0; kind < XSchematicContainer::numMemoryKinds; ++kind)
            memory[(size_t) kind] = (juce::uint32) juce::jmax (0, processor->XgetMaxMemory (kind));

        schematic.XsetDSPResourceLimits ((juce::uint32) juce::jmax (0, processor->XgetMaxMips()), memory,
                                         processor->XgetMaxAudioIO(), processor->XgetMaxNetworkIO(),
                                         processor->XgetSamplingRates());
    }
}

// In this and the next three methods the device component ID passed in is ignored and this
// device's own ID is used, so entries are kept under the device whatever the caller names.
bool XDravikDSPDevice::XisModulePresetNameAvailable (juce::uint16, const juce::String& entryName)
{
    return XDravikDevice::XisModulePresetNameAvailable (XDravikDevice::XgetComponentID(), entryName);
}

int XDravikDSPDevice::XgetModulePresetCount (juce::uint16)
{
    return XDravikDevice::XgetModulePresetCount (XDravikDevice::XgetComponentID());
}

bool XDravikDSPDevice::XaddModulePreset (int key, juce::uint16, juce::uint16 moduleComponentID,
                                         const juce::String& entryName)
{
    return XDravikDevice::XaddModulePreset (key, XDravikDevice::XgetComponentID(), moduleComponentID, entryName);
}

bool XDravikDSPDevice::XremoveModulePreset (int key, juce::uint16, juce::uint16 moduleComponentID)
{
    return XDravikDevice::XremoveModulePreset (key, XDravikDevice::XgetComponentID(), moduleComponentID);
}

// Opens an editor for the first schematic alone. A missing schematic is an error, but an editor
// that cannot be created just leaves the list as it was, with true returned.
bool XDravikDSPDevice::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                            juce::OwnedArray<XBaseObject>& editors)
{
    editorPanelKind = 0;
    auto* schematic = getFirstSchematic();

    if (schematic == nullptr)
    {
        logError ("XDravikDSPDevice::XcreateObjectEditor: Not able to obtain schematic for device");
        return false;
    }

    if (auto editor = ContainerEditors::create (schematicEditorTypeID, parentComponent, *schematic))
        editors.add (editor.release());

    return true;
}

std::unique_ptr<XBaseObject> XDravikDSPDevice::XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                                             XBaseObject* child)
{
    // A child of another class casts to null and is not found among the schematics, so it ends in
    // the error below.
    if (child != nullptr && getSchematics().contains (dynamic_cast<XSchematicContainer*> (child)))
        return ContainerEditors::create (schematicEditorTypeID, parentComponent, *child);

    logError ("XDravikDSPDevice->XcreateObjectEditorForChild: Child not found!");
    return {};
}

// Builds the schematic from the resource the definition names. On failure it was not yet added, so
// its owning pointer deletes it and the device keeps its children.
XBaseObject* XDravikDSPDevice::XcreateDefaultChild()
{
    const auto* rackDefinition = getDeviceDefinition();
    auto schematic = XBaseObject::XcreateObject (XSchematicContainer::typeID, this);
    auto* created = dynamic_cast<XSchematicContainer*> (schematic.get());

    if (rackDefinition == nullptr || rackDefinition->XgetChild().isEmpty() || created == nullptr
        || ! created->XloadContainerXMLFromResource (rackDefinition->XgetChild()))
    {
        logError ("XHalvoranDSPDevice::XcreateDefaultChild: Error creating child schematic");
        return nullptr;
    }

    // Must come before the card modules are placed, because that step reads the sampling rate and
    // the Dante board through the device's first schematic. The raw pointer stays usable after
    // ownership has moved to the container.
    XaddChild (std::move (schematic));
    applyDefinitionValues (*created);
    placeDefaultCardModules (*created);
    return created;
}

// Returns null when there is no definition, no board name for the rate class, or no I/O board
// under that name; callers then place no Dante module. Rate class 3 or -1 is looked up as 0.
const XIOBoardDefinition* XDravikDSPDevice::findDefaultDanteBoard (int samplingRate) const
{
    const auto* rackDefinition = getDeviceDefinition();

    if (rackDefinition == nullptr)
        return nullptr;

    const auto& boardName = rackDefinition->XgetDefaultDanteCard (juce::isPositiveAndBelow (samplingRate, numRateClasses)
                                                                      ? samplingRate : 0);

    if (boardName.isEmpty())
        return nullptr;

    return dynamic_cast<const XIOBoardDefinition*> (XDefinitionLibraryManager::XgetInstance().XgetDefinition (boardName));
}

void XDravikDSPDevice::placeDefaultCardModules (XSchematicContainer& schematic)
{
    const auto* rackDefinition = getDeviceDefinition();

    if (rackDefinition == nullptr)
        return;

    // A device whose Dante card is optional gets no default board here; its card comes through
    // XdanteOptionChanged.
    if (! rackDefinition->XisDanteOptionAvailable())
    {
        if (const auto* board = findDefaultDanteBoard (XgetSampleRateClass()))
        {
            // The count in use must be one the card offers, or the schematic's
            // Dante block and the device's Dante points would disagree.
            const int minimum = board->XgetMinimumPoints();
            // For a board with 16 to 64 points, a count of 0 becomes 16 and 128 becomes 64. The
            // inner maximum keeps the upper bound from falling below the lower one, which jlimit
            // requires.
            const int count = juce::jlimit (minimum, juce::jmax (minimum, board->XgetNumPoints()), getDantePoints());

            if (count != getDantePoints())
            {
                setDantePoints (count);
                // The points follow the new count, so they are rebuilt before the module is placed
                // with that count.
                XreConstructIOPointsFromDefinition();
            }

            if (! rackDefinition->XhasFlag (DeviceFlag::fixedArchitecture))
                schematic.XreplaceNetworkCardModuleToSchematic (board->XgetCardModuleID(), XSchematicContainer::danteSlot,
                                                                count);
        }
    }

    placeNetworkGPIOAndTriggerModules (schematic);
}

// Fits the device's own hardware into a design that came from a file. The sampling rate is passed
// in because the first schematic is by now the imported one and may run at another rate.
void XDravikDSPDevice::placeImportedCardModules (XSchematicContainer& schematic, int notedSamplingRate)
{
    const auto* rackDefinition = getDeviceDefinition();

    if (rackDefinition == nullptr)
        return;

    // Card slots count from 0 in the device and from 1 in the schematic, so the card in slot 0
    // goes to schematic slot 1. Empty slots and cards without a definition leave the schematic's
    // slot alone.
    for (int slot = 0; slot < numCardSlots; ++slot)
        if (const auto* card = getSlotCard (slot))
            if (const auto* board = card->getDefinition())
                schematic.XreplaceCardModuleToSchematic (board->XgetCardModuleID(), slot + 1, board->XgetNumPoints());

    const XIOBoardDefinition* danteBoard = nullptr;
    int dantePoints = 0;

    // With an optional Dante card the device's own card and count apply, and no card means no
    // module. Otherwise the default board for the noted rate is used with its full point count.
    if (rackDefinition->XisDanteOptionAvailable())
    {
        if (const auto* danteCard = getDanteCard())
            danteBoard = danteCard->getDefinition();

        dantePoints = getDantePoints();
    }
    else if ((danteBoard = findDefaultDanteBoard (notedSamplingRate)) != nullptr)
    {
        dantePoints = danteBoard->XgetNumPoints();
    }

    if (danteBoard != nullptr && ! rackDefinition->XhasFlag (DeviceFlag::fixedArchitecture))
        schematic.XreplaceNetworkCardModuleToSchematic (danteBoard->XgetCardModuleID(), XSchematicContainer::danteSlot,
                                                        dantePoints);

    placeNetworkGPIOAndTriggerModules (schematic);
}

// The last step of both the default and the imported placement. Fixed architecture keeps network
// modules out, while the trigger module depends on the separate fixed-modules flag, so one can be
// placed without the other.
void XDravikDSPDevice::placeNetworkGPIOAndTriggerModules (XSchematicContainer& schematic)
{
    const auto* rackDefinition = getDeviceDefinition();

    if (rackDefinition == nullptr)
        return;

    const bool fixedArchitecture = rackDefinition->XhasFlag (DeviceFlag::fixedArchitecture);

    // Places nothing when the card is absent or has no definition.
    auto placeNetworkCard = [&] (const XDeviceIOCard* card, int slot, int points)
    {
        const auto* board = card != nullptr ? card->getDefinition() : nullptr;

        if (board == nullptr)
            return;

        // Before the device's own points are built its count is not yet within
        // what the board offers: the block gets the count the points will have.
        const int minimum = board->XgetMinimumPoints();
        // With a board offering 8 to 32 points, a count of 0 places 8 and a count of 40 places 32.
        const int inUse = juce::jlimit (minimum, juce::jmax (minimum, board->XgetNumPoints()), points);
        schematic.XreplaceNetworkCardModuleToSchematic (board->XgetCardModuleID(), slot, inUse);
    };

    if (! fixedArchitecture && rackDefinition->XisNetworkGPIOAvailable())
    {
        placeNetworkCard (getNetworkLogicCard(), XSchematicContainer::networkLogicSlot, getNetworkLogicPoints());
        placeNetworkCard (getNetworkControlCard(), XSchematicContainer::networkControlSlot, getNetworkControlPoints());
    }

    if (! rackDefinition->XhasFlag (DeviceFlag::fixedModules) && rackDefinition->XhasFlag (DeviceFlag::presetTrigger))
        schematic.XreplaceCardModuleToSchematic (presetTriggerCardTypeID, XSchematicContainer::triggerActionSlot,
                                                 presetTriggerPoints);
}

// Brings an imported design to the rate the device had before. The rate is set first, since the
// recalculation and the module check below judge the schematic at its current rate.
void XDravikDSPDevice::adoptSamplingRate (XSchematicContainer& schematic, int samplingRate)
{
    schematic.setSamplingRate (samplingRate);
    XupdateCardSlots (samplingRate);

    juce::uint64 totalMips = 0;
    std::array<juce::uint64, XSchematicContainer::numMemoryKinds> totalMemory {};
    // Marks the resources as outdated so that the calculation counts them anew at the changed
    // rate; the totals it returns are not needed here.
    schematic.setResourceDirty (true);
    schematic.xcalculateSchematicResource (true, 0, 0, totalMips, totalMemory);

    // The design stays imported either way: the box only tells which modules
    // do not run at the device's rate.
    juce::String refusals;

    if (! schematic.XvalidateModuleDefinitions (XgetProcessorName(), refusals))
        XshowOkCancelWarningBox (refusals);
}

//==============================================================================
int XDravikDSPDevice::XgetSampleRateClass() const
{
    // The first schematic carries the rate for the whole device; without one the answer is class
    // 0.
    auto* schematic = getFirstSchematic();
    return schematic != nullptr ? schematic->getSamplingRate() : 0;
}

// The slot number is passed on as it comes, so it must already be in the schematic's numbering,
// which starts at 1. Without a schematic the change is dropped.
void XDravikDSPDevice::XcardSlotChanged (int slotNumber, int cardModuleID, int numPoints)
{
    if (auto* schematic = getFirstSchematic())
        schematic->XreplaceCardModuleToSchematic (cardModuleID, slotNumber, numPoints);
}

// Shared by the three network option hooks below. A fixed architecture keeps its modules, so such
// a change does not reach the schematic.
void XDravikDSPDevice::replaceNetworkCardModule (int cardModuleID, int slot, int points)
{
    if (hasDefinitionFlag ((int) DeviceFlag::fixedArchitecture))
        return;

    if (auto* schematic = getFirstSchematic())
        schematic->XreplaceNetworkCardModuleToSchematic (cardModuleID, slot, points);
}

void XDravikDSPDevice::XdanteOptionChanged (int cardModuleID, int points)
{
    replaceNetworkCardModule (cardModuleID, XSchematicContainer::danteSlot, points);
}

void XDravikDSPDevice::XnetworkLogicOptionChanged (int cardModuleID, int points)
{
    replaceNetworkCardModule (cardModuleID, XSchematicContainer::networkLogicSlot, points);
}

void XDravikDSPDevice::XnetworkControlOptionChanged (int cardModuleID, int points)
{
    replaceNetworkCardModule (cardModuleID, XSchematicContainer::networkControlSlot, points);
}

// Runs once per card and kind during a rebuild, so it only notes that the definition values are
// due; XreConstructIOPointsFromDefinition applies them at the end.
bool XDravikDSPDevice::XgenerateCardIOPoints (const XDeviceIOCard& card, int limit, int slotNumber, int kindIndex,
                                              int kindCode, int direction, CardPointRebuild& rebuild)
{
    if (! XDravikDevice::XgenerateCardIOPoints (card, limit, slotNumber, kindIndex, kindCode, direction, rebuild))
        return false;

    definitionValuesDue = true;
    return true;
}

bool XDravikDSPDevice::XreConstructIOPointsFromDefinition()
{
    // Cleared first, so a request left by card points generated outside a rebuild does not trigger
    // this one.
    definitionValuesDue = false;
    const bool rebuilt = XDravikDevice::XreConstructIOPointsFromDefinition();

    // The values do not depend on the cards, and applying them regenerates the
    // fixed modules' current values: once per rebuild is enough.
    if (std::exchange (definitionValuesDue, false))
        for (auto* schematic : getSchematics())
            applyDefinitionValues (*schematic);

    return rebuilt;
}

//==============================================================================
bool XDravikDSPDevice::offersProjectRole (ProjectRole role) const
{
    return hasDefinitionFlag ((int) (role == schedulerRole ? DeviceFlag::scheduler : DeviceFlag::controller));
}

// Reports the stored option without asking the definition, so an option read from a file counts
// even where offersProjectRole says no.
bool XDravikDSPDevice::hasProjectRole (ProjectRole role) const
{
    return role == schedulerRole ? schedulerOption : controllerOption;
}

// Sets the bare option. Uniqueness among devices, questions to the user and the modified state are
// the work of XsetPropertyValue.
void XDravikDSPDevice::setProjectRole (ProjectRole role, bool shouldHaveRole)
{
    (role == schedulerRole ? schedulerOption : controllerOption) = shouldHaveRole;
}

// Rebuilds the list from scratch with one lookup per ID, in ID order. The built-in device is
// passed along because it is not among the container's children and could not be found there.
void XDravikDSPDevice::resolveDeviceReferences (const XBaseContainer& container)
{
    attachedControlDevices.clear();

    for (auto id : attachedControlDeviceIDs)
        attachedControlDevices.add (findReferencedDevice (container, id, builtInControlDevice.get()));
}

// A device without a holding container keeps the list it has.
void XDravikDSPDevice::rebuildAttachedControlDevices()
{
    // The devices are looked up among the children of the container that
    // holds this one, as the project does for all its rack DSP devices.
    if (auto* holder = dynamic_cast<XBaseContainer*> (XgetParentObject()))
        resolveDeviceReferences (*holder);
}

// Replaces the IDs alone; the resolved devices stay as they were until resolveDeviceReferences or
// rebuildAttachedControlDevices runs.
void XDravikDSPDevice::setAttachedControlDeviceIDs (const juce::Array<juce::uint16>& ids)
{
    attachedControlDeviceIDs = ids;
}

// Keeps one rule: the held reference is in the list exactly when a built-in device exists. It has
// to run after each change of that device.
void XDravikDSPDevice::normaliseAttachedControlDeviceIDs()
{
    if (builtInControlDevice != nullptr)
    {
        // A reference already present keeps its place; otherwise it goes to the front, so 12 and
        // 40 become held, 12 and 40.
        if (! attachedControlDeviceIDs.contains (heldDeviceReference))
            attachedControlDeviceIDs.insert (0, heldDeviceReference);
    }
    else
    {
        attachedControlDeviceIDs.removeFirstMatchingValue (heldDeviceReference);
    }
}

//==============================================================================
bool XDravikDSPDevice::XexportSchematic (const juce::File& targetFile)
{
    auto* schematic = getFirstSchematic();

    if (schematic == nullptr)
        return false;

    // The export works on a copy, because the card modules are removed before writing and the live
    // design must keep them.
    auto copy = XBaseObject::XcreateObject (XSchematicContainer::typeID);
    auto* copiedSchematic = dynamic_cast<XSchematicContainer*> (copy.get());

    if (copiedSchematic == nullptr || ! schematic->XcloneChildren (copiedSchematic))
    {
        logError ("XDravikDSPDevice::XexportSchematic: Error writing schematic XML");
        return false;
    }

    // Cards belong to the device and not to the design; XimportSchematic places those of the
    // receiving device again.
    copiedSchematic->xclearCardModuleFromSchematic();

    // A directory cannot be replaced by a file, so it is refused before anything is written.
    if (targetFile.isDirectory())
    {
        logError ("XDravikDSPDevice::XexportSchematic: Error creating temp file");
        return false;
    }

    // Written beside the target and moved over it, so a failed export never
    // leaves half a design where the old file was.
    const bool written = XUtility::XsaveFileAtomically (targetFile, [&] (juce::OutputStream& stream)
    {
        // The control device follows the schematic in the same file, which lets XimportSchematic
        // read both from one path. The first part that fails abandons the whole file.
        return XUtility::XwriteXMLFileHeader (stream, schematicXMLType)
            && copiedSchematic->XsaveXML (stream, true, false, false)
            && (builtInControlDevice == nullptr || builtInControlDevice->XsaveXML (stream, true, false, false))
            && XUtility::XwriteXMLFileFooter (stream);
    });

    if (! written)
        logError ("XDravikDSPDevice::XexportSchematic: Error writing schematic XML");

    return written;
}

// Replaces the device's design in two phases. Everything that can refuse the file happens first,
// with a message and the old design intact; after the removal of the old children the import
// carries through to success.
bool XDravikDSPDevice::XimportSchematic (const juce::File& sourceFile, juce::String& message)
{
    if (getDeviceDefinition() == nullptr)
    {
        message = messageText (designNotReadRow);
        return false;
    }

    auto loaded = XBaseObject::XcreateObject (XSchematicContainer::typeID, this);
    auto* schematic = dynamic_cast<XSchematicContainer*> (loaded.get());

    if (schematic == nullptr || ! schematic->XloadSchematicXML (sourceFile.getFullPathName()))
    {
        message = messageText (designNotLoadedRow);
        return false;
    }

    // A design for another device family can load without error, so its family is checked before
    // the old design is given up.
    if (schematic->getDSPType() != rackFamily)
    {
        message = messageText (designNotSuitableRow);
        return false;
    }

    // Read now because the rate comes from the first schematic, which is about to be removed.
    const int notedSamplingRate = XgetSampleRateClass();

    // Each removal shifts the remaining children, so the search starts again at index 0 every
    // time.
    while (XgetChildCount() > 0)
    {
        int index = 0;
        XremoveChild (XgetNextChild (index));
    }

    XaddChild (std::move (loaded));
    applyDefinitionValues (*schematic);
    rebuildProjectPresetNames();

    // The names of the design replace those of the design that went.
    settleThirdPartyControlNames();
    // Uses the rate noted above for the default Dante board, and comes before the rate is adopted,
    // so the cards are in place when resources and modules are checked.
    placeImportedCardModules (*schematic, notedSamplingRate);

    if (schematic->getSamplingRate() != notedSamplingRate)
        adoptSamplingRate (*schematic, notedSamplingRate);

    // The old control device goes even when the file brings none, since its panels belonged to the
    // replaced design.
    builtInControlDevice.reset();
    auto control = XBaseObject::XcreateObject (rackControlDeviceTypeID, this);

    if (auto* controlDevice = dynamic_cast<XDravikControlDevice*> (control.get()))
    {
        // A file without a loadable control device does not fail the import: the candidate is
        // deleted with its pointer and the device is left without one.
        if (controlDevice->XloadDravikControlDeviceXML (sourceFile.getFullPathName()))
        {
            control.release();
            builtInControlDevice.reset (controlDevice);
            // The panels come from another device's file, so controls bound to their own device
            // are redirected to this one.
            builtInControlDevice->XsetPanelParameterOwner (XDravikDevice::XgetComponentID(), getMappedDeviceKey());
        }
    }

    normaliseAttachedControlDeviceIDs();
    rebuildAttachedControlDevices();

    // The message can carry text on success too: it describes links the import dropped.
    message = DesignImportNote::describeDroppedLinks (*schematic);
    return true;
}

//==============================================================================
bool XDravikDSPDevice::XsetIOPointLabel (bool, XIO* origin, XIO*, int, const juce::String& label)
{
    // Only the originating point and the label matter here; the flag, the second point and the
    // number are ignored.
    return takePointLabelFromSchematic (origin, label);
}

bool XDravikDSPDevice::XsyncIOPointLabel (bool, XIO* origin, XIO*, const juce::String& label)
{
    // The label is directed at the physical I/O card module alone; the flag and the second point
    // play no part.
    return mirrorPointLabelToSchematic (origin, label, LabelTarget::physicalIOCardModule);
}
