/*
 * Translates a block's page request into the container to open and the key to open it under. The
 * project and the CAN controller are reached from the block's data model, while a panel comes from
 * the block itself or from its model. Every step that finds nothing ends in a default request, so
 * a caller can test the container alone.
 */
#include "gui/editors/DevicePageRequest.h"

#include "containers/XProjectContainer.h"
#include "containers/XProjectScheduleContainer.h"
#include "devices/XDravikControlDevice.h"
#include "devices/XDravikDSPDevice.h"
#include "gui/canvas/XGUIComponent.h"
#include "gui/views/XDravikDSPDeviceGUIComponent.h"

namespace
{
    XProjectContainer* projectOf (XComponent& model)
    {
        return dynamic_cast<XProjectContainer*> (model.XfindProjectContainer());
    }

    /** The touch panel a block asks for: the one a rack DSP block names, or a rack control block's own device. */
    XDravikControlDevice* requestedPanel (XGUIComponent& block)
    {
        // A rack DSP block that names no panel gives null here; its data model is not tried
        // instead.
        if (auto* rackBlock = dynamic_cast<XDravikDSPDeviceGUIComponent*> (&block))
            return dynamic_cast<XDravikControlDevice*> (rackBlock->getRequestedPanel());

        return dynamic_cast<XDravikControlDevice*> (block.XgetDataModel());
    }

    DevicePageRequest pageOf (XBaseObject* container, juce::uint16 componentID, int discriminator, int extra)
    {
        DevicePageRequest page;

        // The key is filled only together with a container, so an unanswered request does not
        // carry a stray id such as 0xFFFF.
        if (container != nullptr)
        {
            page.container = container;
            page.componentID = componentID;
            page.discriminator = discriminator;
            page.extra = extra;
        }

        return page;
    }
}

DevicePageRequest DevicePageRequest::of (XGUIComponent* block, int kind)
{
    auto* model = block != nullptr ? block->XgetDataModel() : nullptr;

    if (model == nullptr)
        return {};

    switch (kind)
    {
        case schedulePage:
        {
            auto* project = projectOf (*model);
            return pageOf (project != nullptr ? project->getScheduleContainer() : nullptr, scheduleEditorID, 0, 0);
        }

        case controllerPage:
        {
            auto* project = projectOf (*model);
            return pageOf (project != nullptr ? project->getControlSchematic() : nullptr, controllerEditorID, 0, 1);
        }

        case canControllerPage:
        {
            auto* device = dynamic_cast<XDravikDSPDevice*> (model);
            return device != nullptr ? pageOf (device->getCANController(), device->XgetComponentID(), 1, 0) : DevicePageRequest();
        }

        case attachedPanelPage:
        {
            auto* panel = requestedPanel (*block);
            return panel != nullptr ? pageOf (panel, panel->XgetComponentID(), 0, 0) : DevicePageRequest();
        }

        case builtInPanelPage:
        {
            auto* panel = requestedPanel (*block);
            // The built-in panel is keyed by the id of the device above it with discriminator 1,
            // while an attached panel uses its own id with 0. A panel whose parent is not an
            // XDravikDSPDevice yields an empty request.
            auto* owner = panel != nullptr ? dynamic_cast<XDravikDSPDevice*> (panel->XgetParentObject()) : nullptr;
            return owner != nullptr ? pageOf (panel, owner->XgetComponentID(), 1, 0) : DevicePageRequest();
        }

        default:
            return {};
    }
}
