/*
 * Keeps the messages registered for one endpoint in the order they were added, each with its built
 * bytes and timing, and answers by index which is due, which comes next and how long to pause
 * after it. XaddMessage sets the counter that XcheckMessageDue advances, so the two have to agree
 * on where a count starts. Entries are appended and not removed, so an index keeps naming the same
 * message. The busy flag is separate from the list and guards nothing unless its callers respect
 * it.
 */
#include "thirdparty/XGenericProtocolProcessing.h"

XGenericProtocolProcessing::XGenericProtocolProcessing (const XGenericProtocolDescription& protocolDescription,
                                                        const juce::String& ip, int targetPort, int localPort)
    : description (protocolDescription), targetIP (ip), port (targetPort), localPortValue (localPort)
{
}

XGenericProtocolProcessing::~XGenericProtocolProcessing() = default;

// The pointer leads into the vector, so adding a message may invalidate it; use it at once and
// don't store it.
const XGenericProtocolProcessing::Entry* XGenericProtocolProcessing::entryAt (int index) const noexcept
{
    return index >= 0 && index < (int) entries.size() ? &entries[(size_t) index] : nullptr;
}

//==============================================================================
bool XGenericProtocolProcessing::XaddMessage (std::unique_ptr<GenericProtocolMessage> message, int periodicTime,
                                              int startOffset, int sendGap)
{
    if (message == nullptr)
        return false;

    for (const auto& entry : entries)
        if (entry.message->getMessageDescription() == message->getMessageDescription())
            return false;

    Entry entry;
    // Has to run before the move below, which leaves message null. Only the pointer is kept, not a
    // copy of the bytes.
    entry.bytes = message->XgetMessageBuffer (entry.length);
    entry.message = std::move (message);
    entry.periodicTime = periodicTime;
    entry.startOffset = startOffset;
    entry.sendGap = sendGap;
    // With period 1000 and no offset the counter starts at 1000, so the first pass (1200) is due.
    // With offset 400 it starts at 600 and is due on the second pass (1000). An offset beyond the
    // period gives a negative start and simply a longer wait.
    entry.counter = periodicTime < 1 ? 0 : (startOffset < 1 ? periodicTime : periodicTime - startOffset);
    entries.push_back (std::move (entry));
    return true;
}

// Each call counts as a full pass, whatever time has really gone by, so ask once per message and
// pass.
bool XGenericProtocolProcessing::XcheckMessageDue (int index)
{
    if (index < 0 || index >= (int) entries.size())
        return false;

    auto& entry = entries[(size_t) index];

    if (entry.periodicTime < 1 && entry.startOffset > 0)
    {
        entry.counter += passMilliseconds;

        // The offset must be exceeded, not just reached: 400 is due on the third pass, at 600.
        if (entry.counter <= entry.startOffset)
            return false;

        // Sent once: the offset is spent.
        entry.counter = 0;
        // Turns off the branch above, so later calls fall through to the final false.
        entry.startOffset = -1;
        return true;
    }

    if (entry.periodicTime >= 1)
    {
        entry.counter += passMilliseconds;

        if (entry.counter < entry.periodicTime)
            return false;

        // The overshoot is dropped, not carried over: a period of 500 is due every third pass, at
        // 600 ms.
        entry.counter = 0;
        return true;
    }

    return false;
}

GenericProtocolMessage* XGenericProtocolProcessing::XgetNextMessage (int& index) const
{
    const auto* entry = entryAt (index);

    if (entry == nullptr)
    {
        index = -1;
        return nullptr;
    }

    // After the last message index becomes -1, which entryAt rejects, so a walk ends on the null
    // of the following call.
    index = index + 1 < (int) entries.size() ? index + 1 : -1;
    return entry->message.get();
}

int XGenericProtocolProcessing::XgetSendGap (int index) const
{
    const auto* entry = entryAt (index);
    return entry != nullptr ? entry->sendGap : -1;
}

bool XGenericProtocolProcessing::XsetParameterID (GenericParameterIDPointer newParameterID)
{
    parameterID = std::move (newParameterID);
    return true;
}

bool XGenericProtocolProcessing::XsetBusy (bool shouldBeBusy) noexcept
{
    if (! shouldBeBusy)
    {
        busy = false;
        return true;
    }

    // Test and set are one atomic step: if two threads try together, only one finds false here and
    // gets true back.
    bool wasBusy = false;
    return busy.compare_exchange_strong (wasBusy, true);
}

//==============================================================================
GenericProtocolMessage* XGenericProtocolProcessing::getMessage (int index) const
{
    const auto* entry = entryAt (index);
    return entry != nullptr ? entry->message.get() : nullptr;
}

const juce::uint8* XGenericProtocolProcessing::getMessageBytes (int index, int& length) const
{
    const auto* entry = entryAt (index);
    length = entry != nullptr ? entry->length : 0;
    return entry != nullptr ? entry->bytes : nullptr;
}
