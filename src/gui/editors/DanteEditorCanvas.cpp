/*
 * Fills an editor with canvas components and walks them again for layout. showContainerChildren
 * passes each child to the editor's XchildAdded, from which an editor can call createComponent, so
 * children present at the start and those added later take the same path.
 */
#include "gui/editors/DanteEditorCanvas.h"

#include "containers/XBaseContainer.h"
#include "devices/XDanteConnectionDetailDevice.h"
#include "gui/canvas/XGUISizableComponent.h"
#include "gui/editors/XBaseEditor.h"

namespace DanteEditorCanvas
{
    XGUISizableComponent* createComponent (XBaseEditor& editor, XBaseObject* child, int guiTypeID)
    {
        if (dynamic_cast<XDanteConnectionDetailDevice*> (child) == nullptr)
            return nullptr;

        auto created = XBaseObject::XcreateObject (guiTypeID, &editor, child);

        // Tested while the unique_ptr still owns the object, so one of another type is deleted on
        // return; ownership is released only after this.
        if (dynamic_cast<XGUISizableComponent*> (created.get()) == nullptr)
            return nullptr;

        auto* component = dynamic_cast<XGUIComponent*> (created.release());
        return dynamic_cast<XGUISizableComponent*> (editor.XaddChild (std::unique_ptr<XGUIComponent> (component)));
    }

    void showContainerChildren (XBaseEditor& editor)
    {
        if (auto* container = editor.getShownContainer())
            XSelectableDisplay::forEachChildInDisplayOrder (*container, [&editor] (XBaseObject& child)
            {
                editor.XchildAdded (&child);
            });
    }

    int blockExtent (int channelCount) noexcept
    {
        constexpr int room = 23, minimum = 50;
        // Two channels need 49 pixels and are raised to 50; ten need 153, rounded up to 160.
        const int needed = juce::jmax (channelPitch * channelCount + room, minimum);
        return (needed + 9) / 10 * 10;
    }

    void forEachInDisplayOrder (XBaseEditor& editor, const std::function<void (XGUISizableComponent&)>& call)
    {
        for (int order = 0;;)
        {
            auto* component = dynamic_cast<XGUISizableComponent*> (editor.XgetChildByDisplayOrder (order));

            // A component of another type ends the walk too, since the cast gives null for it.
            if (component == nullptr)
                return;

            call (*component);
        }
    }
}
