#pragma once

#include <juce_core/juce_core.h>

class LinkedComponentContainer;
class XConnectivityComponent;
class XIO;
class XLink;

/**
    What a container checks of the links its children brought from a file,
    before it joins them. A link names its two ends by numbers only, and a
    file edited by hand or written by an older version can name ends that do
    not hold together; joined, such a link would make saving and compiling
    follow a path that loops or reads the wrong buffer.

    A loaded link stands only when it leaves the point that holds it (SRCID is
    the holding component's identifier, SRCIDX that point's position, its mode
    fits the point: normal on an output, in/out on an in/out point), when
    DSTID names a connectable component of the container that has an input at
    DSTIDX of the matching direction (input for a normal link, in/out for an
    in/out link), and when the link, the point it leaves and the point it
    reaches are all of one kind (audio, logic, control, the controller kinds,
    each system-view kind): the class of the link is the link class of both
    points.

    Stateless beyond the container it is given; message thread only, as the
    containers. Faults are logged at XlogError, one line per dropped link.
*/
class LoadedLinkCheck
{
public:
    explicit LoadedLinkCheck (const LinkedComponentContainer& containerToAsk) noexcept : container (containerToAsk) {}

    /** Why the link cannot stand where the file put it, held by the point at
        the position of the owner's input list (heldInInputList) or output
        list; empty when it can. */
    juce::String findFault (const XConnectivityComponent& owner, const XIO& holder, int position,
                            bool heldInInputList, const XLink& link) const;

    /** Deletes every link of the component's points that has a fault, each
        with a line "<origin>: Link refused, <fault>: SRCID=.. SRCIDX=..
        DSTID=.. DSTIDX=..". Answers how many were dropped. */
    int dropFaultyLinks (XConnectivityComponent& owner, const juce::String& origin) const;

private:
    const LinkedComponentContainer& container;
};
