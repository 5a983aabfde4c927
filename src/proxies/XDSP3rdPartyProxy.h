#pragma once

#include "proxies/XDSPProxy.h"
#include "services/ThirdPartyParameter.h"

class XDSP3rdPartyParameterID;

/**
    Shows a third-party parameter identifier to the third-party service, which
    reaches parameters through ThirdPartyParameter. Refers to the identifier,
    which must outlive it; one thread at a time, but the test blocks may be
    read meanwhile (the identifier guards them).
*/
class ThirdPartyParameterAdapter final : public ThirdPartyParameter
{
public:
    explicit ThirdPartyParameterAdapter (XDSP3rdPartyParameterID& parameterToShow) : parameter (parameterToShow) {}

    juce::String getIP() const override;
    int getPort() const override;
    int getTransport() const override;
    bool keepsTcpConnection() const override;
    int getEndType() const override;
    juce::uint8 getEndByte() const override;

    bool XprepareReadReply (juce::MemoryBlock& reply, int& expectedCount, bool& useEndByte,
                            juce::uint8& endByte) const override;
    bool XparseReplyValue (const juce::MemoryBlock& reply, int& value) const override;

    void setLastCommand (const juce::MemoryBlock& command) override;
    juce::MemoryBlock getLastReply() const override;
    void setLastReply (const juce::MemoryBlock& reply) override;

    XDSP3rdPartyParameterID& getIdentifier() const noexcept   { return parameter; }

    /** The identifier behind a parameter the service hands back, or null. */
    static XDSP3rdPartyParameterID* findIdentifier (ThirdPartyParameter* parameter);

private:
    XDSP3rdPartyParameterID& parameter;
};

//==============================================================================
/**
    The DSP parameter proxy of a third-party parameter (type identifier
    310002): writes send the parameter's write request with the value, reads
    (TCP only) its read request; a parameter that cannot be read counts as
    received at once. Third-party devices have no identity record. Ownership
    and threads as XDSPProxy; the send lock serialises its requests.
*/
class XDSP3rdPartyProxy final : public XDSPProxy
{
public:
    XDSP3rdPartyProxy();
    ~XDSP3rdPartyProxy() override;

    void XinitializeDSPProxyObject (XDSPParameterID* identifier) override;
    XDeviceID* XobtainDeviceID() override                    { return nullptr; }
    void XreleaseDeviceID() override                         {}

    XDSP3rdPartyParameterID* getThirdPartyParameterID() const;

protected:
    bool xDSPWrite() override;
    bool xDSPRead() override;

private:
    juce::CriticalSection sendLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSP3rdPartyProxy)
};

//==============================================================================
/**
    One test of a third-party parameter for the third-party control screens,
    on its own thread ("3rdPartyTest_Processor"): mode 0 a test read, 1 a
    test write, any other a connection test that sets the identifier's test
    state (2 passed, 3 failed). The results stay in the identifier, which the
    starter keeps alive until the thread has ended; the thread touches nothing
    else.
*/
class XDSP3rdPartyTestProcessor final : public juce::Thread
{
public:
    XDSP3rdPartyTestProcessor (int mode, XDSP3rdPartyParameterID* identifier);
    ~XDSP3rdPartyTestProcessor() override;

    void run() override;

private:
    int testMode;
    XDSP3rdPartyParameterID* parameter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSP3rdPartyTestProcessor)
};
