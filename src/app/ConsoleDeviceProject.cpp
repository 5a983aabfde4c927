/*
 * Builds a new project from a list of physical devices. Each key is looked up in the device
 * manager, the class of the physical device decides which maker creates the matching project
 * object, and the objects are placed in a row from left to right. A maker sets up cards or channel
 * counts, name, mapping and Dante channel names in a fixed order and returns null when it cannot
 * build the object. Such devices are left out and the project is still made. The editor panel is
 * opened once the project holds all its devices.
 */
#include "app/Console.h"

#include "containers/XProjectContainer.h"
#include "devices/XDanteDevice.h"
#include "devices/XDravikDSPDevice.h"
#include "foundation/XLog.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XSizableComponent.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XPhysicalDeviceManager.h"

namespace
{
    constexpr int danteDeviceTypeID = 701002;
    // Marks a slot without a card in the identifiers the physical device reports, so it must be
    // filtered out before a card is set.
    constexpr int noCard = 9999999;
    constexpr int firstDeviceX = 100;
    constexpr int deviceSpacing = 150;
    constexpr int deviceGap = 20;   // after a device wider than the spacing, before the next
    constexpr int deviceY = 50;

    /** Dante channel names are numbered across the whole list. */
    struct ChannelCounters
    {
        // One pair of counters lives as long as the loop over the devices and reaches every maker
        // by reference. A fresh pair for each device would start its numbering again.
        int receive = 0;
        int transmit = 0;
    };

    void logInvalidDevice()
    {
        XUtility::XlogMessage (XUtility::XlogError, "Console->xnewProject: Invalid device created! Add aborted!");
    }

    XObjectDefinition* findDefinition (const juce::String& modelName)
    {
        return XDefinitionLibraryManager::XgetInstance().XgetDefinition (modelName);
    }

    std::unique_ptr<XBaseObject> makeRackDevice (XDravikDSPPhysicalDevice& physical, XProjectContainer& project,
                                                 ChannelCounters& counters)
    {
        // The cast also covers a missing definition. A model that is unknown, or whose definition
        // is of another class, ends in null here without a log entry; only an object of the wrong
        // class is logged.
        auto* definition = dynamic_cast<XDravikDeviceDefinition*> (findDefinition (physical.getModelName()));

        if (definition == nullptr)
            return {};

        auto object = XBaseObject::XcreateObject (definition->XgetID(), &project);
        // This pointer only looks into the object, which stays owned by the unique_ptr. Returning
        // early therefore deletes an object of the wrong class.
        auto* device = dynamic_cast<XDravikDSPDevice*> (object.get());

        if (device == nullptr)
        {
            logInvalidDevice();
            return {};
        }

        device->XcreateDefaultChild();

        // Limited by both numbers: a definition that names more slots than XnumCardSlots is cut to
        // that limit, and one with fewer is read only as far as its own count.
        const auto slots = juce::jmin (definition->XgetCardSlotCount(), XDravikDeviceDefinition::XnumCardSlots);

        for (int slot = 0; slot < slots; ++slot)
            if (const auto card = physical.XgetInstalledCardID (slot); card != noCard)
                device->XsetSlotCardByID (slot, card);

        // The Dante card is asked for only when the definition names a master card, and set only
        // when one is installed.
        if (definition->XgetMasterCard().isNotEmpty())
            if (const auto card = physical.XgetDravikDanteCardID(); card != noCard)
                device->XsetDanteOptionCardByID (card);

        // The points are rebuilt after all cards are set and before the channel names are updated.
        // Done earlier, the rebuild would run without the installed cards.
        device->XreConstructIOPointsFromDefinition();
        device->XsetName (physical.getName());
        device->XmapPhysicalDevice (physical.XgetDeviceKey());
        // This call gets only the counters and no physical device, so the mapping by key has to be
        // made before it.
        device->XupdateDanteIONamesFromPhysicalDevice (counters.receive, counters.transmit);
        device->XsetSamplingRate (physical.XgetDravikSamplingRate());
        return object;
    }

    std::unique_ptr<XBaseObject> makeCompactDevice (XHalvoranPhysicalDevice& physical, XProjectContainer& project,
                                                    ChannelCounters& counters)
    {
        auto* definition = findDefinition (physical.getModelName());

        if (definition == nullptr)
            return {};

        auto object = XBaseObject::XcreateObject (definition->XgetID(), &project);
        // The object has to be both a device and a connectivity component. The two pointers show
        // the same object from two sides, and if either cast fails it is logged and dropped.
        auto* device = dynamic_cast<XBaseDevice*> (object.get());
        auto* connectivity = dynamic_cast<XConnectivityComponent*> (object.get());

        if (device == nullptr || connectivity == nullptr)
        {
            logInvalidDevice();
            return {};
        }

        connectivity->XreConstructIOPointsFromDefinition();
        connectivity->XsetName (physical.getName());
        device->XcreateDefaultChild();
        device->XmapPhysicalDevice (physical.XgetDeviceKey());
        device->XupdateDanteIONamesFromPhysicalDevice (counters.receive, counters.transmit);
        return object;
    }

    std::unique_ptr<XBaseObject> makeDanteDevice (XDantePhysicalDevice& physical, XProjectContainer& project,
                                                  ChannelCounters& counters)
    {
        // Created from a fixed type identifier, so no definition is looked up by model name as the
        // other two makers do.
        auto object = XBaseObject::XcreateObject (danteDeviceTypeID, &project);
        auto* device = dynamic_cast<XDanteDevice*> (object.get());

        if (device == nullptr)
        {
            logInvalidDevice();
            return {};
        }

        // The points follow the device's Dante channel counts (and its interfaces), then take its channel names.
        device->XsetCustomMasterCardConfig (-1, physical.getDanteInputCount(), physical.getDanteOutputCount());
        // Names the device has not delivered are replaced by an empty list, so the calls are made
        // in any case.
        device->XsetInputPointLabels (physical.getDanteReceiveChannelNames().value_or (juce::StringArray()));
        device->XsetOutputPointLabels (physical.getDanteTransmitChannelNames().value_or (juce::StringArray()),
                                       physical.getDanteTransmitChannelLabels().value_or (juce::StringArray()));
        device->XsetName (physical.getName());
        device->XcreateDefaultChild();
        device->XmapPhysicalDevice (physical.XgetDeviceKey());
        device->XupdateDanteIONamesFromPhysicalDevice (counters.receive, counters.transmit);
        return object;
    }

    // The order of the tests matters, as one physical device can match several classes. The rack
    // class is tried first. A Halvoran device that is also a Dravik device but not a rack is kept
    // out of the compact maker and goes on to the Dante test; if that fails too, it is logged and
    // null is returned.
    std::unique_ptr<XBaseObject> makeDevice (XPhysicalDevice& physical, XProjectContainer& project, ChannelCounters& counters)
    {
        if (auto* rack = dynamic_cast<XDravikDSPPhysicalDevice*> (&physical))
            return makeRackDevice (*rack, project, counters);

        auto* compact = dynamic_cast<XHalvoranPhysicalDevice*> (&physical);

        if (compact != nullptr && dynamic_cast<XDravikPhysicalDevice*> (&physical) == nullptr)
            return makeCompactDevice (*compact, project, counters);

        if (auto* dante = dynamic_cast<XDantePhysicalDevice*> (&physical))
            return makeDanteDevice (*dante, project, counters);

        XUtility::XlogMessage (XUtility::XlogError, "Console->xnewProject: Unknown physical device type. Device NOT created!");
        return {};
    }
}

bool Console::xnewProject (const juce::Array<juce::uint64>& deviceKeys, juce::String& errorText)
{
    errorText = {};

    project = xmakeProjectObject();

    if (project == nullptr)
        return false;

    project->XnewProjectID();

    auto* registry = XPhysicalDeviceManager::XgetInstance();
    ChannelCounters counters;
    int x = firstDeviceX;

    for (const auto key : deviceKeys)
    {
        // A key without a device behind it is skipped and leaves no gap, since x moves on only for
        // objects that are placed.
        auto* physical = registry->findDevice (key);

        if (physical == nullptr)
            continue;

        auto device = makeDevice (*physical, *project, counters);

        // Null for a device that could not be made as well as for an object without a size. Either
        // way nothing is added, and an object that was created is deleted at the end of this pass.
        if (auto* sizable = dynamic_cast<XSizableComponent*> (device.get()))
        {
            sizable->setPosition (x, deviceY);
            // A device 120 wide at x 100 puts the next one at 100 + 150 = 250. One 200 wide at x
            // 100 would reach past that, so the next goes to 100 + 200 + 20 = 320. A width of
            // exactly 150 still counts as fitting and the next device starts at its right edge.
            x = sizable->getWidth() <= deviceSpacing ? x + deviceSpacing
                                                     : sizable->getX() + sizable->getWidth() + deviceGap;
            // The move comes last because sizable points into the object; position and width are
            // read while device still owns it.
            project->XaddChild (std::move (device));
        }
    }

    xopenProjectEditorPanel (true);
    // Set after the panel is open, so the project ends up modified whatever opening does to the
    // flag. This also holds when no device could be added.
    project->xsetModifiedFlag (true);
    return true;
}
