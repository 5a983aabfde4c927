/*
 * Supplies the names and the thread name for the base class, which does the connecting; port 5000
 * gives "TCP_Generic_5000".
 */
#include "transport/XTCPGenericClientConnection.h"

XTCPGenericClientConnection::XTCPGenericClientConnection (const juce::String& remoteAddress, int remotePort,
                                                          const XGenericProtocolFraming* description,
                                                          const Timing& connectionTiming)
    : ThreadedTCPClientConnection ("XTCPGenericClientConnection", "TCP_Generic_" + juce::String (remotePort),
                                   remoteAddress, remotePort, description, connectionTiming)
{
}

XTCPGenericClientConnection::~XTCPGenericClientConnection()
{
    // Done here because the base destructor runs only after this class's part is gone.
    leavePoller();
}
