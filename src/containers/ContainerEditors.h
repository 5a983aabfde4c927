#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class XBaseObject;

namespace juce { class Component; }

/**
    How a container makes the editors and displays that show it or its
    children: through the factory, with the container shown as the context
    (an XBaseObject pointer, as the editors' creators take it apart again) and
    the parent component as the parent object when that component is itself
    an object of the model's tree. The caller owns what comes back.

    Message thread. Null, logged by the factory, when it makes nothing.
*/
namespace ContainerEditors
{
    std::unique_ptr<XBaseObject> create (int typeID, juce::Component* parentComponent, XBaseObject& subject);
}
