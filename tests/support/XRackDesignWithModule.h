#pragma once

#include "compile/XSchematicContainer.h"
#include "containers/XProjectContainer.h"
#include "devices/XDravikDSPDevice.h"
#include "model/XBaseObject.h"
#include "schematic/XCompilableComponent.h"

/**
    A rack DSP device added to a project, with its default schematic holding
    one module of the given type (rack DSP type). Needs the shipped
    definitions; a member stays null when its step failed.
*/
struct XRackDesignWithModule
{
    XRackDesignWithModule (XProjectContainer& project, int deviceType, int moduleType)
    {
        auto created = XBaseObject::XcreateObject (deviceType, &project);
        device = dynamic_cast<XDravikDSPDevice*> (created.get());

        if (device == nullptr)
            return;

        project.XaddChild (std::move (created));
        device->XcreateDefaultChild();
        int index = 0;

        while (auto* child = device->XgetNextChild (index))
            if ((schematic = dynamic_cast<XSchematicContainer*> (child)) != nullptr)
                break;

        if (schematic == nullptr)
            return;

        auto made = XBaseObject::XcreateObject (moduleType, schematic);
        module = dynamic_cast<XCompilableComponent*> (made.get());

        if (module == nullptr)
            return;

        module->XsetDSPType (1);
        schematic->XaddChild (std::move (made));
    }

    XDravikDSPDevice* device = nullptr;
    XSchematicContainer* schematic = nullptr;
    XCompilableComponent* module = nullptr;
};
