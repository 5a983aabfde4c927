#pragma once

#include "proxies/XDSPProxy.h"

#include <vector>

class XDSPGenericParameterID;
class XGenericMessageDescription;
class XGenericProtocolDefinition;
class XGenericProtocolDescription;

/**
    The DSP parameter proxy of a parameter of a device described by a generic
    protocol (type identifier 310003): writes send the protocol's write
    message, carrying the current values of the parameters its fields name
    (looked up as DSP proxies of the same device before each write), and
    reads send its read message, whose answer the generic service reports
    back through the DSP proxy manager.

    The protocol's definition and messages are looked up once, at
    initialisation, and belong to the definition library. Generic devices
    have no identity record. Ownership and threads as XDSPProxy; the send
    lock serialises its requests and is never held while other proxies'
    values are taken.
*/
class XDSPGenericProxy final : public XDSPProxy
{
public:
    /** The protocol identifier that means none. */
    static constexpr int noProtocol = 9999999;

    XDSPGenericProxy();
    ~XDSPGenericProxy() override;

    void XinitializeDSPProxyObject (XDSPParameterID* identifier) override;
    XDeviceID* XobtainDeviceID() override                    { return nullptr; }
    void XreleaseDeviceID() override                         {}

    XDSPGenericParameterID* getGenericParameterID() const;

    /** The identifiers of the write message's fields, in field order. */
    const std::vector<std::unique_ptr<XDSPGenericParameterID>>& getFieldIdentifiers() const noexcept { return fieldIdentifiers; }

    /** Copies the field parameters' current values, before a write. */
    void xupdateMessageFieldValues();

protected:
    bool xDSPWrite() override;
    bool xDSPRead() override;

private:
    void xbuildMessageFields();

    juce::CriticalSection sendLock;
    std::vector<std::unique_ptr<XDSPGenericParameterID>> fieldIdentifiers;
    std::unique_ptr<juce::Array<juce::var>> fieldValues;
    int protocolID = noProtocol;
    XGenericProtocolDefinition* definition = nullptr;
    XGenericProtocolDescription* description = nullptr;
    XGenericMessageDescription* writeMessage = nullptr;
    XGenericMessageDescription* writeReplyMessage = nullptr;
    XGenericMessageDescription* readMessage = nullptr;
    XGenericMessageDescription* readReplyMessage = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPGenericProxy)
};
