#pragma once

#include "XComponentTestObjects.h"

#include "containers/XProjectContainer.h"

/**
    Puts a device of the model on a project's system view as a user's drop
    does: named, placed, its points built from its definition and its default
    design made. Null when the factory makes no Device for the type.

    Header only: the program has registered the device classes and loaded
    their definitions. Message thread.
*/
template <typename Device>
Device* addProjectDevice (XProjectContainer& project, int typeID, const juce::String& name, int x, int y)
{
    auto created = createObjectAs<Device> (typeID, &project);

    if (created == nullptr)
        return nullptr;

    auto* device = created.get();
    device->XsetName (name);
    device->setPosition (x, y);
    device->XreConstructIOPointsFromDefinition();
    project.XaddChild (std::move (created));
    device->XcreateDefaultChild();
    return device;
}
