/*
 * Chooses the device key and protocol device that a child panel works with, from the type of its
 * container. Both entry points treat a device container alike and look through the editor's
 * project for a control schematic. They differ in what a schematic receives and in the fallback
 * when no device is found.
 */
#include "gui/editors/PanelDeviceContext.h"

#include "containers/XBaseDevice.h"
#include "containers/XProjectContainer.h"
#include "controllogic/XControlSchematicContainer.h"
#include "gui/editors/XBaseEditor.h"

namespace
{
    XBaseDevice* informedDeviceOf (const XBaseEditor* editor)
    {
        return PanelDeviceContext::findFirstInformedDSPDevice (editor != nullptr ? editor->getProject() : nullptr);
    }
}

PanelDeviceContext PanelDeviceContext::forModeChange (XBaseContainer* container, const XBaseEditor* editor)
{
    if (auto* device = dynamic_cast<XBaseDevice*> (container))
        return { device->getMappedDeviceKey(), device };

    if (dynamic_cast<XControlSchematicContainer*> (container) != nullptr)
        if (auto* informed = informedDeviceOf (editor))
            return { informed->getMappedDeviceKey(), nullptr };

    // A schematic without an informed device also ends here, with key 0 and no device, so a mode
    // change clears the context where forNewChild would keep the opener's.
    return {};
}

PanelDeviceContext PanelDeviceContext::forNewChild (XBaseContainer* container, const XBaseEditor* editor, PanelDeviceContext opener)
{
    if (auto* device = dynamic_cast<XBaseDevice*> (container))
        return { device->getMappedDeviceKey(), device };

    if (dynamic_cast<XControlSchematicContainer*> (container) != nullptr)
        if (auto* informed = informedDeviceOf (editor))
            return { informed->getMappedDeviceKey(), informed };

    return opener;
}

XBaseDevice* PanelDeviceContext::findFirstInformedDSPDevice (const XProjectContainer* project)
{
    juce::Array<XBaseDevice*> devices;

    if (project == nullptr || ! project->XcollectDravikDSPDevices (devices))
        return nullptr;

    // Key 0 stands for no mapped device, so such devices are passed over and the first other one
    // in collection order wins.
    for (auto* device : devices)
        if (device->getMappedDeviceKey() != 0)
            return device;

    return nullptr;
}
