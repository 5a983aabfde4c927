/*
 * Takes a monitoring message from the client callback, finds the sending device's record by name
 * and passes the message body to the handler for its type. Status handlers decode big-endian
 * fields, store them in the record and collect a changed flag, so that several changed fields lead
 * to one notice. Routing change messages store nothing here and are passed straight to the
 * listeners. Interface and manufacturer messages also drive discovery: they queue opening the
 * device or further queries on the browse processor, and the first interface's MAC can replace the
 * device's id. The handlers keep no state between messages outside the device record.
 */
#include "dante/XDanteConmonProcessor.h"

#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteProcessDeviceList.h"
#include "dante_api/ConmonBodyView.h"
#include "dante_api/ConmonStatusBodies.h"
#include "foundation/LogEscaping.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"
#include "foundation/XUtf8Decoding.h"

#include <cstring>

// The status handlers of XDanteConmonProcessor: each reads one kind of status
// body (never beyond the bytes that arrived), updates the device's record
// with the change-detecting setters and tells the listeners what changed.

namespace
{
    // Message types as they stand in bytes 2 and 3 of a body. The two query values are not
    // dispatched here; they are what the manufacturer handler queues to be sent to the device.
    enum : juce::uint16
    {
        interfaceStatus = 0x0011,
        interfaceQuery = 0x0013,
        clockingStatus = 0x0020,
        ifstatsStatus = 0x0040,
        versionsStatus = 0x0060,
        versionsQuery = 0x0061,
        srateStatus = 0x0080,
        encStatus = 0x0082,
        manfVersionsStatus = 0x00C0,
        txChannelChange = 0x0101,
        rxChannelChange = 0x0102,
        txLabelChange = 0x0103,
        rxFlowChange = 0x0105,
        propertyChange = 0x0106
    };

    // One above the largest number six MAC bytes can form, so an id taken from a MAC stays below
    // it and an id from this value up is recognised as not being a MAC.
    constexpr juce::uint64 firstAllocatedID = 1ULL << 48;
    constexpr size_t textSize = 256;

    // Returns true when the caller must stop, so that each handler can test and log in one
    // condition.
    bool logNullDevice (const XDanteProcessDevice* device, const char* line)
    {
        if (device != nullptr)
            return false;

        XUtility::XlogMessage (XUtility::XlogError, line);
        return true;
    }

    // Null gives an empty string, so callers may pass a getter's result unchecked. Text that is
    // not null must be zero-terminated, because its length is measured here.
    juce::String textOf (const char* text)
    {
        // Device text: never handed to JUCE unchecked.
        return text != nullptr ? XUtility::textFromUtf8Bytes (text, std::strlen (text)) : juce::String();
    }

    juce::String versionText (const conmon_version_t& version, juce::uint32 extra)
    {
        return juce::String (version.major) + "." + juce::String (version.minor) + "." + juce::String (version.build) + "."
             + juce::String (extra);
    }

    // Reads eight bytes, most significant first: seven zero bytes except for a 01 in the seventh
    // place, then 02, give 258. The result stays 0 when the view does not supply all eight bytes.
    juce::uint64 identifierAt (const dante_api::BodyView& view, size_t offset)
    {
        juce::uint64 value = 0;

        if (const auto* bytes = view.at (offset, 8))
            for (int i = 0; i < 8; ++i)
                value = (value << 8) | bytes[i];

        return value;
    }

    // Bytes per second to kbit/s; 64-bit so that fast links do not wrap.
    juce::uint32 kilobitsPerSecond (juce::uint32 bytesPerSecond)
    {
        // A kbit is 1024 bits here: 125,000,000 bytes per second become 976,562. In 32 bits the
        // multiplication would wrap from 536,870,912 bytes per second up; after the shift even the
        // largest input fits 32 bits again.
        return (juce::uint32) (((juce::uint64) bytesPerSecond * 8) >> 10);
    }
}

//==============================================================================
void XDanteConmonProcessor::xhandleMonitoringMessage (conmon_client_t* client, juce::uint16, bool,
                                                      const juce::uint8* message, size_t length)
{
    // The callback is static, so the processor is recovered from the context stored on the client.
    auto* self = client != nullptr ? static_cast<XDanteConmonProcessor*> (conmon_client_get_context (client)) : nullptr;

    // A message from a client other than the one this processor now holds is dropped before any
    // record is touched.
    if (self == nullptr || self->conmonClient != client || message == nullptr)
        return;

    // From here on the length is that of the body without the header, and the handlers use it as
    // their bound for every read.
    const auto bodyLength = conmon_message_get_body_size (message, length);

    if (bodyLength == 0)
        return;

    conmon_instance_id_t source {};
    conmon_message_get_source_id (message, length, &source);
    // The message carries an instance id, while the records are looked up by name, so the client
    // has to translate it. A null name becomes an empty string in textOf.
    const auto* name = conmon_client_device_name_for_id (client, &source);

    // Status of a device without a record is dropped.
    if (auto* device = findDevice (textOf (name)))
        self->handleStatusBody (device, message + CONMON_MESSAGE_HEADER_SIZE, bodyLength);
}

void XDanteConmonProcessor::handleStatusBody (XDanteProcessDevice* device, const juce::uint8* body, size_t length)
{
    const dante_api::BodyView view (body, length);

    // The type is the 16-bit number at byte 2: bytes 00 80 there choose the sample rate handler.
    // Types not listed are ignored without a log line.
    switch (view.be16 (2))
    {
        case interfaceStatus:    xhandleINTERFACE_STATUS (body, length, device); break;
        case clockingStatus:     xhandleCLOCKING_STATUS (body, length, device); break;
        case ifstatsStatus:      xhandleIFSTATS_STATUS (body, length, device); break;
        case srateStatus:        xhandleSRATE_STATUS (body, length, device); break;
        case encStatus:          xhandleENC_STATUS (body, length, device); break;
        case versionsStatus:     xhandleVERSIONS_STATUS (body, length, device); break;
        case manfVersionsStatus: xhandleMANF_VERSIONS_STATUS (body, length, device); break;
        case txChannelChange:
        case rxChannelChange:
        case txLabelChange:
        case rxFlowChange:
        case propertyChange:     handleRoutingChange (view.be16 (2), device); break;
        default:                 break;
    }
}

//==============================================================================
void XDanteConmonProcessor::handleRoutingChange (juce::uint16 type, XDanteProcessDevice* device)
{
    // Routing notices need a device whose routing side exists. Otherwise the listeners hear
    // nothing and the message is just logged below.
    if (device != nullptr && device->routingDevice != nullptr)
    {
        callListeners ([&] (XDanteProcessorListener& l)
        {
            switch (type)
            {
                case txChannelChange: l.XdanteDeviceTxChannelChangedHandler (device); break;
                case rxChannelChange: l.XdanteDeviceRxChannelChangedHandler (device); break;
                case txLabelChange:   l.XdanteDeviceTxLabelChangedHandler (device); break;
                case rxFlowChange:    l.XdanteDeviceRxFlowChangedHandler (device); break;
                // Of the types dispatched to this method, propertyChange is the one left for the
                // default.
                default:              l.XdanteDevicePropertyChangedHandler (device); break;
            }
        });
        return;
    }

    const char* handler = type == txChannelChange ? "xhandleTX_CHANNEL_CHANGE"
                        : type == rxChannelChange ? "xhandleRX_CHANNEL_CHANGE"
                        : type == txLabelChange   ? "xhandleTX_LABEL_CHANGE"
                        : type == rxFlowChange    ? "xhandleRX_FLOW_CHANGE"
                                                  : "xhandleTX_PROPERTY_CHANGE";

    XUtility::XlogMessageString (XUtility::XlogError, "XDanteConmonProcessor->" + juce::String (handler) + ": Route Device Not Connected :"
                                                          + (device != nullptr ? XUtility::escapeForLog (device->name) : juce::String ("Unknown Device")));
}

//==============================================================================
void XDanteConmonProcessor::xhandleINTERFACE_STATUS (const juce::uint8* body, size_t length, XDanteProcessDevice* device)
{
    if (logNullDevice (device, "XDanteConmonProcessor->xhandleINTERFACE_STATUS: Null ProcessDevice. Abort!"))
        return;

    // Only the records that arrived whole count.
    const auto claimed = dante_api::BodyView (body, length).be16 (8);
    // Counting stops at the first record the getter cannot supply: a body that claims three
    // interfaces but holds two whole ones gives 2.
    int count = 0;

    while (count < claimed && conmon_interface_status_get_interface (body, length, (size_t) count) != nullptr)
        ++count;

    // Without a whole record nothing is stored, so the device keeps its earlier interface count
    // and addresses.
    if (count == 0)
        return;

    // Declared outside the loop because it is set from the first interface alone, and the id check
    // in later passes compares with that same value.
    juce::uint64 macValue = 0;

    // Details are kept for at most maxInterfaces interfaces, although interfaceCount receives the
    // full count.
    for (int i = 0; i < count && i < XDanteProcessDevice::maxInterfaces; ++i)
    {
        // Offsets read from a record: speed at 0, flags at 4, MAC at 6, address at 12, subnet at
        // 16, DNS at 20, gateway at 24.
        const dante_api::BodyView record (conmon_interface_status_get_interface (body, length, (size_t) i), CONMON_INTERFACE_RECORD_SIZE);
        const auto flags = record.be16 (4);
        const auto* mac = record.at (6, 6);
        const auto speed = record.be32 (0);

        if (i == 0)
        {
            macValue = XUtility::XmacBytesToValue (mac);
            XUtility::XlogMessageString (XUtility::XlogDebug, "Interface Update - Device Name: \"" + XUtility::escapeForLog (device->name) + "\" ID: \""
                                                                  + juce::String ((juce::int64) macValue) + "\" Number of Interfaces: \""
                                                                  + juce::String (count) + "\"");
        }

        // An id from the allocated range is exchanged for the first interface's MAC. An id below
        // that range is left alone, and a mismatch is logged without replacing it.
        if ((juce::int64) device->deviceId >= (juce::int64) firstAllocatedID)
            XDanteProcessDeviceList::XgetInstance()->XchangeProcessDeviceID (device->name, macValue);
        else if (device->deviceId != macValue)
            XUtility::XlogMessageString (XUtility::XlogError, "XDanteConmonProcessor->xhandleINTERFACE_STATUS: Already has a different Mac address for device:"
                                                                  + device->name);

        // The count is the same in each pass, so a new count shows as a change in the first pass
        // and is reported with interface 0.
        bool addressChanged = XDanteProcessDevice::updateField (device->interfaceCount, (juce::int32) count);
        // The setter stands before the || on purpose: the other way round, an earlier change would
        // short-circuit it and the new value would not be stored. The same order is used in the
        // other handlers.
        addressChanged = device->XsetDanteDeviceInterfaceMac (i, mac) || addressChanged;
        addressChanged = device->XsetDanteDeviceInterfaceIP (i, record.be32 (12)) || addressChanged;

        if (addressChanged)
        {
            callListeners ([&] (XDanteProcessorListener& l) { l.XdanteConmonInterfaceAddressChangedHandler (device, i); });

            // Opening is queued by name rather than done here, and just when the first interface's
            // data changed on a device not yet opened. An unchanged repeat of the status queues
            // nothing.
            if (i == 0 && ! device->opened)
                XDanteBrowseProcessor::XgetInstance()->XqueueTimedRequest (device->name, XDanteBrowseProcessor::openDevice);
        }

        // Unlike the other notices, this one is sent for each interface status, changed or not,
        // because link state and speed are not compared with stored values here. Bit 0 of the
        // flags is passed on as the link state.
        callListeners ([&] (XDanteProcessorListener& l)
        {
            l.XdanteConmonInterfaceLinkChangedHandler (device, i, (flags & 1) != 0, speed);
        });

        bool configChanged = device->XsetDanteDeviceInterfaceSubnet (i, record.be32 (16));
        configChanged = device->XsetDanteDeviceInterfaceGateway (i, record.be32 (24)) || configChanged;
        configChanged = device->XsetDanteDeviceInterfaceDNS (i, record.be32 (20)) || configChanged;
        // Bit 1 is inverted: flags 0x0001 store DHCP as true, flags 0x0003 store it as false.
        configChanged = device->XsetDanteDeviceInterfaceDHCP (i, (flags & 2) == 0) || configChanged;

        if (configChanged)
            callListeners ([&] (XDanteProcessorListener& l) { l.XdanteConmonInterfaceConfigChangedHandler (device, i); });
    }
}

void XDanteConmonProcessor::xhandleCLOCKING_STATUS (const juce::uint8* body, size_t length, XDanteProcessDevice* device)
{
    if (logNullDevice (device, "XDanteConmonProcessor->xhandleCLOCKING_STATUS: Null ProcessDevice. Abort!"))
        return;

    // The device-wide clocking fields share one notice; the per-port states below each get their
    // own.
    bool changed = XDanteProcessDevice::updateField (device->servoState, (juce::int32) conmon_clocking_status_get_field_10 (body, length));
    changed = XDanteProcessDevice::updateField (device->preferredMaster, conmon_clocking_status_get_flag_14 (body, length)) || changed;
    changed = XDanteProcessDevice::updateField (device->clockingWord, conmon_clocking_status_get_word_16 (body, length)) || changed;
    changed = XDanteProcessDevice::updateField (device->clockingExtWord, conmon_clocking_status_get_ext_word (body, length)) || changed;
    changed = XDanteProcessDevice::updateField (device->clockingExtField, (juce::int16) conmon_clocking_status_get_field_46 (body, length)) || changed;

    if (changed)
        callListeners ([&] (XDanteProcessorListener& l) { l.XdanteConmonClockingChangedHandler (device); });

    // The port number in the message is cut to maxInterfaces, since the index goes on to the
    // device's per-interface setter.
    const int ports = juce::jmin ((int) conmon_clocking_status_num_ports (body, length), XDanteProcessDevice::maxInterfaces);

    for (int i = 0; i < ports; ++i)
    {
        const auto* port = conmon_clocking_status_get_port (body, length, (size_t) i);

        // A port that cannot be read is skipped, and its stored state stays as it was; later ports
        // are still tried.
        if (port == nullptr)
            continue;

        // The state is the first 16-bit number of the port record.
        if (device->XsetDanteDeviceClockState (i, (juce::int32) dante_api::readBigEndian16 (port)))
            callListeners ([&] (XDanteProcessorListener& l) { l.XdanteConmonClockStateChangedHandler (device, i); });
    }
}

void XDanteConmonProcessor::xhandleIFSTATS_STATUS (const juce::uint8* body, size_t length, XDanteProcessDevice* device)
{
    if (logNullDevice (device, "XDanteConmonProcessor->xhandleIFSTATS_STATUS: Null ProcessDevice. Abort!"))
        return;

    const int count = juce::jmin ((int) conmon_ifstats_status_num_interfaces (body, length), XDanteProcessDevice::maxInterfaces);

    for (int i = 0; i < count; ++i)
    {
        const auto* record = conmon_ifstats_status_get_interface (body, length, (size_t) i, 0);

        // An interface without a readable record keeps its previous statistics.
        if (record == nullptr)
            continue;

        // Rates are compared after conversion, so small movements cause no notice: 1000 and 1010
        // bytes per second both become 7 kbit/s.
        bool changed = device->XsetDanteDevieIfTxUtil (i, kilobitsPerSecond (dante_api::readBigEndian32 (record)));
        changed = device->XsetDanteDevieIfRxUtil (i, kilobitsPerSecond (conmon_ifstats_get_rx_rate (record))) || changed;
        changed = device->XsetDanteDevieIfTxError (i, conmon_ifstats_get_tx_errors (record)) || changed;
        changed = device->XsetDanteDevieIfRxError (i, conmon_ifstats_get_rx_errors (record)) || changed;
        changed = device->XsetDanteDevieIfFlags (i, conmon_ifstats_get_flags (record)) || changed;

        if (changed)
            callListeners ([&] (XDanteProcessorListener& l) { l.XdanteConmonInterfaceStatisticsChangedHandler (device, i); });
    }
}

void XDanteConmonProcessor::xhandleSRATE_STATUS (const juce::uint8* body, size_t length, XDanteProcessDevice* device)
{
    if (device == nullptr)
        return;

    // Widened to 64 bits to match the record's field and the list of supported rates.
    const juce::uint64 current = dante_api::BodyView (body, length).be32 (12);
    juce::Array<juce::uint64> supported;

    for (size_t i = 0, n = conmon_srate_status_num_supported (body, length); i < n; ++i)
        supported.add (conmon_srate_status_get_supported (body, length, i));

    // The lists are compared element by element, so the same rates in another order count as a
    // change.
    if (current == device->sampleRate && supported == device->availableSampleRates)
        return;

    // Both values are stored before the listeners are called, so a listener reading the record
    // sees the new rate together with the new list.
    device->sampleRate = current;
    device->availableSampleRates = supported;
    callListeners ([&] (XDanteProcessorListener& l) { l.XdanteConmonSampleRateChangedHandler (device); });
}

void XDanteConmonProcessor::xhandleENC_STATUS (const juce::uint8* body, size_t length, XDanteProcessDevice* device)
{
    if (device == nullptr)
        return;

    // Passing through an unsigned 16-bit type keeps the sign from spreading on widening: 0xFFFF
    // becomes 65535. The supported values get the same cast, so they stay comparable with the
    // current one.
    const juce::uint64 current = (juce::uint16) conmon_enc_status_get_current (body, length);
    juce::Array<juce::uint64> supported;

    for (size_t i = 0, n = conmon_enc_status_num_supported (body, length); i < n; ++i)
        supported.add ((juce::uint16) conmon_enc_status_get_supported (body, length, i));

    if (current == device->encoding && supported == device->availableEncodings)
        return;

    device->encoding = current;
    device->availableEncodings = supported;
    callListeners ([&] (XDanteProcessorListener& l) { l.XdanteConmonEncodingChangedHandler (device); });
}

void XDanteConmonProcessor::xhandleVERSIONS_STATUS (const juce::uint8* body, size_t length, XDanteProcessDevice* device)
{
    if (device == nullptr)
        return;

    conmon_version_t software {}, firmware {};
    juce::uint32 softwareExtra = 0, firmwareExtra = 0;
    conmon_versions_status_get_version_8 (body, length, &software, &softwareExtra);
    conmon_versions_status_get_version_12 (body, length, &firmware, &firmwareExtra);

    char model[textSize] {};
    // The text is copied into a string at once, as the buffer lives just as long as this call.
    const auto modelName = textOf (conmon_versions_status_get_text_64 (body, length, model, sizeof (model)));

    bool changed = XDanteProcessDevice::updateField (device->softwareVersion, versionText (software, softwareExtra));
    changed = XDanteProcessDevice::updateField (device->firmwareVersion, versionText (firmware, firmwareExtra)) || changed;
    changed = XDanteProcessDevice::updateField (device->modelName, modelName) || changed;
    changed = XDanteProcessDevice::updateField (device->capabilityMask, (juce::int32) conmon_versions_status_get_word_28 (body, length)) || changed;

    if (changed)
        callListeners ([&] (XDanteProcessorListener& l) { l.XdanteConmonVersionsChangedHandler (device); });
}

void XDanteConmonProcessor::xhandleMANF_VERSIONS_STATUS (const juce::uint8* body, size_t length, XDanteProcessDevice* device)
{
    if (logNullDevice (device, "XDanteConmonProcessor->xhandleMANF_VERSIONS_STATUS: Null ProcessDevice. Abort!"))
        return;

    const dante_api::BodyView view (body, length);
    char manufacturer[textSize] {}, product[textSize] {};
    const auto* manufacturerText = conmon_manf_versions_get_text_52 (body, length, manufacturer, sizeof (manufacturer));
    const auto* productText = conmon_manf_versions_get_text_180 (body, length, product, sizeof (product));
    // One word packs the product version as 8, 8 and 16 bits: 0x01020003 gives "1.2.3".
    const auto word = conmon_manf_versions_get_word_308 (body, length);
    const auto version = juce::String (word >> 24) + "." + juce::String ((word >> 16) & 0xFF) + "." + juce::String (word & 0xFFFF);

    // A null manufacturer text is stored as an empty name, replacing an earlier one; the null
    // pointer itself is kept for the warning below.
    bool changed = XDanteProcessDevice::updateField (device->vendorName, textOf (manufacturerText));
    changed = XDanteProcessDevice::updateField (device->manufacturerModelName, textOf (productText)) || changed;
    changed = XDanteProcessDevice::updateField (device->productVersion, version) || changed;
    // The two identifiers are eight bytes each, at offsets 8 and 16.
    changed = XDanteProcessDevice::updateField (device->manufacturerId, identifierAt (view, 8)) || changed;
    changed = XDanteProcessDevice::updateField (device->modelId, identifierAt (view, 16)) || changed;

    if (changed)
        callListeners ([&] (XDanteProcessorListener& l)
        {
            l.XdanteConmonManufacturerInfoChangedHandler (device, device->vendorName, device->manufacturerId,
                                                         device->manufacturerModelName, device->modelId, device->productVersion);
        });

    // These warnings do not depend on a change, so each message without the text logs them again.
    if (manufacturerText == nullptr)
        XUtility::XlogMessageString (XUtility::XlogWarning, "Null Manufacturer detected for Device:" + XUtility::escapeForLog (device->name));

    if (productText == nullptr)
        XUtility::XlogMessageString (XUtility::XlogWarning, "Null Product Type detected for Device:" + XUtility::escapeForLog (device->name));

    // Set even if a text was null or nothing changed: the arrival of the message is what counts,
    // and the query deadline is cleared with it.
    device->manufacturerInfoReceived = true;
    device->manufacturerQueryDeadline = 0;

    auto* browse = XDanteBrowseProcessor::XgetInstance();
    // Each manufacturer message leads on to the next two queries, versions first and then
    // interfaces. They are queued under the device's name, and their answers come back through
    // handleStatusBody.
    browse->XqueueConmonQuery (device->name, versionsQuery);
    browse->XqueueConmonQuery (device->name, interfaceQuery);
}
