/*
 * Carries one DSP parameter's value to and from its device, choosing a compact message, a rack
 * integer request or a rack text request by the identifier's DSP type and processing kind.
 * XinitializeDSPProxyObject has to run first: it stores a copy of the identifier and derives the
 * target path, device key and data type that later requests use. A request then resolves the
 * device proxy, which is cached under deviceLock, and builds or sends its command under sendLock.
 * Subscriptions run beside this on an atomic count, whose first and last steps go to the device
 * and the listeners.
 */
#include "proxies/XDSPTavrinProxy.h"

#include "foundation/LogEscaping.h"
#include "foundation/XHexAndVariant.h"
#include "model/XDSPTavrinParameterID.h"
#include "proxies/DSPProxyServices.h"
#include "proxies/DesignHoldingProxy.h"
#include "proxies/XDSPProxyManager.h"
#include "services/XDravikService.h"
#include "transport/compact/XHalvoranDSPMessages.h"

namespace
{
    // Compared with getDSPType(). The requests test only for compactFamily, so any other type
    // takes their rack branch.
    constexpr int compactFamily = 0;
    constexpr int rackFamily = 1;

    // Compared with getProcessingKind() on the rack branch: kind 0 travels as an integer, kinds 1
    // and 2 travel as text converted by dataType.
    constexpr int processorDSP = 0;
    constexpr int processorCTL = 1;
    constexpr int processorDSPBinary = 2;

    // The complete frame as "%02x " pairs, start byte to end byte.
    juce::String frameText (XHalvoranMessage& message, const XDeviceID& identity)
    {
        // The MAC address goes in before the length and CRC are worked out, so that both are taken
        // from the finished frame.
        message.XsetDeviceIDs (identity.XgetMACAddress());

        if (message.XupdateMessageLengthAndCRC() == 0)
            return {};

        int count = 0;
        const auto* bytes = message.XgetSendBuffer (count);
        juce::String text;

        // Bytes 0x0a and 0xff give "0a ff ", with a space left at the end.
        for (int i = 0; i < count; ++i)
            text << juce::String::formatted ("%02x ", (unsigned) bytes[i]);

        return text;
    }
}

XDSPTavrinProxy::XDSPTavrinProxy() = default;

XDSPTavrinProxy::~XDSPTavrinProxy() = default;

XDSPTavrinParameterID* XDSPTavrinProxy::getTavrinParameterID() const
{
    // The cast gives null for a missing identifier as well as for one of another type, so callers
    // need a single test.
    return dynamic_cast<XDSPTavrinParameterID*> (XgetParameterID());
}

bool XDSPTavrinProxy::isSubscribableParameter (const XDSPParameterID* identifier)
{
    const auto* device = dynamic_cast<const XDSPTavrinParameterID*> (identifier);

    if (device == nullptr || device->getDSPType() != rackFamily)
        return false;

    const auto moduleType = device->XgetModType();
    return moduleType == 1 || moduleType == 9;
}

bool XDSPTavrinProxy::isSubscribable() const
{
    return isSubscribableParameter (XgetParameterID());
}

void XDSPTavrinProxy::XinitializeDSPProxyObject (XDSPParameterID* identifier)
{
    XDSPProxy::XinitializeDSPProxyObject (identifier);

    if (auto* device = dynamic_cast<XDSPTavrinParameterID*> (identifier))
    {
        auto copy = std::make_unique<XDSPTavrinParameterID>();
        copy->XcopyFrom (*device);
        // The result is dropped here; xDSPRead later takes the key from this copy through
        // XgetCachedUniqueKey.
        copy->XgetUniqueKey();
        copy->xrefreshTargetPath();
        // Read after xrefreshTargetPath, so the path belongs to the copied fields. Compact devices
        // are addressed through the identifier itself and keep an empty path.
        targetPath = copy->getDSPType() == rackFamily ? copy->getTargetPath() : juce::String();
        deviceKey = copy->XgetDeviceID();
        // The move leaves copy null, so the path and the device key have to be taken from it
        // before this line.
        setParameterID (std::move (copy));
        // Only warms the cache. A device that is not found now is searched for again by the next
        // request, because obtainDeviceProxy stores successes alone.
        XobtainDeviceID();
    }
    else
    {
        logError ("XDSPTavrinProxy->XinitializeDSPProxyObject: Invalid DSP Parameter.");
    }

    // Asks the stored identifier, not the argument. The type steers the conversion between value
    // and text for the rack text requests.
    if (auto* device = getTavrinParameterID())
        dataType = XDSPProxyManager::XgetInstance()->XgetParameterDataType (device->XgetModuleName(), device->XgetParamID());
    else
        dataType = 0;
}

//==============================================================================
DeviceProxyManagerBase::ProxyPointer XDSPTavrinProxy::obtainDeviceProxy()
{
    {
        // The lock is left again before the search below, so takeDeviceProxy on another thread
        // need not wait for a lookup to end.
        const juce::ScopedLock sl (deviceLock);

        if (deviceProxy != nullptr)
            return deviceProxy;
    }

    if (getTavrinParameterID() == nullptr)
        return {};

    auto found = DSPProxyServices::get().findDeviceProxy (deviceKey);

    // A proxy without an identity is not cached either, so a later call can still find it
    // complete.
    if (found == nullptr || found->getDeviceIdentity() == nullptr)
        return {};

    const juce::ScopedLock sl (deviceLock);

    // Another thread may have filled the cache during the unlocked search; its pointer then stays
    // and both callers get the same one. The spare pointer was declared before the lock, so it is
    // let go after the lock is left.
    if (deviceProxy == nullptr)
        deviceProxy = std::move (found);

    return deviceProxy;
}

// The local reference ends on return, so the raw pointer stays valid only while another holder,
// normally the deviceProxy member, keeps the device.
XDeviceID* XDSPTavrinProxy::XobtainDeviceID()
{
    const auto device = obtainDeviceProxy();
    return device != nullptr ? device->getDeviceIdentity() : nullptr;
}

void XDSPTavrinProxy::XreleaseDeviceID()
{
    // The returned pointer is dropped at the end of this statement, when the callee has already
    // left deviceLock; a device deleted here is therefore deleted outside that lock.
    takeDeviceProxy();
}

DeviceProxyManagerBase::ProxyPointer XDSPTavrinProxy::takeDeviceProxy()
{
    const juce::ScopedLock sl (deviceLock);
    auto taken = std::move (deviceProxy);
    // Makes the member null whatever state the move left it in, so the next obtainDeviceProxy
    // searches afresh.
    deviceProxy.reset();
    return taken;
}

juce::String XDSPTavrinProxy::XgetTargetPath() const
{
    return getTavrinParameterID() != nullptr ? targetPath : juce::String();
}

//==============================================================================
bool XDSPTavrinProxy::admitWrite (XDeviceProxy& device, juce::uint64& connection)
{
    connection = 0;
    auto* processor = dynamic_cast<DesignHoldingProxy*> (&device);
    return processor == nullptr || processor->admitParameterWrite (connection);
}

bool XDSPTavrinProxy::xDSPWrite()
{
    paceWrite();

    juce::var value;
    WriteAnswers answers;

    // Having nothing to send counts as success, and the device is not touched.
    if (! xtakeValueForWrite (value, answers))
        return true;

    auto* parameter = getTavrinParameterID();
    // This local reference keeps the device, and with it the identity pointer, alive for the whole
    // request even if XreleaseDeviceID empties the member meanwhile.
    const auto device = obtainDeviceProxy();
    const auto* identity = device != nullptr ? device->getDeviceIdentity() : nullptr;

    if (parameter == nullptr || identity == nullptr)
    {
        logError ("XDSPTavrinProxy->xDSPWrite: Null device ID object or Null parameter ID.");
        // Once a value has been taken, the write has to end in xabandonWrite or xfinishWrite; both
        // failure exits use the former.
        xabandonWrite();
        return false;
    }

    auto& services = DSPProxyServices::get();
    bool sent = false;
    // Set beside each send whatever its outcome and logged only if sent stays false, so every
    // branch has to set it.
    const char* failure = nullptr;

    // Before the send lock: a device that may have restarted reads its design first.
    juce::uint64 connection = 0;
    const bool admitted = admitWrite (*device, connection);

    {
        const juce::ScopedLock sl (sendLock);

        if (! admitted)
        {
            failure = "XDSPTavrinProxy->xDSPWrite: The device does not hold the design loaded into it. Write refused.";
        }
        else if (parameter->getDSPType() == compactFamily)
        {
            TavrinParameterView view (*parameter);
            // The double cast keeps the bits of a negative value: -1 goes out as 0xffffffff.
            sent = services.compactWrite (identity, &view, (juce::uint32) (int) value, connection);
            failure = "XDSPTavrinProxy->xDSPWrite: Error sending Halvoran DSP write command";
        }
        else
        {
            switch (parameter->getProcessingKind())
            {
                case processorDSP:
                    sent = services.rackWrite (identity, targetPath, (int) value, connection);
                    failure = "XDSPTavrinProxy->xDSPWrite: Error sending Dravik DSP write command";
                    break;

                case processorCTL:
                    sent = services.rackTextWrite (identity, targetPath, XUtility::XvariantToString (value, dataType),
                                                   connection);
                    failure = "XDSPTavrinProxy->xDSPWrite: Error sending Dravik CLT write command";
                    break;

                case processorDSPBinary:
                    sent = services.rackTextWrite (identity, targetPath, XUtility::XvariantToString (value, dataType),
                                                   connection);
                    failure = "XDSPTavrinProxy->xDSPWrite: Error sending Dravik DSP_BIN write command";
                    break;

                // Nothing is sent and sent stays false, so the common failure exit logs this and
                // abandons the write.
                default:
                    failure = "XDSPTavrinProxy->xDSPWrite: Invalid processor type. Operation aborted!";
                    break;
            }
        }
    }

    if (! sent)
    {
        logError (failure);
        xabandonWrite();
        return false;
    }

    // Waits after sendLock is left, so the hold does not keep back a read or a command text of
    // this proxy.
    services.pause (writeHoldMilliseconds);

    if (xfinishWrite())
        announceChange();

    // Reached on success alone; on the failure exits the answers go out of scope unconfirmed.
    answers.confirm();
    return true;
}

bool XDSPTavrinProxy::xDSPRead()
{
    auto* parameter = getTavrinParameterID();
    const auto device = obtainDeviceProxy();
    const auto* identity = device != nullptr ? device->getDeviceIdentity() : nullptr;

    if (parameter == nullptr || identity == nullptr)
    {
        logError ("XDSPTavrinProxy->xDSPRead: Null device ID object or Null parameter ID.");
        return false;
    }

    auto& services = DSPProxyServices::get();
    bool received = false;
    const char* failure = nullptr;
    juce::var value;

    {
        const juce::ScopedLock sl (sendLock);
        const auto key = (juce::uint64) parameter->XgetCachedUniqueKey();

        if (parameter->getDSPType() == compactFamily)
        {
            TavrinParameterView view (*parameter);
            int number = 0;
            received = services.compactRead (identity, &view, number);
            value = number;
            failure = "XDSPTavrinProxy->xDSPRead: Error sending Halvoran DSP read command";
        }
        else
        {
            const auto kind = parameter->getProcessingKind();

            if (kind == processorDSP)
            {
                juce::int32 number = 0;
                received = services.rackRead (identity, targetPath, key, number);
                value = number;
                failure = "XDSPTavrinProxy->xDSPRead: Error sending Dravik DSP read command";
            }
            else if (kind == processorCTL || kind == processorDSPBinary)
            {
                juce::String text;
                received = services.rackTextRead (identity, targetPath, key, text);
                // Converted whether or not the read worked; the test of received below keeps a
                // failed result away from the proxy.
                XUtility::XstringToVariant (value, dataType, text);
                failure = kind == processorCTL ? "XDSPTavrinProxy->xDSPRead: Error sending Dravik CLT read command"
                                               : "XDSPTavrinProxy->xDSPRead: Error sending Dravik DSP_BIN read command";
            }
            else
            {
                failure = "XDSPTavrinProxy->xDSPRead: Invalid processor type. Operation aborted!";
            }
        }
    }

    // A failed read leaves the held value, the online flag and the received mark as they were.
    if (! received)
    {
        logError (failure);
        return false;
    }

    // The value is stored before the proxy is marked online and received, so the marks do not run
    // ahead of it.
    XupdateValueFromNetwork (value);
    XsetOnlineFlag (true);
    XsetValueReceived();

    if (xfinishWrite())
        announceChange();

    return true;
}

//==============================================================================
void XDSPTavrinProxy::XobtainDSPWriteCommandString (const juce::var& value, juce::String& text)
{
    // Cleared first, so that each early return or refused address leaves the caller an empty text.
    text.clear();
    auto* parameter = getTavrinParameterID();
    const auto device = obtainDeviceProxy();
    const auto* identity = device != nullptr ? device->getDeviceIdentity() : nullptr;

    if (parameter == nullptr || identity == nullptr)
    {
        logError ("XDSPTavrinProxy->XobtainDSPWriteCommandString: Null device ID object or Null parameter ID.");
        return;
    }

    // Nothing is sent here, but the lock keeps the text from being built in the middle of one of
    // this proxy's requests.
    const juce::ScopedLock sl (sendLock);

    if (parameter->getDSPType() == compactFamily)
    {
        TavrinParameterView view (*parameter);
        XHalvoranDSPWriteMessage message;
        juce::uint16 position = 0;
        message.XinitializeMessage (position, nullptr, 0);
        // No frame shown that the device would read as another module's.
        if (message.XsetParameterAddressAndValue (&view, (juce::uint32) (int) value))
            text = frameText (message, *identity);
        else
            logError ("XDSPTavrinProxy->XobtainDSPWriteCommandString: Module definition name \""
                      + XUtility::escapeForLog (view.XgetModuleDefinitionName()) + "\" does not fit its field.");
    }
    else
    {
        XDravikService::getInstance().XobtainDSPWriteCommandString (identity, targetPath, (int) value, text);
    }
}

void XDSPTavrinProxy::XobtainDSPReadCommandString (juce::String& text)
{
    text.clear();
    auto* parameter = getTavrinParameterID();
    const auto device = obtainDeviceProxy();
    const auto* identity = device != nullptr ? device->getDeviceIdentity() : nullptr;

    if (parameter == nullptr || identity == nullptr)
    {
        logError ("XDSPTavrinProxy->XobtainDSPReadCommandString: Null device ID object or Null parameter ID.");
        return;
    }

    const juce::ScopedLock sl (sendLock);

    if (parameter->getDSPType() == compactFamily)
    {
        TavrinParameterView view (*parameter);
        XHalvoranDSPReadMessage message;
        juce::uint16 position = 0;
        message.XinitializeMessage (position, nullptr, 0);
        // The message is a local one built only to be shown; frameText completes it with the MAC
        // address, length and CRC.
        if (message.XsetParameterAddress (&view))
            text = frameText (message, *identity);
        else
            logError ("XDSPTavrinProxy->XobtainDSPReadCommandString: Module definition name \""
                      + XUtility::escapeForLog (view.XgetModuleDefinitionName()) + "\" does not fit its field.");
    }
    else
    {
        XDravikService::getInstance().XobtainDSPReadCommandString (identity, targetPath, text);
    }
}

//==============================================================================
void XDSPTavrinProxy::XaddProxyListener (XDSPTavrinProxyListener* listener)
{
    proxyListeners.add (listener);
}

void XDSPTavrinProxy::XremoveProxyListener (XDSPTavrinProxyListener* listener)
{
    proxyListeners.remove (listener);
}

void XDSPTavrinProxy::tellListeners (bool subscribed)
{
    proxyListeners.callOnCopy ([&] (XDSPTavrinProxyListener& l)
    {
        l.XDSPSubscriptionStateChangedHandler (deviceKey, targetPath, subscribed);
    });
}

void XDSPTavrinProxy::XsetSubscription (bool subscribe)
{
    if (! isSubscribable())
        return;

    auto current = subscribers.load();
    bool first = false, last = false;

    if (subscribe)
    {
        // A failed exchange reloads current, so the new count is worked out again from what
        // another thread left. Counts of 0 or below restart at 1.
        while (! subscribers.compare_exchange_weak (current, current > 0 ? current + 1 : 1)) {}
        // After a successful exchange current still holds the old count: 0 to 1 is the first
        // subscriber, 1 to 2 is not.
        first = current <= 0;
    }
    else
    {
        // Only the step from 1 to 0 is the last one. An unsubscribe without a subscriber takes 0
        // to -1 and tells nobody, and the next subscribe counts as first again.
        while (! subscribers.compare_exchange_weak (current, current == 1 ? 0 : current - 1)) {}
        last = current == 1;
    }

    if (! first && ! last)
        return;

    if (const auto* identity = XobtainDeviceID())
    {
        if (first)
            DSPProxyServices::get().rackSubscribe (identity, juce::StringArray (targetPath));
        else
            DSPProxyServices::get().rackUnsubscribe (identity, juce::StringArray (targetPath));
    }

    // Past the early return exactly one of first and last is true, so first alone says which
    // change it was. Listeners hear it even when no device was found to send to.
    tellListeners (first);
}
