/*
 * Stands in for a domain on both sides of a watcher: it answers the provider's questions from
 * plain fields and builds the packets that a manager would send. The provider gets static
 * callbacks with this object as their context, so each question reads the field as it is at that
 * moment. The setters store new values and then notify, while outgoing messages are copied into a
 * list for the test to inspect. For the other direction, buildDomainMessage() lays out a packet
 * with a watcher's id in its address, and deliver() decodes it and finds the watcher by that id.
 */
#pragma once

#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"
#include "dante_api/DapiDomainDispatcher.h"
#include "dante_api/DapiDomainWatchers.h"

#include <cstring>
#include <string>
#include <vector>

/**
    A domain provider for tests whose domain the test scripts: mode, current
    identity and status, manager connection state, whether it has a message
    dispatcher, and what sending gives. Every message a watcher sends is kept
    (its packet bytes and the watcher's id); deliver() hands a packet built
    by the test to the watcher it names, as the dispatcher would.

    The real domain handler never selects a managed domain, so this is how
    tests reach the managed paths. Header-only; link harborline_dante_api.
    Use it on the test's thread; it must outlive the watchers made on it.
*/
class ScriptedDomainProvider
{
public:
    struct Sent
    {
        uint16_t watcherId;
        // A copy of the used bytes, so it stays valid whatever the sender does with its buffer
        // afterwards.
        std::vector<uint8_t> packet;
    };

    ScriptedDomainProvider()
    {
        // Fills the identity before the provider is created, so the callbacks have a defined value
        // from the start.
        std::memset (identity.bytes, 0xFF, sizeof (identity.bytes));
        // Static, so all instances share one table; the context pointer tells them apart.
        static const dapi_domain_provider_callbacks_t callbacks {
            &ScriptedDomainProvider::getMode, &ScriptedDomainProvider::getDomain,
            &ScriptedDomainProvider::getConnectionState, &ScriptedDomainProvider::getDispatcher,
            &ScriptedDomainProvider::send };
        dapi_domain_provider_new (&callbacks, this, 1, &provider);
    }

    ~ScriptedDomainProvider() { dapi_domain_provider_delete (provider); }

    /** Changes the domain and tells the watchers. */
    void setIdentity (const aud_id_t& newIdentity, uint32_t newStatus = 0)
    {
        // Both values are stored before the notification, because a watcher that asks for the
        // domain while being notified must get the new ones. Without a second argument the status
        // becomes 0, not the 3 it starts with.
        identity = newIdentity;
        status = newStatus;
        dapi_domain_provider_domain_changed (provider);
    }

    void setConnectionState (uint32_t state)
    {
        connectionState = state;
        dapi_domain_provider_connection_changed (provider);
    }

    static aud_id_t managedIdentity (uint8_t seed = 0x42)
    {
        aud_id_t id {};

        // Gives ascending bytes that wrap at 255: seed 0x42 gives 42, 43, 44 and so on, seed 0xFE
        // gives FE, FF, 00, 01. Different seeds give different identities.
        for (size_t i = 0; i < sizeof (id.bytes); ++i)
            id.bytes[i] = (uint8_t) (seed + i);

        return id;
    }

    /** Decodes a packet and hands it to the watcher it names. */
    aud_error_t deliver (const std::vector<uint8_t>& packet)
    {
        dapi_domain_packet_t record;

        // A packet that can't be decoded returns the decoder's error before any watcher is looked
        // up; a sound packet for an unknown id gives AUD_ERR_NOTFOUND.
        if (const auto error = dapi_domain_packet_decode (&record, packet.data(), packet.size()))
            return error;

        auto* watcher = dapi_domain_provider_find_watcher (provider, record.watcherId);
        return watcher != nullptr ? dapi_domain_watcher_deliver_message (watcher, &record) : AUD_ERR_NOTFOUND;
    }

    dapi_domain_provider_t* provider = nullptr;
    // Assigning to this or another field takes effect at the next question but notifies nobody;
    // use the setters where watchers have to react.
    int mode = 2;
    aud_id_t identity {};
    uint32_t status = 3;
    uint32_t connectionState = 1;
    bool hasDispatcher = true;
    // Returned after the message is recorded, so a send that is made to fail still appears in
    // sent.
    aud_error_t sendResult = AUD_SUCCESS;
    std::vector<Sent> sent;

private:
    static ScriptedDomainProvider& of (void* context) { return *static_cast<ScriptedDomainProvider*> (context); }

    static int getMode (void* context) { return of (context).mode; }

    static void getDomain (void* context, aud_id_t* id, uint32_t* domainStatus)
    {
        *id = of (context).identity;
        *domainStatus = of (context).status;
    }

    static uint32_t getConnectionState (void* context) { return of (context).connectionState; }

    // Any non-null pointer reports a dispatcher, and the context serves as one.
    static void* getDispatcher (void* context) { return of (context).hasDispatcher ? context : nullptr; }

    static aud_error_t send (void* context, uint16_t watcherId, const void* message)
    {
        const auto* domainMessage = static_cast<const dapi_domain_message_t*> (message);
        const auto& packet = domainMessage->packet;
        of (context).sent.push_back ({ watcherId, std::vector<uint8_t> (packet.buffer, packet.buffer + packet.used) });
        return of (context).sendResult;
    }

    // A copy would delete the same provider a second time, and the provider's context would still
    // point to the first object.
    ScriptedDomainProvider (const ScriptedDomainProvider&) = delete;
    ScriptedDomainProvider& operator= (const ScriptedDomainProvider&) = delete;
};

//==============================================================================
/**
    Builds the domain manager's side of device subscriptions for tests and
    seeds: a device update request (0x200B) or a subscribe response (0x2009)
    addressed to a watcher, optionally with a device record.
*/
struct ScriptedDeviceRecord
{
    std::string name;
    uint32_t presence = 1;
    std::string hostTarget;                 // empty: none
    // Any length other than 8 is left out of the message without an error.
    std::vector<uint8_t> address;           // 8 bytes, the domain address; empty: none
    bool media = false, conmon = false, via = false;
    std::vector<uint8_t> mediaTxt, conmonTxt, viaTxt;
    // A TXT record is written only when its flag is set and its bytes are not empty; the flag
    // alone changes nothing.
    bool mediaHasTxt = false, conmonHasTxt = false, viaHasTxt = false;
    uint16_t viaPort = 0;
};

// Puts a length byte before each item: "a=1" becomes 03 61 3D 31. An item may have at most 255
// bytes, as its length has to fit in that byte.
inline std::vector<uint8_t> txtRecord (const std::vector<std::string>& items)
{
    std::vector<uint8_t> bytes;

    for (const auto& item : items)
    {
        bytes.push_back ((uint8_t) item.size());
        bytes.insert (bytes.end(), item.begin(), item.end());
    }

    return bytes;
}

/** kind 2 with opcode 0x200B makes an update request; kind 3 with 0x2009 a
    subscribe response, whose status (and, for 0, the update) leads the body. */
inline std::vector<uint8_t> buildDomainMessage (uint16_t watcherId, uint8_t kind, uint16_t opcode, uint16_t sequence,
                                                uint16_t status, uint32_t subscriptionId, bool final,
                                                const ScriptedDeviceRecord* device)
{
    // Starts zeroed, so fields that are not written below read as 0. The record pointers point
    // into this buffer, so it keeps its size until the message is complete, and the whole message
    // must fit in 1400 bytes.
    std::vector<uint8_t> buffer (1400, 0);
    dmsg_packet_writer_t writer;
    dmsg_packet_init_options (&writer, buffer.data(), buffer.size(), 16);
    const dmsg_address_t first { 1, watcherId };
    const dmsg_address_t second { 7, 9 };
    dmsg_options_write (&writer, &first, &second);

    dmsg_block_writer_t block;
    dmsg_add_value_block (&writer, &block, opcode, sequence, kind);

    const bool response = kind == 3;
    const size_t prefix = response ? 4 : 0;
    // An update request takes 24 bytes, a response with status 0 takes 4 + 24 = 28, and a response
    // with another status only its 4 leading bytes.
    dmsg_block_set_record (&block, prefix + (response && status != 0 ? 0 : 24));
    auto* record = dmsg_block_record (&block);

    if (response)
    {
        aud_write_be16 (record, sequence);
        aud_write_be16 (record + 2, status);

        if (status != 0)
        {
            // A failed response ends here; the subscription id, the final flag and the device are
            // ignored.
            buffer.resize (writer.used);
            return buffer;
        }
    }

    auto* update = record + prefix;
    std::memset (update, 0x42, 16);
    aud_write_be32 (update + 16, subscriptionId);
    // Bit 0 marks the final update and bit 1 a device, so a final update with a device has 3.
    // Without a device the offset after it stays 0.
    aud_write_be16 (update + 20, (uint16_t) ((final ? 1 : 0) | (device != nullptr ? 2 : 0)));

    if (device != nullptr)
    {
        uint16_t at = 0;
        // Each nested record is allocated first, and the offset it gets is then written into its
        // parent, here at byte 22 of the update. The first 16 bytes of this one stay zero.
        auto* deviceRecord = dmsg_block_alloc (&block, &at, 24);
        aud_write_be16 (update + 22, at);
        aud_write_be32 (deviceRecord + 16, device->presence);
        aud_write_be16 (deviceRecord + 20, 2);

        uint16_t infoAt = 0;
        auto* info = dmsg_block_alloc (&block, &infoAt, 8);
        aud_write_be16 (deviceRecord + 22, infoAt);

        uint16_t nameAt = 0;
        dmsg_block_add_string (&block, &nameAt, device->name.c_str());
        aud_write_be16 (info, nameAt);
        // Stays 2 without a details record and becomes 3 with one.
        uint16_t infoFlags = 2;

        if (! device->hostTarget.empty() || device->address.size() == 8)
        {
            uint16_t detailsAt = 0;
            auto* details = dmsg_block_alloc (&block, &detailsAt, 20);
            // Bit 0 stands for the host target and bit 1 for the address, so 3 means both; an
            // absent one leaves its offset at 0.
            uint16_t detailFlags = 0;

            if (! device->hostTarget.empty())
            {
                uint16_t textAt = 0;
                dmsg_block_add_string (&block, &textAt, device->hostTarget.c_str());
                aud_write_be16 (details + 2, textAt);
                detailFlags |= 1;
            }

            if (device->address.size() == 8)
            {
                uint16_t addressAt = 0;
                dmsg_block_add_data (&block, &addressAt, device->address.data(), device->address.size());
                aud_write_be16 (details + 4, addressAt);
                detailFlags |= 2;
            }

            aud_write_be16 (details, detailFlags);
            aud_write_be16 (info + 4, detailsAt);
            infoFlags |= 1;
        }

        aud_write_be16 (info + 2, infoFlags);

        // Points to the caller's TXT bytes instead of copying them; they are needed only during
        // this call.
        struct Service { bool present; const char* name; const std::vector<uint8_t>* txt; bool hasTxt; uint16_t port; };
        const Service services[] { { device->media, "_netaudio-arc._udp", &device->mediaTxt, device->mediaHasTxt, 0 },
                                   { device->conmon, "_netaudio-cmc._udp", &device->conmonTxt, device->conmonHasTxt, 0 },
                                   { device->via, "_netaudio-via._tcp", &device->viaTxt, device->viaHasTxt, device->viaPort } };
        std::vector<uint16_t> entries;

        for (const auto& service : services)
        {
            // An absent service leaves no gap: with only via present, via is the first entry.
            if (! service.present)
                continue;

            uint16_t entryAt = 0;
            auto* entry = dmsg_block_alloc (&block, &entryAt, 12);
            uint16_t serviceNameAt = 0;
            dmsg_block_add_string (&block, &serviceNameAt, service.name);
            // 5 without a TXT record, 7 with one.
            uint16_t flags = 1 | 4;
            aud_write_be16 (entry + 2, serviceNameAt);
            aud_write_be16 (entry + 8, service.port);

            if (service.hasTxt && ! service.txt->empty())
            {
                uint16_t txtAt = 0;
                dmsg_block_add_data (&block, &txtAt, service.txt->data(), service.txt->size());
                aud_write_be16 (entry + 4, txtAt);
                aud_write_be16 (entry + 6, (uint16_t) service.txt->size());
                flags |= 2;
            }

            aud_write_be16 (entry, flags);
            entries.push_back (entryAt);
        }

        uint16_t arrayAt = 0;
        // Written last because it needs every entry's offset: the count at byte 0, the offsets
        // from byte 4. Two services take 8 bytes; with none, a 4-byte array with count 0 is still
        // written.
        auto* array = dmsg_block_alloc (&block, &arrayAt, 4 + 2 * entries.size());
        aud_write_be16 (array, (uint16_t) entries.size());

        for (size_t i = 0; i < entries.size(); ++i)
            aud_write_be16 (array + 4 + 2 * i, entries[i]);

        aud_write_be16 (info + 6, arrayAt);
    }

    // Cuts off the unused rest, so the vector's size is the packet length that deliver() passes to
    // the decoder.
    buffer.resize (writer.used);
    return buffer;
}
