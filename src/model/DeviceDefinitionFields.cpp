#include "model/DeviceDefinitionFields.h"

#include "model/XDefinitionAttributes.h"
#include "model/XDefinitionXMLNames.h"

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
    return flagKeys[(size_t) flag]->name;
}

bool DeviceDefinitionFields::isCompactFlag (DeviceFlag flag) noexcept
{
    return flag != DeviceFlag::scheduler && flag != DeviceFlag::controller
        && flag != DeviceFlag::can && flag != DeviceFlag::presetTrigger;
}

int DeviceDefinitionFields::readFirmwareType (const juce::XmlElement& element)
{
    const auto text = XDefinitionAttributes::XreadText (element, A::firmwareType);

    if (text == V::firmwareHalvoranImage)  return firmwareHalvoranImage;
    if (text == V::firmwareHalvoranZip)    return firmwareHalvoranZip;
    if (text == V::firmwareAndroidZip)     return firmwareAndroidZip;
    if (text == V::firmwareDravikImage)    return firmwareDravikImage;
    return 0;
}

void DeviceDefinitionFields::Flags::read (const juce::XmlElement& element, bool compactFlagsOnly)
{
    for (int index = 0; index < numFlags; ++index)
    {
        const auto flag = (DeviceFlag) index;
        flags[(size_t) index] = (! compactFlagsOnly || isCompactFlag (flag))
                                && XDefinitionAttributes::XreadFlag (element, *flagKeys[(size_t) index]);
    }
}
