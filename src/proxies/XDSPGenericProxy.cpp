/*
 * Sends writes and read requests for one parameter of a device whose messages come from a protocol
 * definition in the library. Initialisation resolves the definition, its messages and one
 * identifier per write field; each write then refreshes the field values from other proxies and
 * hands message, fields and value to the TCP or UDP service. A read only sends its request and
 * stores no value itself. The field identifiers and field values are parallel lists, so index i
 * must mean the same field in both.
 */
#include "proxies/XDSPGenericProxy.h"

#include "model/XDefinitionLibraryManager.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XGenericProtocolDefinition.h"
#include "proxies/DSPProxyServices.h"
#include "proxies/XDSPProxyManager.h"
#include "protocol/XGenericFieldDescription.h"
#include "protocol/XGenericMessageDescription.h"
#include "protocol/XGenericProtocolDescription.h"

namespace
{
    constexpr int transportTCP = 0;
    constexpr int transportUDP = 1;
}

XDSPGenericProxy::XDSPGenericProxy() = default;
XDSPGenericProxy::~XDSPGenericProxy() = default;

XDSPGenericParameterID* XDSPGenericProxy::getGenericParameterID() const
{
    return dynamic_cast<XDSPGenericParameterID*> (XgetParameterID());
}

void XDSPGenericProxy::XinitializeDSPProxyObject (XDSPParameterID* identifier)
{
    XDSPProxy::XinitializeDSPProxyObject (identifier);
    auto* generic = dynamic_cast<XDSPGenericParameterID*> (identifier);

    if (generic == nullptr)
    {
        logError ("XDSPGenericProxy->XinitializeDSPProxyObject: Invalid DSP Generic Parameter.");
        return;
    }

    auto copy = std::make_unique<XDSPGenericParameterID>();
    copy->XcopyFrom (*generic);
    copy->XgetUniqueKey();
    // Taken while copy still owns the identifier; xbuildMessageFields looks the definition up by
    // it.
    protocolID = copy->getProtocolID();
    setParameterID (std::move (copy));

    // Must follow setParameterID, because it reads the message numbers through
    // getGenericParameterID.
    xbuildMessageFields();
    XobtainDeviceID();
    // Counted as received before the device has answered anything, so isValueReady does not mean
    // here that a report has come in.
    XsetValueReceived();
}

void XDSPGenericProxy::xbuildMessageFields()
{
    auto& library = XDefinitionLibraryManager::XgetInstance();
    XGenericProtocolDefinition* found = nullptr;

    // Zero, negative numbers and noProtocol are ruled out first, and the library is asked for a
    // definition only when its list holds the number. The cast leaves null for a definition of
    // another kind.
    if (protocolID > 0 && protocolID != noProtocol
        && library.XgetLibraryDefinitionList (XDefinitionLibraryManager::XkindGenericProtocol).contains (protocolID))
        found = dynamic_cast<XGenericProtocolDefinition*> (library.XgetDefinition (protocolID));

    if (found == nullptr)
    {
        // All resolved pointers go together, so none is left pointing into a protocol no longer in
        // use. Afterwards xDSPWrite fails on the null description, while xDSPRead returns true
        // because it has no read message.
        definition = nullptr;
        description = nullptr;
        writeMessage = writeReplyMessage = readMessage = readReplyMessage = nullptr;
        fieldIdentifiers.clear();
        fieldValues.reset();
        return;
    }

    auto* parameter = getGenericParameterID();
    definition = found;
    description = &found->XgetProtocolDescription();

    const auto message = [this] (int messageID) -> XGenericMessageDescription*
    {
        // A number of 0 or less means that the parameter names no such message. A null write or
        // read message later turns that operation into a successful return without a send.
        return messageID > 0 ? description->XfindMessage (messageID) : nullptr;
    };

    writeMessage = message (parameter->getWriteMsgID());
    writeReplyMessage = message (parameter->getWriteReplyID());
    readMessage = message (parameter->getReadMsgID());
    readReplyMessage = message (parameter->getReadReplyID());

    // On a first build fieldValues is still null here, which xupdateMessageFieldValues takes as
    // nothing to refresh.
    if (writeMessage == nullptr || writeMessage->getFields().isEmpty())
        return;

    fieldIdentifiers.clear();
    fieldValues = std::make_unique<juce::Array<juce::var>>();

    for (auto* field : writeMessage->getFields())
    {
        // Each field starts as a copy of the parameter's own identifier and has just its hardcoded
        // keys overwritten. A field without a field proxy therefore names the parameter itself.
        auto fieldIdentifier = std::make_unique<XDSPGenericParameterID>();
        fieldIdentifier->XcopyFrom (*parameter);

        if (auto* fieldProxy = field->getFieldProxy())
            for (const auto& key : fieldProxy->getHardcodedKeys().getEntries())
                xsetKeyFieldFromBytes (*fieldIdentifier, key.fieldType, key.keyNumber,
                                       static_cast<const juce::uint8*> (key.value.getData()), key.getWidth());

        fieldIdentifier->XgetUniqueKey();
        fieldIdentifiers.push_back (std::move (fieldIdentifier));
        // One empty value per identifier keeps the indexes aligned and gives a read something to
        // pass before the first refresh.
        fieldValues->add (juce::var());
    }
}

void XDSPGenericProxy::xupdateMessageFieldValues()
{
    auto* parameter = getGenericParameterID();

    if (parameter == nullptr || fieldValues == nullptr)
        return;

    auto* manager = XDSPProxyManager::XgetInstance();
    const auto deviceKey = parameter->XgetDeviceID();

    for (size_t i = 0; i < fieldIdentifiers.size(); ++i)
    {
        auto* fieldIdentifier = fieldIdentifiers[i].get();

        // Held as a user while its value is copied, so the reaper leaves it.
        if (auto* fieldProxy = manager->obtainHeldProxy (deviceKey, fieldIdentifier))
        {
            const auto fieldValue = fieldProxy->XgetValue();
            fieldProxy->XreleaseProxyReference();

            // Taken just for the store: a read on another worker may be passing this same array to
            // the service under the lock.
            const juce::ScopedLock sl (sendLock);
            fieldValues->set ((int) i, fieldValue);
        }
        else
        {
            // The field keeps the value of its last refresh, or an empty one if it never had any,
            // and the write still goes ahead.
            logError ("Cannot obtain dynamic DSP Proxy for the following proxy object");
            logError (fieldIdentifier->XgetDebugText());
        }
    }
}

bool XDSPGenericProxy::xDSPWrite()
{
    paceWrite();
    auto* parameter = getGenericParameterID();

    if (parameter == nullptr)
    {
        logError ("XDSPGenericProxy->xDSPWrite: Null parameter ID.");
        return false;
    }

    if (description == nullptr)
    {
        logError ("XDSPGenericProxy->xDSPWrite: Invalid protocol.");
        return false;
    }

    if (writeMessage == nullptr)
        return true;

    juce::var value;
    WriteAnswers answers;

    if (! xtakeValueForWrite (value, answers))
        return true;

    // Repeated for every write, so the fields carry what the other parameters hold now. The value
    // being written travels separately.
    xupdateMessageFieldValues();

    auto& services = DSPProxyServices::get();
    bool sent = false;
    bool attempted = true;

    {
        const juce::ScopedLock sl (sendLock);

        switch (description->getTransport())
        {
            case transportTCP:
                // Only the TCP call is given the reply message; the UDP call takes none.
                sent = services.genericTCP (description, writeMessage, writeReplyMessage, parameter, fieldValues.get(), value);

                if (! sent)
                    logError ("XDSPGenericProxy->xDSPWrite: Error sending Generic DSP TCP write command");
                break;

            case transportUDP:
                sent = services.genericUDP (description, writeMessage, parameter, fieldValues.get(), value);

                if (! sent)
                    logError ("XDSPGenericProxy->xDSPWrite: Error sending Generic DSP UDP write command");
                break;

            default:
                attempted = false;
                break;
        }
    }

    if (attempted && ! sent)
    {
        // Puts the last known device value back on show; the answers go out as not confirmed when
        // they leave scope.
        xabandonWrite();
        return false;
    }

    if (sent)
    {
        // Outside the send lock, so a read can go out during the hold.
        services.pause (writeHoldMilliseconds);

        if (xfinishWrite())
            announceChange();

        // Given even if a newer value is already waiting, since these answers belong to the value
        // just sent.
        answers.confirm();
    }

    return true;
}

bool XDSPGenericProxy::xDSPRead()
{
    // Comes before the other checks, so a parameter without a read message succeeds even when no
    // protocol was found.
    if (readMessage == nullptr)
        return true;

    auto* parameter = getGenericParameterID();

    if (parameter == nullptr)
    {
        logError ("XDSPGenericProxy->xDSPRead: Null parameter ID.");
        return false;
    }

    if (description == nullptr)
    {
        logError ("XDSPGenericProxy->xDSPRead: Invalid protocol.");
        return false;
    }

    auto& services = DSPProxyServices::get();
    const juce::ScopedLock sl (sendLock);

    switch (description->getTransport())
    {
        case transportTCP:
            // The empty braces stand for the value, since a read carries none. The field values
            // are those of the last refresh; a read does not make a new one.
            if (! services.genericTCP (description, readMessage, readReplyMessage, parameter, fieldValues.get(), {}))
            {
                logError ("XDSPGenericProxy->xDSPRead: Error sending Generic DSP TCP read command");
                return false;
            }
            // Means that the request went out, not that a value has been stored.
            return true;

        case transportUDP:
            if (! services.genericUDP (description, readMessage, parameter, fieldValues.get(), {}))
            {
                logError ("XDSPGenericProxy->xDSPRead: Error sending Generic DSP UDP read command");
                return false;
            }
            return true;

        default:
            return true;
    }
}
