/*
 * Connects the generic DSP service to the concrete message, registration and parameter identifier
 * classes, so that the service can work through the GenericProtocolEngine interface. The create
 * methods hand ownership to the caller, and the identifier operations forward to the object passed
 * in. The engine keeps no state between calls; registerGenericMessageEngine has to run before the
 * service can reach it.
 */
#include "thirdparty/GenericMessageEngine.h"

#include "model/XDSPGenericParameterID.h"
#include "services/XGenericDSPService.h"
#include "thirdparty/XGenericMessage.h"
#include "thirdparty/XGenericProtocolProcessing.h"

#include <juce_events/juce_events.h>

std::unique_ptr<GenericProtocolMessage> GenericMessageEngine::createMessage (const XGenericMessageDescription* description)
{
    return std::make_unique<XGenericMessage> (description);
}

std::unique_ptr<GenericProtocolRegistration> GenericMessageEngine::createRegistration (
    const XGenericProtocolDescription& description, const juce::String& address, int port, int localUdpPort)
{
    return std::make_unique<XGenericProtocolProcessing> (description, address, port, localUdpPort);
}

GenericParameterIDPointer GenericMessageEngine::createParameterID()
{
    // The identifier travels with the function that deletes it, so the holder of the pointer does
    // not have to know how to destroy it.
    return GenericParameterIDPointer (new XDSPGenericParameterID(), [] (XDSPGenericParameterID* id) { delete id; });
}

GenericParameterIDPointer GenericMessageEngine::copyParameterID (const XDSPGenericParameterID& source)
{
    // The copy starts as a fresh identifier with its own deleter and is then filled from the
    // source, which stays unchanged.
    auto copy = createParameterID();
    copy->XcopyFrom (source);
    return copy;
}

// The leading :: in the body selects the free function of the same name; without it the call would
// find this member again and recurse without end.
void GenericMessageEngine::XinitializeParameterID (const XGenericProtocolDescription& description,
                                                   XDSPGenericParameterID& parameterID)
{
    ::XinitializeParameterID (description, parameterID);
}

XGenericFieldBuffer& GenericMessageEngine::getDeviceParameterFields (XDSPGenericParameterID& parameterID)
{
    return parameterID.getDeviceParameterFields();
}

juce::String GenericMessageEngine::getIP (const XDSPGenericParameterID& parameterID)
{
    return parameterID.getIP();
}

void GenericMessageEngine::XsetDeviceID (XDSPGenericParameterID& parameterID, juce::uint64 deviceID)
{
    parameterID.XsetDeviceID (deviceID);
}

bool GenericMessageEngine::XsetKeyBinaryField (XDSPGenericParameterID& parameterID, int index, const void* bytes,
                                               int size)
{
    return parameterID.XsetKeyBinaryField (index, bytes, size);
}

bool GenericMessageEngine::XsetKeyUInt8Field (XDSPGenericParameterID& parameterID, int index, juce::uint8 value)
{
    return parameterID.XsetKeyUInt8Field (index, value);
}

juce::int64 GenericMessageEngine::XgetUniqueKey (XDSPGenericParameterID& parameterID)
{
    return parameterID.XgetUniqueKey();
}

//==============================================================================
void registerGenericMessageEngine()
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Never deleted: the service may use it until the process ends.
    static GenericMessageEngine engine;
    // The engine is a local static, built on the first call, so a repeated call hands over the
    // same address.
    XGenericDSPService::getInstance().setProtocolEngine (&engine);
}
