#pragma once

#include "model/XBaseObject.h"

#include <juce_core/juce_core.h>

#include <memory>

class XComponent;

/**
    The editors' one clipboard: detached deep copies of the components the
    user copied, and the paste counter that spreads repeated pastes.

    An entry keeps the position, size, component identifier and points of
    the model it was copied from, and its links as stored identifiers of
    their ends; it has no parent and refers to nothing of the source, so it
    can be pasted after the source project is closed. Copying replaces the
    whole content and sets the counter to 1; each paste moves the counter on.

    One instance per process; the shell empties it at shutdown
    (XclearClipboard). Owns its entries. Message thread only.
*/
class XEditorClipboard
{
public:
    static XEditorClipboard& getInstance();

    /** Deletes every entry. */
    void XclearClipboard();

    /** Replaces the content with copies of the models that may be copied
        (XisCopyable), in the given order, and sets the counter to 1. */
    void copy (const juce::Array<XComponent*>& models);

    /** A deep copy of the model with no parent, or null when the factory
        cannot make its class. */
    static std::unique_ptr<XBaseObject> createDetachedCopy (XBaseObject& model);

    const juce::OwnedArray<XBaseObject>& getEntries() const noexcept   { return entries; }
    bool isEmpty() const noexcept                                       { return entries.isEmpty(); }

    int getPasteCounter() const noexcept                                { return pasteCounter; }
    void advancePasteCounter() noexcept                                 { ++pasteCounter; }

private:
    XEditorClipboard() = default;

    juce::OwnedArray<XBaseObject> entries;
    int pasteCounter = 1;

    JUCE_DECLARE_NON_COPYABLE (XEditorClipboard)
};
