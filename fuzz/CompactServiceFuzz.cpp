// Datagrams from the network handed to the compact-device service as its UDP
// servers hand them on: the value port's filter, then the frame handler, with
// every length a caller might pass. Listeners that want every device's
// values and a maker of plain identifiers are registered, so that DSP values
// reach the listeners. The service has no clients, so nothing leaves the
// process.

#include "support/FuzzSupport.h"

#include "services/XHalvoranService.h"

#include "identity/XDeviceID.h"

#include "XFakeAddressedParameter.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

namespace
{
    void check (bool condition)
    {
        if (! condition)
            std::abort();
    }

    /** Wants everything and checks what it is given. */
    class Listener final : public XHalvoranDeviceServiceListener,
                           public XHalvoranDSPServiceListener
    {
    public:
        void XDeviceHeartBeatReceived (juce::uint64, juce::uint16) override {}
        void XDeviceLocalProgressUpdate (juce::uint64, bool, bool, const juce::String&, double) override {}

        void XDeviceInfoReceived (juce::uint64 key, const XDeviceID* identity, bool) override
        {
            check (identity != nullptr && identity->XgetID() == key);
            identity->XgetName().length();
        }

        void XDeviceValuesChanged (juce::uint64) override {}
        void XDeviceReadRequestReceived (juce::uint64) override {}
        void XPCConfigReceived() override {}
        void XControlFirmwareReceived() override {}
        void XFrontPanelFlashRequest (bool) override {}
        void XDeviceUdpTestReplyReceived (juce::uint64) override {}

        void XDSPHalvoranDataUpdated (juce::uint64, DSPParameterView* identifier, juce::uint32) override
        {
            check (identifier != nullptr);
            check (identifier->XgetModuleID() <= 0x7FFF);
            check (identifier->XgetModuleDefinitionName().getNumBytesAsUTF8() <= 8 * 3);
            ++values;
        }

        void XisDeviceValueWanted (juce::uint64, bool& wanted) override   { wanted = true; }

        int values = 0;
    };

    Listener& registeredListener()
    {
        static Listener listener;
        static const bool registered = []
        {
            auto& service = XHalvoranService::getInstance();
            service.XaddDeviceServiceListener (&listener);
            service.XaddDSPServiceListener (&listener);
            service.setParameterMaker ([] { return std::make_unique<XFakeAddressedParameter>(); });
            return true;
        }();

        juce::ignoreUnused (registered);
        return listener;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;

    auto& listener = registeredListener();
    auto& service = XHalvoranService::getInstance();

    // The first byte shortens the length the caller claims, as a server
    // handing on part of its buffer would.
    const juce::MemoryBlock datagram (data + 1, size - 1);
    const int claimed = (int) datagram.getSize() - (data[0] % 4);
    const auto* bytes = static_cast<const juce::uint8*> (datagram.getData());

    if ((data[0] & 0x80) != 0)
        service.XaddDSPPollDevice (XHalvoranMessage::XgetDeviceID (bytes, (int) datagram.getSize()));

    bool skip = false;
    service.XfilterMessage (0, bytes, juce::jmax (0, claimed), skip);

    const int valuesBefore = listener.values;
    juce::uint8 result = 0;
    service.XudpMessageHandler (datagram, claimed, result);

    // A frame carries at most 70 values, and a multi frame no more than it holds.
    check (listener.values - valuesBefore <= 70);
    check (listener.values - valuesBefore <= juce::jmax (1, claimed / 18));

    service.XudpMessageHandler (datagram, (int) datagram.getSize(), result);
    service.XremoveDSPPollDevice (XHalvoranMessage::XgetDeviceID (bytes, (int) datagram.getSize()));
    return 0;
}
