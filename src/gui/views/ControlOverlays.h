#pragma once

#include "gui/views/XControlSelectThumb.h"

#include <array>
#include <memory>

class XGUIDragableComponent;

/**
    The overlays (XControlSelectThumb) of one panel widget or drawing element:
    each kind is made on first use and is a child of the owner while shown,
    covering it whole. The owner decides when each kind shows; this keeps
    them made, sized and in front. Message thread only.
*/
class ControlOverlays
{
public:
    explicit ControlOverlays (XGUIDragableComponent& component) noexcept  : owner (component) {}

    /** Makes the overlay of a kind if needed, sized to the owner, shown and in front. */
    void show (int kind);

    /** Takes the overlay of a kind off the owner; it is kept for later. */
    void remove (int kind);

    /** The overlay of a kind when it is shown on the owner; null otherwise. */
    XControlSelectThumb* getShown (int kind) const;

    /** Brings the overlay of a kind to the front when it is on the owner. */
    void bringToFront (int kind);

    /** Operating mode (1) takes the design overlay away, design mode (0) shows it. */
    void followOperatingMode (int mode);

    /** The selection overlay shown or taken away. */
    void followSelection (bool selected);

    /** Every overlay made so far takes the owner's size. */
    void fitToOwner();

private:
    std::unique_ptr<XControlSelectThumb>& slotOf (int kind);
    bool isOnOwner (const XControlSelectThumb* overlay) const;

    XGUIDragableComponent& owner;
    std::array<std::unique_ptr<XControlSelectThumb>, 3> overlays;   // by XControlSelectThumb::Kind
};
