#pragma once

#include "proxies/DesignConfirmation.h"

class XDeviceProxy;

/**
    The answers a DSP device proxy of either family gives its design
    confirmation alike: its parameter proxies go online with it, a change of
    what is known of the design is announced to the views as a changed online
    check, and a load under way or queued verifies the device itself. The
    connection, the reads and the recorded design stay the family's own.

    Ownership: a private base of the proxy it is given, which outlives it.
*/
class DeviceDesignProcessor : public DesignConfirmation::Processor
{
protected:
    explicit DeviceDesignProcessor (XDeviceProxy& proxyServed) : servedProxy (proxyServed) {}

    void setParametersOnline (bool online) override;
    void announceDesignChange() override;
    bool isProcessorOnline() const override;
    bool isLoadUnderWay() const override;

private:
    XDeviceProxy& servedProxy;

    JUCE_DECLARE_NON_COPYABLE (DeviceDesignProcessor)
};
