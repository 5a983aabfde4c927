#pragma once

#include <juce_core/juce_core.h>

/**
    Receives the command lines that external control systems send to
    XDravik3rdPartyControlService, and answers them.

    Called from the last registered listener to the first: the connection
    calls on the TCP server's threads, the commands on each connection's own
    thread, several connections at a time, so a listener guards its own
    state. A listener must not add or remove listeners from inside a call.
*/
class XDravik3rdPartyControlCommandListener
{
public:
    virtual ~XDravik3rdPartyControlCommandListener() = default;

    /** A control connection was opened and numbered. */
    virtual void XcontrolConnectionCreated (int connectionId) = 0;

    /** A control connection ended; its number may be handed out again. */
    virtual void XcontrolConnectionRemoved (int connectionId) = 0;

    /** One line (its CR included) from the connection. The listener may write
        an answer of up to replyCapacity bytes into reply and set replyLength;
        every listener writes into the same buffer, so the first registered
        has the last word. replyLength is 0 for the first listener called; 0
        on return sends nothing. line lasts only for the call. */
    virtual void XcontrolCommandReceived (int connectionId, const juce::uint8* line, int length, juce::uint8* reply,
                                          int replyCapacity, int& replyLength) = 0;
};
