#pragma once

#include <juce_core/juce_core.h>

class XLink;

/**
    Told when a link is created at an IO point or deleted from it: the canvas
    pin that shows the point builds or drops its drawing of the link.

    The point calls its listeners on the message thread, the most recently
    added first; a listener may remove itself during the call. The point does
    not own its listeners: each removes itself before it goes.
*/
class XIOListener
{
public:
    virtual ~XIOListener() = default;

    /** An in/out link leaves the point: its two ends by component identifier
        and point number. */
    virtual void XIONewInputAndOutputSourceLinkCreatedHandler (XLink* link, juce::uint16 sourceID, int sourceIndex,
                                                               juce::uint16 destinationID, int destinationIndex) = 0;

    /** A normal link leaves the (output) point. */
    virtual void XIONewOutputSourceLinkCreatedHandler (XLink* link, juce::uint16 sourceID, int sourceIndex,
                                                       juce::uint16 destinationID, int destinationIndex) = 0;

    /** An in/out link of the point was deleted, or handed to the undo stack. */
    virtual void XIOInputAndOutputSourceLinkDeletedHandler (XLink* link) = 0;

    /** A normal link of the point was deleted, or handed to the undo stack. */
    virtual void XIOOutputSourceLinkDeletedHandler (XLink* link) = 0;

    /** The Dante routes listed at a point of the Dante connection view were
        cleared, or one was added; other points never send these. Nothing here. */
    virtual void connectionTextCleared() {}
    virtual void connectionTextAdded (const juce::String& text)     { juce::ignoreUnused (text); }
};
