#include "containers/XNamedContainer.h"
#include "foundation/CastByType.h"

XNamedContainer::XNamedContainer() = default;

XNamedContainer::~XNamedContainer() = default;

void XNamedContainer::XaddChild (std::unique_ptr<XBaseObject> child)
{
    XBaseContainer::XaddChild (std::move (child));
    XsetModified (true);
}

void XNamedContainer::XremoveChild (XBaseObject* child)
{
    XBaseContainer::XremoveChild (child);
    XsetModified (true);
}

bool XNamedContainer::XsetModifiedState (bool flag)
{
    storeModifiedFlag (flag);
    CastByType<XComponent> components;

    for (auto* child : getChildren())
        if (auto* component = components.cast (child))
            component->XsetModifiedState (flag);

    return true;
}
