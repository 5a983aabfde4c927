#include "XFakeCompactDevice.h"

namespace
{
    constexpr int pollMilliseconds = 20;
    constexpr juce::uint8 portTypeUDP = 2;

    void putUInt16 (XFakeCompactDevice::Bytes& bytes, juce::uint16 value)
    {
        bytes.push_back ((juce::uint8) (value >> 8));
        bytes.push_back ((juce::uint8) value);
    }

    void putText (XFakeCompactDevice::Bytes& frame, size_t offset, size_t width, const std::string& text)
    {
        for (size_t i = 0; i < width && i < text.size(); ++i)
            frame[offset + i] = (juce::uint8) text[i];
    }
}

XFakeCompactDevice::XFakeCompactDevice (Mac deviceMac)
    : juce::Thread ("Fake compact device"),
      mac (deviceMac)
{
    if (isReady())
        startThread();
}

XFakeCompactDevice::~XFakeCompactDevice()
{
    stopThread (2000);
}

juce::uint64 XFakeCompactDevice::getKey() const noexcept
{
    juce::uint64 key = 0;

    for (auto b : mac)
        key = (key << 8) | b;

    return key;
}

bool XFakeCompactDevice::send (int port, const Bytes& datagram)
{
    return sender.send (port, datagram);
}

std::vector<XFakeCompactDevice::Bytes> XFakeCompactDevice::getReceived() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return received;
}

bool XFakeCompactDevice::waitForCount (size_t count, int timeoutMilliseconds) const
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (getReceived().size() < count)
    {
        if (juce::Time::getMillisecondCounter() > end)
            return getReceived().size() >= count;

        juce::Thread::sleep (1);
    }

    return true;
}

void XFakeCompactDevice::clearReceived()
{
    const std::lock_guard<std::mutex> lock (mutex);
    received.clear();
}

void XFakeCompactDevice::run()
{
    while (! threadShouldExit())
    {
        auto datagram = listener.receive (pollMilliseconds);

        if (datagram.empty())
            continue;

        const std::lock_guard<std::mutex> lock (mutex);
        received.push_back (std::move (datagram));
    }
}

//==============================================================================
juce::uint8 XFakeCompactDevice::checksum (const Bytes& frame)
{
    if (frame.size() < 4)
        return 0;

    const size_t length = ((size_t) frame[1] << 8) | frame[2];
    unsigned sum = 0;

    for (size_t i = 1; i <= length && i < frame.size(); ++i)
        if (i != 3)
            sum += frame[i];

    return (juce::uint8) sum;
}

XFakeCompactDevice::Bytes XFakeCompactDevice::frame (const Mac& source, const Mac& destination, juce::uint8 payloadType,
                                                     juce::uint8 result, const Bytes& payload)
{
    const auto length = (juce::uint16) (18 + payload.size());
    Bytes bytes { 0x04 };
    putUInt16 (bytes, length);
    bytes.push_back (0);
    bytes.push_back (portTypeUDP);
    bytes.insert (bytes.end(), source.begin(), source.end());
    bytes.insert (bytes.end(), destination.begin(), destination.end());
    bytes.push_back (payloadType);
    bytes.push_back (result);
    bytes.insert (bytes.end(), payload.begin(), payload.end());
    bytes.push_back (0x05);
    bytes[3] = checksum (bytes);
    return bytes;
}

XFakeCompactDevice::Bytes XFakeCompactDevice::frame (juce::uint8 payloadType, const Bytes& payload, juce::uint8 result) const
{
    return frame (mac, broadcastID, payloadType, result, payload);
}

XFakeCompactDevice::Bytes XFakeCompactDevice::cpuFrame (juce::uint16 command, juce::uint16 preset, juce::uint16 sequence,
                                                        juce::uint8 result, const Bytes& rest) const
{
    Bytes payload;
    putUInt16 (payload, command);
    putUInt16 (payload, preset);
    putUInt16 (payload, sequence);
    payload.insert (payload.end(), rest.begin(), rest.end());
    return frame (1, payload, result);
}

XFakeCompactDevice::Bytes XFakeCompactDevice::deviceInfoFrame (const DeviceInfo& info) const
{
    auto bytes = cpuFrame (0x800E, 0, 0, 0, Bytes (1024, 0));

    putText (bytes, infoNameOffset, 32, info.name);
    putText (bytes, infoModelOffset, 32, info.model);
    putText (bytes, infoVersionOffset, 16, info.version);
    putText (bytes, infoPasswordOffset, 8, info.password);
    std::copy (info.mac.begin(), info.mac.end(), bytes.begin() + infoMacOffset);
    std::copy (info.ip.begin(), info.ip.end(), bytes.begin() + infoIpOffset);

    bytes[3] = checksum (bytes);
    return bytes;
}

XFakeCompactDevice::Bytes XFakeCompactDevice::deviceInfoFrame (const std::string& name) const
{
    DeviceInfo info;
    info.mac = mac;
    info.name = name;
    info.ip = { 127, 0, 0, 1 };
    return deviceInfoFrame (info);
}

XFakeCompactDevice::Bytes XFakeCompactDevice::addressRecord (const std::string& name, juce::uint8 moduleType,
                                                             juce::uint16 moduleID, juce::uint8 channel,
                                                             juce::uint8 aux, juce::uint8 parameter)
{
    Bytes record (8, 0);
    putText (record, 0, 8, name);
    record.push_back (moduleType);
    putUInt16 (record, moduleID);
    record.push_back (channel);
    record.push_back (aux);
    record.push_back (parameter);
    return record;
}

XFakeCompactDevice::Bytes XFakeCompactDevice::writeRecord (const Bytes& address, juce::uint32 value)
{
    auto record = address;

    for (int shift = 24; shift >= 0; shift -= 8)
        record.push_back ((juce::uint8) (value >> shift));

    return record;
}

XFakeCompactDevice::Bytes XFakeCompactDevice::dspValueFrame (const Bytes& writeRecordBytes) const
{
    return frame (0, writeRecordBytes);
}

XFakeCompactDevice::Bytes XFakeCompactDevice::dspValuesFrame (juce::uint16 count, const std::vector<Bytes>& writeRecords) const
{
    Bytes payload;
    putUInt16 (payload, count);

    for (const auto& record : writeRecords)
        payload.insert (payload.end(), record.begin(), record.end());

    return frame (2, payload);
}
