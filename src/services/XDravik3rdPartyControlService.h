#pragma once

#include "services/ConnectionIdPool.h"
#include "services/XDravik3rdPartyControlCommandListener.h"

#include "transport/LockedListenerList.h"
#include "transport/XNetworkListeners.h"

#include <atomic>
#include <map>

/**
    The receiving side for external control systems that talk to the
    application over TCP in text lines: the XServerListener of a TCP server
    whose connections use XTCPDravik3rdPartyControlProcessor (processor kind
    5). It numbers the connections (from 1, released numbers first), hands
    each line to its XDravik3rdPartyControlCommandListeners and sends back the
    answer they leave, of at most replyCapacity bytes.

    Nothing in the application attaches it to a server or registers a command
    listener: such a server would take commands from whoever reaches its port,
    with no check of the peer. An attachment, if one is ever wanted, belongs
    behind a setting that is off by default, with the server bound to
    127.0.0.1.

    Life: made and deleted by its owner; its thread, when started, only idles.
    The owner removes it from the server before deleting it.

    Thread: the connection handlers run on the TCP server's threads under the
    service lock (released before the command listeners are called); the
    message handler runs on the connections' threads without it. Duplicate
    connections, connections that cannot be numbered and the removal of an
    unknown connection are logged and ignored; nothing is thrown.
*/
class XDravik3rdPartyControlService final : public juce::Thread,
                                            public XServerListener
{
public:
    /** The most answer bytes a command may have. */
    static constexpr int replyCapacity = 1024;

    XDravik3rdPartyControlService();
    ~XDravik3rdPartyControlService() override;

    /** Registers a command listener; null and listeners already present are ignored. */
    void XaddListener (XDravik3rdPartyControlCommandListener* listener);

    /** Removes the first equal entry, waiting for calls in progress. */
    void XremoveListener (XDravik3rdPartyControlCommandListener* listener);

    /** Clears the stop request and starts the thread. */
    void startService();

    /** Sets the stop request; the thread then ends within 100 ms. */
    void requestStop();

    /** The connections numbered now. */
    int getNumConnections() const;

    //==============================================================================
    /** Numbers the connection (XTCPProcessor::XsetConnectionID) and tells the
        command listeners. */
    void XtcpConnectionCreatedHandler (XTCPProcessor* processor, int port) override;

    /** Gives the connection's number back and tells the command listeners. */
    void XtcpConnectionRemovedHandler (XTCPProcessor* processor, int port) override;

    /** Hands the line to the command listeners and copies their answer into
        the reply block (grown when smaller), setting replyLength; an answer
        claimed longer than replyCapacity is logged and not sent. */
    void XtcpMessageHandler (int connectionId, const juce::MemoryBlock& message, int length,
                             juce::MemoryBlock& reply, int& replyLength, juce::uint8& result) override;

    /** Control systems speak TCP only: does nothing. */
    void XudpMessageHandler (const juce::MemoryBlock& message, int length, juce::uint8& result) override;

    /** Idles in steps of 100 ms until asked to exit or the stop request is set. */
    void run() override;

private:
    std::atomic<bool> stopFlag { false };

    mutable juce::CriticalSection serviceLock;
    ConnectionIdPool connectionIds;
    std::map<int, XTCPProcessor*> connections;

    LockedListenerList<XDravik3rdPartyControlCommandListener> listeners;

    JUCE_DECLARE_NON_COPYABLE (XDravik3rdPartyControlService)
};
