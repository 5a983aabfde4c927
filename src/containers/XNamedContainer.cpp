/*
 * Ties child storage to the modified flag: adding and removing go through XBaseContainer first and
 * then mark the container, while a flag passed in is stored here before the children receive it.
 */
#include "containers/XNamedContainer.h"
#include "foundation/CastByType.h"
#include "foundation/PrefetchObjects.h"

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

    const auto& childList = getChildren();

    for (int i = 0; i < childList.size(); ++i)
    {
        PrefetchObjects::prefetch (childList[i + 1]);

        // A child that is no XComponent casts to null and is passed over.
        if (auto* component = components.cast (childList.getUnchecked (i)))
            component->XsetModifiedState (flag);
    }

    return true;
}
