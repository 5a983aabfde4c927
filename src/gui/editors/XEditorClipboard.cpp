/*
 * Fills the clipboard with detached copies, each created by class identifier and then filled from
 * its model.
 */
#include "gui/editors/XEditorClipboard.h"

#include "containers/XBaseContainer.h"
#include "model/XSizableComponent.h"

XEditorClipboard& XEditorClipboard::getInstance()
{
    static XEditorClipboard clipboard;
    return clipboard;
}

void XEditorClipboard::XclearClipboard()
{
    entries.clear();
}

void XEditorClipboard::copy (const juce::Array<XComponent*>& models)
{
    XclearClipboard();
    pasteCounter = 1;

    for (auto* model : models)
    {
        auto* sizable = dynamic_cast<XSizableComponent*> (model);

        // Models that are not sizable or not copyable are skipped silently, so fewer entries than
        // models, or none at all, is a normal outcome.
        if (sizable == nullptr || ! sizable->XisCopyable())
            continue;

        if (auto entry = createDetachedCopy (*sizable))
            entries.add (entry.release());
    }
}

std::unique_ptr<XBaseObject> XEditorClipboard::createDetachedCopy (XBaseObject& model)
{
    auto copy = XBaseObject::XcreateObject (model.XgetObjectTypeID());

    if (copy == nullptr)
        return {};

    model.XobjectClone (*copy, true);

    // Children are a separate step, taken only when model and copy are both containers.
    if (auto* source = dynamic_cast<XBaseContainer*> (&model))
        if (auto* target = dynamic_cast<XBaseContainer*> (copy.get()))
            source->XcloneChildren (target);

    return copy;
}
