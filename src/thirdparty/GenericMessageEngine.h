#pragma once

#include "services/GenericProtocolEngine.h"

/**
    The third-party subsystem's side of the generic DSP service: makes its
    messages (XGenericMessage), its protocol registrations
    (XGenericProtocolProcessing) and the generic parameter identifiers of the
    model, and performs the identifier operations the service needs.

    Stateless. The one the application uses is registered with the service at
    start-up by registerGenericMessageEngine and lives for the whole process;
    any other lives as long as whoever it is handed to uses it. Any thread.
    It fails only where the objects it makes do.
*/
class GenericMessageEngine final : public GenericProtocolEngine
{
public:
    GenericMessageEngine() = default;

    std::unique_ptr<GenericProtocolMessage> createMessage (const XGenericMessageDescription* description) override;
    std::unique_ptr<GenericProtocolRegistration> createRegistration (const XGenericProtocolDescription& description,
                                                                     const juce::String& address, int port,
                                                                     int localUdpPort) override;

    GenericParameterIDPointer createParameterID() override;
    GenericParameterIDPointer copyParameterID (const XDSPGenericParameterID& source) override;
    void XinitializeParameterID (const XGenericProtocolDescription& description,
                                 XDSPGenericParameterID& parameterID) override;
    XGenericFieldBuffer& getDeviceParameterFields (XDSPGenericParameterID& parameterID) override;
    juce::String getIP (const XDSPGenericParameterID& parameterID) override;
    void XsetDeviceID (XDSPGenericParameterID& parameterID, juce::uint64 deviceID) override;
    bool XsetKeyBinaryField (XDSPGenericParameterID& parameterID, int index, const void* bytes, int size) override;
    bool XsetKeyUInt8Field (XDSPGenericParameterID& parameterID, int index, juce::uint8 value) override;
    juce::int64 XgetUniqueKey (XDSPGenericParameterID& parameterID) override;

    JUCE_DECLARE_NON_COPYABLE (GenericMessageEngine)
};

/** Hands the process's engine to the generic DSP service. Start-up, message thread. */
void registerGenericMessageEngine();
