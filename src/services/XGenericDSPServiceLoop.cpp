/*
 * Runs the service's repeating work: each step sends the periodic messages that are due, TCP
 * before UDP, and at longer intervals purges removed entries. A pass picks its entries under
 * serviceLock, marks them busy, and does its network work after letting that lock go. The busy
 * mark keeps an entry out of another pass until BusyEntries gives it back, one entry at a time. An
 * exception ends the current cycle but not the stepping.
 */
#include "services/XGenericDSPService.h"

#include "foundation/XLog.h"

namespace
{
    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }
}

//==============================================================================
int XGenericDSPService::runStep()
{
    if (stopFlag)
        return -1;

    try
    {
        runCycle();
    }
    catch (...)
    {
        logError ("XGenericDSPService->run: Exception detected! Skipping...");
    }

    // The flag is read again because a stop may come during the cycle; -1 then goes back at once,
    // not one cycle later.
    return stopFlag ? -1 : cycleMilliseconds;
}

void XGenericDSPService::runCycle()
{
    sendPeriodicTcp();
    sendPeriodicUdp();

    cycleTime += cycleMilliseconds;

    // cycleTime adds up nominal cycle lengths, not time spent sending. With a cycle of 100 and a
    // limit of 1000, ten cycles reach 1000, which is not greater, so the eleventh purges.
    if (cycleTime > purgeMilliseconds)
    {
        cycleTime = 0;
        xpurgeRemovedProcessing();
    }
}

// The caller must hold serviceLock, so that testing and setting the busy mark is one step. An
// entry already busy is left out and gets its turn in a later cycle.
std::vector<XGenericDSPService::Processing*> XGenericDSPService::collectIdle (const ProcessingTable& table)
{
    std::vector<Processing*> entries;

    for (const auto& entry : table)
    {
        if (! entry.second->busy)
        {
            entry.second->busy = true;
            entries.push_back (entry.second);
        }
    }

    return entries;
}

void XGenericDSPService::releaseBusy (Processing* entry)
{
    const juce::ScopedLock sl (serviceLock);
    entry->busy = false;
}

XGenericDSPService::BusyEntries::~BusyEntries()
{
    // What a pass did not reach (it ended by an exception) is released too.
    while (next() != nullptr)
    {
    }
}

// Asking for the next entry releases the previous one. With entries A and B, the calls return A,
// then B (A released), then null (B released).
XGenericDSPService::Processing* XGenericDSPService::BusyEntries::next()
{
    if (current != nullptr)
        service.releaseBusy (current);

    current = position < entries.size() ? entries[position++] : nullptr;
    return current;
}

void XGenericDSPService::pauseAfter (int gapMilliseconds)
{
    if (gapMilliseconds > 0)
        stopSignal.wait (gapMilliseconds);
}

void XGenericDSPService::sendPeriodicTcp()
{
    XTCPGenericClient* client = nullptr;
    std::vector<Processing*> entries;

    {
        const juce::ScopedLock sl (serviceLock);

        if (tcpClient == nullptr || ! processingEnabled)
            return;

        client = tcpClient.get();
        entries = collectIdle (tcpPeriodic);
    }

    // Outside every lock: a slow connect must not hold up incoming messages.
    BusyEntries busy (*this, std::move (entries));

    while (auto* entry = busy.next())
    {
        auto& registration = *entry->registration;
        const int count = registration.getNumMessages();

        for (int i = 0; i < count; ++i)
        {
            if (! registration.XisMessageDue (i))
                continue;

            int length = 0;
            const auto* bytes = registration.getMessageBytes (i, length);

            if (bytes == nullptr || length <= 0)
                continue;

            // The false is closeWhenIdle: periodic traffic does not ask for the connection to be
            // closed. The result is not checked, so a failed send does not hold back the next
            // message.
            client->XsendMessage (entry->address, entry->port, entry->framing, false, bytes, length);

            if (i < count - 1)
                pauseAfter (registration.XgetSendGap (i));
        }
    }
}

void XGenericDSPService::sendPeriodicUdp()
{
    XUDPClient* client = nullptr;
    std::vector<Processing*> entries;

    {
        const juce::ScopedLock sl (serviceLock);

        if (udpClient == nullptr || ! processingEnabled)
            return;

        client = udpClient.get();
        entries = collectIdle (udpPeriodic);
    }

    BusyEntries busy (*this, std::move (entries));

    while (auto* entry = busy.next())
    {
        auto& registration = *entry->registration;
        const int count = registration.getNumMessages();

        // Taken before serviceLock, the same order as in XsendDSPUDPCommand; reversing it in one
        // place could deadlock. It covers the whole entry because the server pointer is used for
        // each of its messages.
        const juce::ScopedLock udpLock (udpServerLock);
        XUDPGenericServer* server = nullptr;

        if (entry->localUdpPort > 0)
        {
            const juce::ScopedLock sl (serviceLock);
            const auto found = udpServersByPort.find (entry->localUdpPort);

            if (found != udpServersByPort.end())
                server = found->second;
        }

        for (int i = 0; i < count; ++i)
        {
            if (! registration.XisMessageDue (i))
                continue;

            int length = 0;
            const auto* bytes = registration.getMessageBytes (i, length);

            if (bytes == nullptr || length <= 0)
                continue;

            // From the listening server's socket, so that the device answers to it.
            if (server != nullptr)
                server->XsendMessage (entry->address, entry->port, bytes, length);
            else
                client->XsendMessage (entry->address, entry->port, entry->localUdpPort, bytes, length);

            if (i < count - 1)
                pauseAfter (registration.XgetSendGap (i));
        }
    }
}

