#pragma once

#include "gui/widgets/XMouseMoveEventFilter.h"

#include <juce_graphics/juce_graphics.h>

/**
    The drag of a pressed control thumb through the shared mouse filter
    (XMouseMoveEventFilter): the thumb is registered with the filter from
    press to release; the first move of a press reaches the thumb at once,
    later ones through the filter, which keeps only the latest. On release a
    move still waiting in the filter reaches the thumb first, so the value
    ends where the mouse was let go.

    Moves arrive at the thumb as XfilteredMouseEvent (moveAction, dx, dy, 0,
    0), the distances from the press point; the thumb calls delivered for
    each. Owned by its thumb; a thumb deleted while pressed leaves nothing
    behind in the filter. Message thread only.
*/
class ControlThumbDrag
{
public:
    static constexpr int moveAction = 3;

    explicit ControlThumbDrag (XMouseFilterEventListener& draggedThumb) : thumb (draggedThumb) {}

    /** Drops a waiting move and unregisters a thumb still pressed. */
    ~ControlThumbDrag();

    /** Press: registers the thumb; the next move goes straight to it. */
    void begin();

    /** A move by (dx, dy) from the press point. */
    void move (int dx, int dy);

    /** The thumb has taken a move. */
    void delivered() noexcept                   { waiting = false; }

    /** Release: the thumb leaves the filter, then a waiting move goes to it.
        The thumb may be gone when this returns. */
    void end();

    bool isActive() const noexcept              { return active; }

    //==============================================================================
    /** 1 for a single click, 8 × n - 8 for n clicks. */
    static int getScaleForClicks (int numberOfClicks) noexcept;

    /** A pressed thumb's tint: pink at scale 1, red for the finer scales. */
    static juce::Colour getPressedColour (int dragScale) noexcept;

private:
    XMouseFilterEventListener& thumb;
    bool active = false;
    bool firstMove = false;
    bool waiting = false;
    int waitingX = 0, waitingY = 0;

    JUCE_DECLARE_NON_COPYABLE (ControlThumbDrag)
};
