/*
 * Keeps up to three covering overlays for one owner component, each made on first show and then
 * reused. Whether an overlay counts as present depends on its parent, not on its slot: remove only
 * detaches the child, and a later show attaches the same object again. A size change reaches the
 * overlays through show or fitToOwner, and the latter also resizes detached ones.
 */
#include "gui/views/ControlOverlays.h"

#include "gui/canvas/XGUIDragableComponent.h"

namespace
{
    constexpr int designModeValue = 0;
    constexpr int operatingModeValue = 1;
}

std::unique_ptr<XControlSelectThumb>& ControlOverlays::slotOf (int kind)
{
    // A kind outside the array is limited to the nearest slot: -1 uses slot 0 and 3 uses slot 2.
    return overlays[(size_t) juce::jlimit (0, (int) overlays.size() - 1, kind)];
}

bool ControlOverlays::isOnOwner (const XControlSelectThumb* overlay) const
{
    return overlay != nullptr && overlay->getParentComponent() == &owner;
}

void ControlOverlays::show (int kind)
{
    auto& overlay = slotOf (kind);

    if (overlay == nullptr)
        overlay = std::make_unique<XControlSelectThumb> (kind, owner);

    overlay->XsetOverlaySize (owner.getWidth(), owner.getHeight());

    // The parent check keeps an attached overlay from being added twice; a new child is added
    // without being made visible, which the next step does.
    if (! isOnOwner (overlay.get()))
        owner.addChildComponent (*overlay);

    overlay->setVisible (true);
    overlay->toFront (false);
}

void ControlOverlays::remove (int kind)
{
    if (auto& overlay = slotOf (kind); isOnOwner (overlay.get()))
        owner.removeChildComponent (overlay.get());
}

XControlSelectThumb* ControlOverlays::getShown (int kind) const
{
    for (const auto& overlay : overlays)
        if (isOnOwner (overlay.get()) && overlay->getKind() == kind && overlay->isVisible())
            return overlay.get();

    return nullptr;
}

void ControlOverlays::bringToFront (int kind)
{
    if (auto& overlay = slotOf (kind); isOnOwner (overlay.get()))
        overlay->toFront (false);
}

void ControlOverlays::followOperatingMode (int mode)
{
    // A mode other than 0 and 1 leaves the design overlay as it is.
    if (mode == operatingModeValue)
        remove (XControlSelectThumb::design);
    else if (mode == designModeValue)
        show (XControlSelectThumb::design);
}

void ControlOverlays::followSelection (bool selected)
{
    if (selected)
        show (XControlSelectThumb::selection);
    else
        remove (XControlSelectThumb::selection);
}

void ControlOverlays::fitToOwner()
{
    for (auto& overlay : overlays)
        if (overlay != nullptr)
            overlay->XsetOverlaySize (owner.getWidth(), owner.getHeight());
}
