/*
 * Opens a device's schematic for control in two steps. read sorts the object by class and fills a
 * Source with the identity, the definition, a pointer to the schematic text and the IO counts;
 * make turns that Source into a container its caller owns. The Source borrows both the definition
 * and the text, so make has to run while they are still valid.
 */
#include "gui/editors/DeviceControlSchematic.h"

#include "compile/XSchematicContainer.h"
#include "model/XDravikDeviceDefinition.h"
#include "proxies/XHalvoranDSPDeviceProxy.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    constexpr int schematicTypeID = 130005;

    /** The device's proxy when it is of the compact family and has a definition. */
    const XHalvoranDeviceProxy* definedProxyOf (const XPhysicalDevice& device)
    {
        auto* proxy = dynamic_cast<XHalvoranDeviceProxy*> (device.getDeviceProxy());
        return proxy != nullptr && proxy->XgetDeviceDefinition() != nullptr ? proxy : nullptr;
    }

    void readIdentity (const XHalvoranDeviceProxy& proxy, DeviceControlSchematic::Source& source)
    {
        source.definition = proxy.XgetDeviceDefinition();

        if (auto* identity = proxy.getDeviceIdentity())
        {
            source.key = identity->XgetID();
            source.name = identity->XgetName();
        }
    }

    bool readCompact (const XHalvoranDSPPhysicalDevice& device, DeviceControlSchematic::Source& source)
    {
        const auto* proxy = definedProxyOf (device);

        if (proxy == nullptr)
            return false;

        readIdentity (*proxy, source);

        // A proxy of another class leaves data null and size 0. The read still succeeds with the
        // identity and counts, and make then answers null.
        if (auto* dspProxy = dynamic_cast<const XHalvoranDSPDeviceProxy*> (proxy))
        {
            const auto& data = dspProxy->getSchematic().getData();
            source.data = data.getData();
            source.size = data.getSize();
        }

        const auto& d = *source.definition;
        // The pairs stand in the order of ioKinds, since make matches them by index: the first
        // goes with kind 4, the second with 2, the third with 5.
        source.ioCounts = { { { d.XgetNumInputs(), d.XgetNumOutputs() },
                              { d.XgetNumNetworkInputs(), d.XgetNumNetworkOutputs() },
                              { d.XgetNumLogicInputs(), d.XgetNumLogicOutputs() } } };
        return true;
    }

    bool readRack (const XDravikDSPPhysicalDevice& device, DeviceControlSchematic::Source& source)
    {
        const auto* proxy = definedProxyOf (device);

        if (proxy == nullptr)
            return false;

        readIdentity (*proxy, source);
        // The size comes out of the same call as the pointer; read had reset it to 0, which make
        // takes as no text.
        source.data = device.XgetDravikSchematicBuffer (source.size);

        for (size_t i = 0; i < DeviceControlSchematic::ioKinds.size(); ++i)
            source.ioCounts[i] = { device.XgetDeviceIOCount (DeviceControlSchematic::ioKinds[i], 0),
                                   device.XgetDeviceIOCount (DeviceControlSchematic::ioKinds[i], 1) };

        return true;
    }
}

bool DeviceControlSchematic::read (XBaseObject* object, Source& source)
{
    // Clears what an earlier read left, so a false answer hands back an empty Source rather than
    // the previous device's pointers.
    source = {};

    if (auto* compact = dynamic_cast<XHalvoranDSPPhysicalDevice*> (object))
        return readCompact (*compact, source);

    if (auto* rack = dynamic_cast<XDravikDSPPhysicalDevice*> (object))
        return readRack (*rack, source);

    return false;
}

std::unique_ptr<XSchematicContainer> DeviceControlSchematic::make (const Source& source)
{
    if (source.data == nullptr || source.size == 0 || source.definition == nullptr)
        return {};

    auto object = XBaseObject::XcreateObject (schematicTypeID, nullptr, nullptr);
    auto* schematic = dynamic_cast<XSchematicContainer*> (object.get());

    if (schematic == nullptr)
        return {};

    // Ownership passes from the generic pointer to the typed one. Nothing may return between these
    // two statements, or both would delete the object; before them, a failed cast leaves it to
    // object.
    std::unique_ptr<XSchematicContainer> owned (schematic);
    object.release();

    if (! owned->XloadContainerXMLFromDataBuffer (source.data, source.size))
        return {};

    const auto& d = *source.definition;
    owned->XsetHardwarePanelName (d.XgetHardwarePanelName());
    owned->XsetFixedModuleChannelCounts (d.XgetMaxHardwareChannels(), d.XgetMaxSystemChannels(), d.XgetMaxCPUChannels(),
                                         d.XgetMaxHardwareMicPreChannels(), d.XgetMaxHardwareLogicOutChannels());
    owned->XsetDSPTypeAndCoreCount (d.XgetDSPDeviceType(), d.XgetCoreCount());

    if (d.XgetDSPDeviceType() == 0)
        for (size_t i = 0; i < ioKinds.size(); ++i)
            owned->XsetActivePhysicalIOCounts (ioKinds[i], source.ioCounts[i][0], source.ioCounts[i][1]);

    return owned;
}
