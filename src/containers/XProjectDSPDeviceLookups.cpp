#include "containers/XProjectContainer.h"

#include "containers/XDSPBaseDevice.h"
#include "model/XTypeIdentifiers.h"

// The project's DSP-device walks for the views. The devices live in a higher
// library, so a child's class is known by the type table's class name of its
// type identifier, and the device is reached through XDSPBaseDevice only.

namespace
{
    constexpr const char* rackDSPClass = "XDravikDSPDevice";
    constexpr const char* compactDSPClass = "XHalvoranDSPDevice";
    constexpr const char* consoleClass = "XPlexconDevice";

    juce::String classNameOf (const XBaseObject& object)
    {
        const auto* row = XTypeIdentifiers::XfindTypeIdentifier (object.XgetObjectTypeID());
        return row != nullptr && row->className != nullptr ? juce::String (row->className) : juce::String();
    }

    bool isOneOf (const XBaseObject& object, std::initializer_list<const char*> classNames)
    {
        const auto name = classNameOf (object);

        for (auto* candidate : classNames)
            if (name == candidate)
                return true;

        return false;
    }

    XDSPBaseDevice* dspDeviceOfClass (XBaseObject* object, std::initializer_list<const char*> classNames)
    {
        if (object == nullptr || ! isOneOf (*object, classNames))
            return nullptr;

        return dynamic_cast<XDSPBaseDevice*> (object);
    }

    /** The devices that hold presets, collected first: a device applying a preset must not change the walk. */
    juce::Array<XDSPBaseDevice*> presetHoldingDevices (const juce::OwnedArray<XBaseObject>& children)
    {
        juce::Array<XDSPBaseDevice*> devices;

        for (auto* child : children)
            if (auto* device = dspDeviceOfClass (child, { compactDSPClass, consoleClass, rackDSPClass }))
                devices.add (device);

        return devices;
    }
}

bool XProjectContainer::XcollectDravikDSPDevices (juce::Array<XBaseDevice*>& list) const
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    bool found = false;

    for (auto* child : getChildren())
    {
        if (! isOneOf (*child, { rackDSPClass }))
            continue;

        if (auto* device = dynamic_cast<XBaseDevice*> (child))
        {
            list.add (device);
            found = true;
        }
    }

    return found;
}

bool XProjectContainer::XapplyPresetToDSPDevices (int presetNumber)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    bool allApplied = true;

    for (auto* device : presetHoldingDevices (getChildren()))
        allApplied = device->XapplyPreset (presetNumber) && allApplied;

    return allApplied;
}

bool XProjectContainer::recallPresetOnDSPDevices (int presetNumber, PresetRecall& recall)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    bool allSent = true;

    for (auto* device : presetHoldingDevices (getChildren()))
        allSent = device->recallPreset (presetNumber, recall) && allSent;

    recall.allAsked();
    return allSent;
}

void XProjectContainer::XgetDSPDeviceParameterRange (juce::uint16 deviceComponentID, juce::uint16 moduleComponentID,
                                                     int parameterNumber, double& maximum, double& minimum,
                                                     int& rawMaximum, int& rawMinimum, juce::String& unit) const
{
    // The rack DSP device's ranges are not offered here: its outputs stay as given.
    if (auto* device = dspDeviceOfClass (XgetChildByComponentID (deviceComponentID), { compactDSPClass, consoleClass }))
        device->XgetParameterRange (moduleComponentID, parameterNumber, maximum, minimum, rawMaximum, rawMinimum, unit);
}
