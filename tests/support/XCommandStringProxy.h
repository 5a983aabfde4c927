#pragma once

#include "model/DSPProxyRoles.h"
#include "proxies/XDSPProxy.h"

/**
    A DSP proxy that only builds command texts: the write text is the given
    write prefix followed by the value, the read text the given read text. It
    never sends. With XSingleProxyManager a panel control takes it as its
    proxy (xremapAllDSPProxy). Header only.
*/
class XCommandStringProxy final : public XDSPProxy
{
public:
    XCommandStringProxy (juce::String writePrefixToUse, juce::String readTextToUse)
        : writePrefix (std::move (writePrefixToUse)), readText (std::move (readTextToUse)) {}

    XDeviceID* XobtainDeviceID() override       { return nullptr; }
    void XreleaseDeviceID() override            {}

    void XobtainDSPWriteCommandString (const juce::var& value, juce::String& text) override
    {
        text = writePrefix + value.toString();
    }

    void XobtainDSPReadCommandString (juce::String& text) override
    {
        text = readText;
    }

private:
    bool xDSPWrite() override                   { return false; }
    bool xDSPRead() override                    { return false; }

    juce::String writePrefix, readText;
};

/** Hands every request the one proxy while it lives, then puts back the
    manager registered before. */
class XSingleProxyManager final : public DSPProxyManagerRole
{
public:
    explicit XSingleProxyManager (DSPParameterProxy& proxyToUse)
        : proxy (proxyToUse), previous (DSPProxyManagerRole::setInstance (this)) {}

    ~XSingleProxyManager() override { DSPProxyManagerRole::setInstance (previous); }

    DSPParameterProxy* XobtainDSPProxy (juce::uint64, XDSPParameterID&) override   { return &proxy; }
    void requestPurge() override {}

private:
    DSPParameterProxy& proxy;
    DSPProxyManagerRole* previous;
};
