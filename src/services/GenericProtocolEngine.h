#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class XDSPGenericParameterID;
class XGenericFieldBuffer;
class XGenericMessageDescription;
class XGenericProcessProxy;
class XGenericProtocolDescription;

/**
    What the generic DSP protocol service needs of the third-party subsystem,
    which sits above the services: its message engine, its protocol
    registrations and the generic parameter identifiers of the model. The
    service names the identifier class but never sees inside it; every use
    goes through the engine.

    The third-party subsystem implements the three interfaces below and hands
    its engine to the service at start-up (XGenericDSPService::setProtocolEngine).
    Until it does, registrations fail and no command can be built.
*/

/** An owned generic parameter identifier. The engine that makes one gives
    the deleter too, since only the layers above can delete the class. */
using GenericParameterIDPointer = std::unique_ptr<XDSPGenericParameterID, std::function<void (XDSPGenericParameterID*)>>;

//==============================================================================
/**
    One message of a generic protocol, made for one message description:
    turns parameter values into bytes and received bytes back into values.

    Owned by whoever made it through the engine (a call of the service, or a
    registration). Used by one thread at a time: the service serialises the
    messages of a registration with the registration's busy flag. Failures are
    false or null results; the engine logs its own lines.
*/
class GenericProtocolMessage
{
public:
    virtual ~GenericProtocolMessage() = default;

    /** The description the message was made for; null when it was made for none. */
    virtual const XGenericMessageDescription* getMessageDescription() const = 0;

    /** Gathers the field values: key and device fields from the identifier,
        value fields from value, proxy fields from proxyValues in order (null:
        none), dynamic-port fields from dynamicPort, sequence fields from
        sequenceNumber, which goes up by one for each. False without a
        description or identifier. */
    virtual bool XloadMessageParamID (XDSPGenericParameterID* parameterID, const juce::Array<juce::var>* proxyValues,
                                      const juce::var& value, const juce::var& dynamicPort, int& sequenceNumber) = 0;

    /** Builds the bytes from the loaded values. Returns them, valid until the
        next build or the message's end, with their count; null and 0 when
        nothing can be built. */
    virtual const juce::uint8* XgenerateMessageBuffer (int& length) = 0;

    /** The bytes of the last build and their count (null and 0 before one). */
    virtual const juce::uint8* XgetMessageBuffer (int& length) const = 0;

    /** True when the bytes are this message; the values read stay for
        XreadMessageProxyParam. */
    virtual bool XinterpretMessageBuffer (const juce::uint8* bytes, int length) = 0;

    /** After a match: sets the identifier's key fields and the value the way
        the process proxy says. True also when the message held no value: value
        then keeps what the caller put in it. */
    virtual bool XreadMessageProxyParam (const XGenericProcessProxy* processProxy, XDSPGenericParameterID* parameterID,
                                         juce::var& value) = 0;
};

//==============================================================================
/**
    One registration of a protocol for one device endpoint: its messages,
    built once, with their send timing, and the parameter identifier they were
    built from.

    Owned by the generic DSP service. The service locks around every use but
    the periodic and incoming passes, which run outside its lock on a
    registration that it has marked busy, so one thread at a time uses it.
*/
class GenericProtocolRegistration
{
public:
    virtual ~GenericProtocolRegistration() = default;

    /** Appends a message with its timing, keeping the bytes and length it has
        built at this moment. Refused (false, the message deleted) for a null
        message or a second one of the same description. The message's counter
        starts at 0 when periodicTime is below 1, else at periodicTime, or at
        periodicTime - startOffset when startOffset is above 0. */
    virtual bool XaddMessage (std::unique_ptr<GenericProtocolMessage> message, int periodicTime, int startOffset,
                              int sendGap) = 0;

    /** Counts one 200 ms pass for the message and says whether it is due:
        with a period, when the counter reaches it (the counter restarts at 0);
        without one but with a start offset, once, when the counter passes the
        offset; otherwise never. False for a bad index. */
    virtual bool XisMessageDue (int index) = 0;

    virtual int getNumMessages() const = 0;

    /** The message at the index, or null. */
    virtual GenericProtocolMessage* getMessage (int index) const = 0;

    /** The bytes kept when the message was added, and their count; null and 0
        for a bad index. */
    virtual const juce::uint8* getMessageBytes (int index, int& length) const = 0;

    /** The pause after the message before the next one of its list, in ms;
        -1 for none or a bad index. */
    virtual int XgetSendGap (int index) const = 0;

    /** Takes the identifier, deleting the one held before. Always true. */
    virtual bool XsetParameterID (GenericParameterIDPointer parameterID) = 0;

    /** The identifier held, or null. */
    virtual XDSPGenericParameterID* getParameterID() const = 0;
};

//==============================================================================
/**
    The maker of messages, registrations and generic parameter identifiers,
    and the few identifier operations the service performs itself.

    The third-party subsystem's engine lives for the whole process; a test
    double lives at least as long as the service uses it. Every function may
    be called from any thread; each identifier is used by one thread at a time.
*/
class GenericProtocolEngine
{
public:
    virtual ~GenericProtocolEngine() = default;

    //==============================================================================
    /** A new message for the description (which may be null). */
    virtual std::unique_ptr<GenericProtocolMessage> createMessage (const XGenericMessageDescription* description) = 0;

    /** A new registration without messages or identifier. */
    virtual std::unique_ptr<GenericProtocolRegistration> createRegistration (const XGenericProtocolDescription& description,
                                                                             const juce::String& address, int port,
                                                                             int localUdpPort) = 0;

    //==============================================================================
    /** A new, empty identifier. */
    virtual GenericParameterIDPointer createParameterID() = 0;

    /** A new identifier holding a copy of every field of the source. */
    virtual GenericParameterIDPointer copyParameterID (const XDSPGenericParameterID& source) = 0;

    /** Resets the identifier's key fields and device fields to the description's defaults. */
    virtual void XinitializeParameterID (const XGenericProtocolDescription& description,
                                         XDSPGenericParameterID& parameterID) = 0;

    /** The identifier's device-parameter fields. */
    virtual XGenericFieldBuffer& getDeviceParameterFields (XDSPGenericParameterID& parameterID) = 0;

    /** The identifier's device address text (its IP). */
    virtual juce::String getIP (const XDSPGenericParameterID& parameterID) = 0;

    virtual void XsetDeviceID (XDSPGenericParameterID& parameterID, juce::uint64 deviceID) = 0;

    /** Key-field setters; false, changing nothing, for a bad index or another type. */
    virtual bool XsetKeyBinaryField (XDSPGenericParameterID& parameterID, int index, const void* bytes, int size) = 0;
    virtual bool XsetKeyUInt8Field (XDSPGenericParameterID& parameterID, int index, juce::uint8 value) = 0;

    /** Recomputes, stores and returns the identifier's unique key. */
    virtual juce::int64 XgetUniqueKey (XDSPGenericParameterID& parameterID) = 0;
};
