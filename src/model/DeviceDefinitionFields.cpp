/*
 * Turns the attributes of a device definition element into typed fields, and resolves the device
 * model that its boot identifier names. CommonFields::read does the bulk of the work and delegates
 * to Flags::read and readFirmwareType, while the attribute names come from shared key constants.
 * The boot identifier it stores is what findDeviceModel expects, and that result, null included,
 * can go straight to getNetworkViewGUIObjectID.
 */
#include "model/DeviceDefinitionFields.h"

#include "foundation/XLog.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDefinitionXMLNames.h"
#include "model/XHardwareDefinitions.h"

#include <array>

namespace A = XDefinitionXMLNames::Attributes;
namespace V = XDefinitionXMLNames::Values;

namespace
{
    // In DeviceFlag order.
    const std::array<const XObjectXMLKey*, DeviceDefinitionFields::numFlags> flagKeys
    {{
        &A::checkSchematic, &A::checkMini, &A::checkTouch, &A::checkClock, &A::needsInit, &A::dante,
        &A::fixedArchitecture, &A::fixedModules, &A::hideMips, &A::clearData, &A::exportDesign, &A::importDesign,
        &A::flash, &A::mute, &A::schedulerOption, &A::controllerOption, &A::canOption, &A::presetTrigger,
        &A::firmwareUpgrade, &A::setNetwork, &A::networkTest, &A::setName, &A::setPassword, &A::remoteReset,
        &A::dravikControl, &A::configurationMap, &A::controlMap
    }};
}

const char* DeviceDefinitionFields::getFlagName (DeviceFlag flag) noexcept
{
    // The enumerator is the index: scheduler has value 14 and picks the fifteenth key,
    // schedulerOption. A new flag therefore needs its key at the same position in flagKeys. A
    // table with too few entries still compiles, but its tail is null and would be dereferenced
    // here.
    return flagKeys[(size_t) flag]->name;
}

// Names the exceptions instead of the members, so a flag added to the enumeration is read for the
// compact family unless it is listed here.
bool DeviceDefinitionFields::isCompactFlag (DeviceFlag flag) noexcept
{
    return flag != DeviceFlag::scheduler && flag != DeviceFlag::controller
        && flag != DeviceFlag::can && flag != DeviceFlag::presetTrigger;
}

// Compares against the known texts in turn; an unknown text is not reported, it just falls through
// to 0.
int DeviceDefinitionFields::readFirmwareType (const DefinitionElement& element)
{
    const auto text = XDefinitionAttributes::XreadText (element, A::firmwareType);

    if (text == V::firmwareHalvoranImage)  return firmwareHalvoranImage;
    if (text == V::firmwareHalvoranZip)    return firmwareHalvoranZip;
    if (text == V::firmwareAndroidZip)     return firmwareAndroidZip;
    if (text == V::firmwareDravikImage)    return firmwareDravikImage;
    return 0;
}

void DeviceDefinitionFields::Flags::read (const DefinitionElement& element, bool compactFlagsOnly)
{
    for (int index = 0; index < numFlags; ++index)
    {
        const auto flag = (DeviceFlag) index;
        // A flag the compact family does not read is assigned false, not skipped, so reading a
        // second element into the same object leaves no flag over from the first.
        flags[(size_t) index] = (! compactFlagsOnly || isCompactFlag (flag))
                                && XDefinitionAttributes::XreadFlag (element, *flagKeys[(size_t) index]);
    }
}

// Assigns every member, so the object can be reused for another element without being reset.
void DeviceDefinitionFields::CommonFields::read (const DefinitionElement& element, bool compactFlagsOnly)
{
    using namespace XDefinitionAttributes;

    // Tests for presence, not for content: only an absent attribute gives NO_PROCESSOR, while one
    // written as an empty text goes through XreadText.
    processorName = element.findAttribute (A::processor.name) != nullptr ? XreadText (element, A::processor)
                                                                         : juce::String (noProcessorName);
    physicalModel = XreadText (element, A::physicalModel);
    bootID = XreadHexadecimal (element, A::bootID);
    child = XreadText (element, A::child);
    numInputs = XreadInteger (element, A::numInputs);
    numOutputs = XreadInteger (element, A::numOutputs);
    numNetworkInputs = XreadInteger (element, A::numNetworkInputs);
    numNetworkOutputs = XreadInteger (element, A::numNetworkOutputs);
    numLogicInputs = XreadInteger (element, A::numLogicInputs);
    numLogicOutputs = XreadInteger (element, A::numLogicOutputs);
    hardwarePanelName = XreadText (element, A::hardwarePanelName);
    systemPanelName = XreadText (element, A::systemPanelName);
    cpuPanelName = XreadText (element, A::cpuPanelName);
    flags.read (element, compactFlagsOnly);
    deviceChildDragType = XreadText (element, A::deviceChildDragType);
    baseName = XreadText (element, A::baseName);
    // Passes the member's own initial value as the fallback, because 0 would not say "no protocol"
    // the way XnoTypeID does.
    controlProtocol = XreadInteger (element, A::controlProtocol, XTypeIdentifiers::XnoTypeID);
    dspDeviceType = XreadInteger (element, A::dspDeviceType);
    firmwareType = readFirmwareType (element);
}

const XDeviceModelDefinition* DeviceDefinitionFields::findDeviceModel (const XDefinitionLibraryManager& libraries,
                                                                       juce::uint16 bootID, const char* definitionClass,
                                                                       int definitionID)
{
    // Identifier 0 means the definition names no device model, so it returns before the lookup and
    // causes no warning.
    if (bootID == 0)
        return nullptr;

    const auto* deviceModel = libraries.XgetDeviceModelByBootID (bootID);

    // The miss is only logged and loading goes on with null. The identifier is printed in decimal
    // although the attribute is read as hexadecimal: 1A in the definition appears as ID=26.
    if (deviceModel == nullptr)
        XUtility::XlogMessageString (XUtility::XlogWarning,
                                     juce::String (definitionClass) + "->XloadXML: cannot locate BootID for device= "
                                         + juce::String (definitionID) + " ID=" + juce::String ((int) bootID));

    return deviceModel;
}

int DeviceDefinitionFields::getNetworkViewGUIObjectID (const XDeviceModelDefinition* deviceModel) noexcept
{
    // Accepts null so that a device without a model, or with an unknown one, still gets a
    // network-view object, number 410000.
    return deviceModel != nullptr ? deviceModel->XgetNetworkViewTypeID() : defaultNetworkViewGUIObjectID;
}
