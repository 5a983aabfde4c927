#pragma once

#include "FakeRoutingDevice.h"
#include "RoutingWireMessage.h"

#include "dante_api/DrCapabilities.h"
#include "dante_api/DrComponents.h"
#include "dante_api/DrProperties.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

/**
    A Dante device's routing side for tests of Dante control: a
    FakeRoutingDevice that answers the routing requests it receives from a
    model of channels the test edits (and pings answered with a status it
    chooses). The capabilities chain gives the
    channel counts and the device name; channel and label queries give the
    model's channels (at most 48 a message, the rest on the partial
    answer's follow-up); flow and property queries and every other request
    get an empty success. A silent device reads requests and answers none.

    Answering is driven by the test (serveOne, serveAll); every wait is
    bounded. Header-only: link harborline_dante_api. One thread.
*/
class ScriptedRoutingDevice
{
public:
    struct TxChannel
    {
        std::string name;
        std::string label;
        bool enabled = true;
        bool muted = false;
    };

    struct RxChannel
    {
        std::string name;
        std::string subscribedChannel;
        std::string subscribedDevice;
        bool muted = false;
    };

    static constexpr uint16_t success = 0x0001;
    static constexpr uint16_t partial = 0x8112;
    static constexpr size_t channelsPerAnswer = 48;

    explicit ScriptedRoutingDevice (std::string deviceName, size_t numTx = 4, size_t numRx = 2)
        : name (std::move (deviceName))
    {
        for (size_t i = 0; i < numTx; ++i)
            tx.push_back ({ "out" + std::to_string (i + 1), {}, true, false });

        for (size_t i = 0; i < numRx; ++i)
            rx.push_back ({ "in" + std::to_string (i + 1), {}, {}, false });
    }

    bool isReady() const noexcept { return fake.isReady(); }
    aud_sockaddr_t getAddress() const { return fake.getAddress(); }
    uint16_t getPort() const noexcept { return fake.getPort(); }

    /** Receives one request (waiting up to the time) and answers it unless silent. */
    std::optional<FakeRoutingDevice::Request> serveOne (int timeoutMilliseconds = 0)
    {
        auto request = fake.receive (timeoutMilliseconds);

        if (! request.has_value())
            return request;

        opcodes.push_back (request->opcode);

        if (! silent)
            answer (*request);

        return request;
    }

    /** Serves every request already waiting; gives how many. */
    int serveAll()
    {
        int n = 0;

        while (serveOne (0).has_value())
            ++n;

        return n;
    }

    /** Reads a request without answering it (for answering later, out of order). */
    std::optional<FakeRoutingDevice::Request> hold (int timeoutMilliseconds = 0)
    {
        auto request = fake.receive (timeoutMilliseconds);

        if (request.has_value())
            opcodes.push_back (request->opcode);

        return request;
    }

    void answer (const FakeRoutingDevice::Request& request)
    {
        answer (request, request.opcode == DR_OPCODE_PING ? pingStatus : success);
    }

    /** Answers with the status given. */
    void answer (const FakeRoutingDevice::Request& request, uint16_t status)
    {
        const auto body = answerBody (request, status);
        fake.answer (request, status, body);
    }

    std::string name;
    std::vector<TxChannel> tx;
    std::vector<RxChannel> rx;
    bool silent = false;
    uint16_t pingStatus = success;      // what pings are answered with
    std::vector<uint16_t> opcodes;

private:
    static std::vector<uint8_t> bodyOf (RoutingWireMessage wire)
    {
        wire.message();
        return std::vector<uint8_t> (wire.bytes.begin() + 10, wire.bytes.end());
    }

    /** The list entries of a request as (first, last) pairs. */
    static std::vector<std::pair<uint16_t, uint16_t>> ranges (const FakeRoutingDevice::Request& request)
    {
        std::vector<std::pair<uint16_t, uint16_t>> result;

        for (size_t i = 0; request.bytes.size() >= 12 && i < request.bytes[11]; ++i)
            if (request.bytes.size() >= 16 + i * 4)
                result.emplace_back (aud_read_be16 (request.bytes.data() + 12 + i * 4),
                                     aud_read_be16 (request.bytes.data() + 14 + i * 4));

        return result;
    }

    static uint16_t firstAsked (const FakeRoutingDevice::Request& request)
    {
        const auto asked = ranges (request);
        return asked.empty() || asked[0].first == 0 ? 1 : asked[0].first;
    }

    std::vector<uint8_t> answerBody (const FakeRoutingDevice::Request& request, uint16_t& status)
    {
        switch (request.opcode)
        {
            case DR_OPCODE_CAPABILITIES:
            {
                RoutingWireMessage wire (0x2729, DR_OPCODE_CAPABILITIES, 36);
                const auto labels = (uint16_t) tx.size();
                wire.u16 (12, (uint16_t) tx.size()).u16 (14, (uint16_t) rx.size()).u16 (18, 8).u16 (20, 8)
                    .u16 (22, 8).u16 (24, 8).u16 (26, labels).u16 (30, 1).u32 (32, 1u << 17);
                return bodyOf (wire);
            }

            case DR_OPCODE_PROPERTY_AVAILABILITY:
                return bodyOf (RoutingWireMessage (0x2729, DR_OPCODE_PROPERTY_AVAILABILITY).list (0, 4));

            case DR_OPCODE_NAMES:
            case DR_OPCODE_NAMES_EXTENDED:
            {
                std::vector<uint8_t> text (name.begin(), name.end());
                text.push_back (0);
                return text;
            }

            case DR_OPCODE_TXCHANNEL_QUERY:
                return txChannels (firstAsked (request), status);

            case DR_OPCODE_RXCHANNEL_QUERY:
                return rxChannels (firstAsked (request), status);

            case DR_OPCODE_TXLABEL_QUERY:
                return txLabels (request);

            case DR_OPCODE_TXFLOW_QUERY:
            case DR_OPCODE_RXFLOW_QUERY:
            case DR_OPCODE_PROPERTY_QUERY:
                return bodyOf (RoutingWireMessage (0x2729, request.opcode).list (0, 4));

            default:
                return {};
        }
    }

    std::vector<uint8_t> txChannels (uint16_t first, uint16_t& status)
    {
        RoutingWireMessage wire (0x2729, DR_OPCODE_TXCHANNEL_QUERY);
        const auto start = (size_t) first - 1;
        const auto end = std::min (tx.size(), start + channelsPerAnswer);
        const auto count = start < end ? end - start : 0;
        wire.list ((uint8_t) count, 8);

        for (size_t i = 0; i < count; ++i)
        {
            const auto& channel = tx[start + i];
            const auto at = 12 + i * 8;
            const uint16_t flags = (uint16_t) ((channel.enabled ? 0x2 : 0) | (channel.muted ? 0x8 : 0));
            wire.u16 (at, (uint16_t) (first + i)).u16 (at + 2, flags);
            wire.u16 (at + 6, wire.appendText (channel.name));
        }

        status = end < tx.size() ? partial : success;
        return bodyOf (wire);
    }

    std::vector<uint8_t> rxChannels (uint16_t first, uint16_t& status)
    {
        RoutingWireMessage wire (0x2729, DR_OPCODE_RXCHANNEL_QUERY);
        const auto start = (size_t) first - 1;
        const auto end = std::min (rx.size(), start + channelsPerAnswer);
        const auto count = start < end ? end - start : 0;
        wire.list ((uint8_t) count, 20);

        for (size_t i = 0; i < count; ++i)
        {
            const auto& channel = rx[start + i];
            const auto at = 12 + i * 20;
            wire.u16 (at, (uint16_t) (first + i)).u16 (at + 2, channel.muted ? 0x10 : 0);
            wire.u16 (at + 10, wire.appendText (channel.name));

            if (! channel.subscribedChannel.empty())
            {
                wire.u16 (at + 6, wire.appendText (channel.subscribedChannel));
                wire.u16 (at + 8, wire.appendText (channel.subscribedDevice));
            }
        }

        status = end < rx.size() ? partial : success;
        return bodyOf (wire);
    }

    /** Label id k is the label of transmit channel k, when it has one. */
    std::vector<uint8_t> txLabels (const FakeRoutingDevice::Request& request)
    {
        std::vector<uint16_t> asked;

        for (const auto& [first, last] : ranges (request))
        {
            if (first == 0)
                asked.push_back (last);
            else
                for (uint16_t id = first; id <= (last == 0 ? (uint16_t) tx.size() : last); ++id)
                    asked.push_back (id);
        }

        std::vector<uint16_t> answered;

        for (const auto id : asked)
            if (id >= 1 && id <= tx.size() && ! tx[id - 1u].label.empty())
                answered.push_back (id);

        RoutingWireMessage wire (0x2729, DR_OPCODE_TXLABEL_QUERY);
        wire.list ((uint8_t) answered.size(), 6);

        for (size_t i = 0; i < answered.size(); ++i)
        {
            const auto at = 12 + i * 6;
            wire.u16 (at, answered[i]).u16 (at + 2, answered[i]);
            wire.u16 (at + 4, wire.appendText (tx[answered[i] - 1u].label));
        }

        return bodyOf (wire);
    }

    FakeRoutingDevice fake;

    ScriptedRoutingDevice (const ScriptedRoutingDevice&) = delete;
    ScriptedRoutingDevice& operator= (const ScriptedRoutingDevice&) = delete;
};
