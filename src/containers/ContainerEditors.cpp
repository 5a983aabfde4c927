#include "containers/ContainerEditors.h"

#include "model/XBaseObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

std::unique_ptr<XBaseObject> ContainerEditors::create (int typeID, juce::Component* parentComponent, XBaseObject& subject)
{
    // The factory's context is a plain pointer: always the subject's object part.
    return XBaseObject::XcreateObject (typeID, dynamic_cast<XBaseObject*> (parentComponent),
                                      static_cast<void*> (&subject));
}
