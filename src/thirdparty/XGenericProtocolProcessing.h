#pragma once

#include "services/GenericProtocolEngine.h"

#include <atomic>
#include <vector>

/**
    One registration of a generic protocol for one device endpoint with the
    generic DSP service: the protocol description, the device's IP text and
    port, the local UDP port that dynamic-port fields carry, a parameter ID
    of the device, and the messages the service sends on its own (start and
    periodic messages) or tries against received data. Each message is kept
    built, with the bytes and length it had when added and its send timing,
    so the service's periodic pass only asks which message is due.

    Timing counts the service's 200 ms passes: a periodic message is due on
    the first pass and then every period (with a start offset s, first once
    the offset has passed, about s ms later); a message without a period but
    with a start offset is due once, once the offset has passed; one with
    neither is never due.

    Owned by the service, which makes one per endpoint and transport; it owns
    its messages and parameter ID. The description is not owned and must
    outlive it. The service locks around every look-up; the busy flag is a
    try-lock for the use of the messages outside that lock (XsetBusy is
    atomic), so one thread at a time uses them. Refusals are false results.
*/
class XGenericProtocolProcessing final : public GenericProtocolRegistration
{
public:
    /** The pass length that XcheckMessageDue counts. */
    static constexpr int passMilliseconds = 200;

    /** Empty lists, no parameter ID, neither ready nor busy. */
    XGenericProtocolProcessing (const XGenericProtocolDescription& description, const juce::String& targetIP,
                                int port, int localPortValue);
    ~XGenericProtocolProcessing() override;

    //==============================================================================
    /** Appends a message with its timing and the bytes and length it has built
        at this moment. Refused (false, the message deleted) for a null message
        or a second one of the same message description. The message's counter
        starts at 0 without a period, at the period without a start offset,
        else at period - start offset. */
    bool XaddMessage (std::unique_ptr<GenericProtocolMessage> message, int periodicTime, int startOffset,
                      int sendGap) override;

    /** Counts one 200 ms pass of the message and says whether it is due (see
        the class comment); false for a bad index. */
    bool XcheckMessageDue (int index);
    bool XisMessageDue (int index) override                 { return XcheckMessageDue (index); }

    /** Walks the messages: gives message index and sets index to the next one,
        or to -1 after the last; null with index -1 for an index outside the list. */
    GenericProtocolMessage* XgetNextMessage (int& index) const;

    /** The pause after the message before the next one of its list, in ms; -1
        for none or a bad index. */
    int XgetSendGap (int index) const override;

    /** Takes the parameter ID, deleting the one held before. Always true. */
    bool XsetParameterID (GenericParameterIDPointer parameterID) override;

    //==============================================================================
    /** May be used once set. */
    void XsetReady (bool shouldBeReady) noexcept            { ready = shouldBeReady; }

    /** Ready and not busy. */
    bool XisReady() const noexcept                          { return ready && ! busy; }

    /** Marks the registration in use (true) or free (false). Setting it busy
        while it is busy is refused (false); otherwise true. Any thread. */
    bool XsetBusy (bool shouldBeBusy) noexcept;

    bool isBusy() const noexcept                            { return busy; }

    //==============================================================================
    int getNumMessages() const override                     { return (int) entries.size(); }
    GenericProtocolMessage* getMessage (int index) const override;
    const juce::uint8* getMessageBytes (int index, int& length) const override;
    XDSPGenericParameterID* getParameterID() const override { return parameterID.get(); }

    const XGenericProtocolDescription& getProtocolDescription() const noexcept { return description; }
    const juce::String& getTargetIP() const noexcept        { return targetIP; }
    int getPort() const noexcept                            { return port; }
    int getLocalPortValue() const noexcept                  { return localPortValue; }

private:
    struct Entry
    {
        std::unique_ptr<GenericProtocolMessage> message;
        const juce::uint8* bytes = nullptr;
        int length = 0;
        int periodicTime = -1;
        int startOffset = -1;
        int counter = 0;
        int sendGap = -1;
    };

    const Entry* entryAt (int index) const noexcept;

    std::vector<Entry> entries;
    GenericParameterIDPointer parameterID;
    const XGenericProtocolDescription& description;
    const juce::String targetIP;
    const int port;
    const int localPortValue;
    std::atomic<bool> ready { false };
    std::atomic<bool> busy { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGenericProtocolProcessing)
};
