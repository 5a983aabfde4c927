/*
 * Ties editor class names to creator functions in the object class registry, so that an editor can
 * be built from its name and the container it is to edit. One template supplies the creator for
 * each class listed.
 */
#include "gui/editors/XEditorClasses.h"

#include "containers/XBaseContainer.h"
#include "gui/editors/XControlDisplay.h"
#include "gui/editors/XControlPanelEditor.h"
#include "gui/editors/XControlSchematicEditor.h"
#include "gui/editors/XMiniControlPanelEditor.h"
#include "gui/editors/XPelmaControlPanelEditor.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/editors/XSchedulerEditor.h"
#include "gui/editors/XSchematicEditor.h"
#include "gui/editors/XSM3rdPartyControlEditor.h"
#include "model/XObjectClassRegistry.h"

namespace
{
    template <typename EditorClass>
    void registerEditorClass (const char* className)
    {
        XObjectClassRegistry::XregisterClass (className, [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
        {
            // The context must have been converted to void* from an XBaseObject pointer, as it is
            // cast back to exactly that type before the container is looked for. A null context,
            // or an object that is no container, gives no editor.
            auto* container = dynamic_cast<XBaseContainer*> (static_cast<XBaseObject*> (context));
            return container != nullptr ? std::make_unique<EditorClass> (container) : nullptr;
        });
    }
}

void XregisterEditorClasses()
{
    registerEditorClass<XProjectEditor> ("XProjectEditor");
    registerEditorClass<XSchematicEditor> ("XSchematicEditor");
    registerEditorClass<XControlSchematicEditor> ("XControlSchematicEditor");
    registerEditorClass<XControlPanelEditor> ("XControlPanelEditor");
    registerEditorClass<XMiniControlPanelEditor> ("XMiniControlPanelEditor");
    registerEditorClass<XPelmaControlPanelEditor> ("XPelmaControlPanelEditor");
    registerEditorClass<XControlDisplay> ("XControlDisplay");
    registerEditorClass<XSchedulerEditor> ("XSchedulerEditor");
    registerEditorClass<XSM3rdPartyControlEditor> ("XSM3rdPartyControlEditor");
}
