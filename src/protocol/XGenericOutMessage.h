#pragma once

#include <juce_core/juce_core.h>

class XGenericMessageDescription;

/**
    One OUT_MESSAGE of a description's start or periodic list: which message
    to send (MESSAGE_ID, resolved by the description), how often
    (PERIODIC_TIME in ms, -1 once only), when to start (MSG_START_OFFSET, ms)
    and how long to wait before the next message of the list (MSG_SEND_GAP, ms).
    Each number is -1 when absent, and is written only when it is not -1.

    Owned by its description's list; the message it refers to belongs to the
    same description. One thread at a time (the owner's).
*/
class XGenericOutMessage
{
public:
    /** A new entry: no message, every number -1. */
    XGenericOutMessage() = default;

    /** Reads the four numbers; the message reference is left to the
        description. Always true. */
    bool XloadXML (const juce::XmlElement& element);

    /** Writes the OUT_MESSAGE element. */
    bool XwriteXML (juce::OutputStream& stream) const;

    /** Copies the four numbers (not the message reference); nothing for a null target. */
    void XcopyTo (XGenericOutMessage* target) const;

    //==============================================================================
    /** The message this entry sends, or null when MESSAGE_ID names none. */
    XGenericMessageDescription* getMessage() const noexcept     { return message; }
    void setMessage (XGenericMessageDescription* newMessage) noexcept { message = newMessage; }

    int getMessageId() const noexcept                           { return messageId; }
    void setMessageId (int newId) noexcept                      { messageId = newId; }
    int getPeriodicTime() const noexcept                        { return periodicTime; }
    void setPeriodicTime (int milliseconds) noexcept            { periodicTime = milliseconds; }
    int getStartOffset() const noexcept                         { return startOffset; }
    void setStartOffset (int milliseconds) noexcept             { startOffset = milliseconds; }
    int getSendGap() const noexcept                             { return sendGap; }
    void setSendGap (int milliseconds) noexcept                 { sendGap = milliseconds; }

private:
    XGenericMessageDescription* message = nullptr;
    int messageId = -1;
    int periodicTime = -1;
    int startOffset = -1;
    int sendGap = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGenericOutMessage)
};
