#pragma once

#include <juce_core/juce_core.h>

/**
    What the system drags: a kind and the object it stands for. Library trees
    drag the definitions of devices (kind 1), system components (2), DSP
    modules (4), control-logic modules (5), panel controls (6), 3rd-party and
    generic control components (11, 12) and presets (13); panels drag control
    elements (7) and tree branches are moved as kind 10. Kind 0 marks an
    entry that cannot be dropped anywhere.

    The object is not owned and not typed: a receiver checks the kind before
    it casts. Shared by reference counting; a drag holds it in a juce::var.
    Message thread only.
*/
class XDragAndDropData : public juce::ReferenceCountedObject
{
public:
    static constexpr int notDroppable = 0;
    static constexpr int treeBranch = 10;

    explicit XDragAndDropData (int kind);

    void XsetObject (void* object) noexcept  { dropObject = object; }
    void* XgetObject() const noexcept         { return dropObject; }
    int XgetKind() const noexcept             { return kind; }

    /** The data a drag description holds, or null when it holds none. */
    static XDragAndDropData* fromDescription (const juce::var& description);

private:
    const int kind;
    void* dropObject = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDragAndDropData)
};
