// ConMon status bodies and message headers as devices and the local server
// send them: every reader over the bytes as received, with every index the
// body's own counts offer.

#include "support/FuzzSupport.h"

#include "dante_api/ConmonControlBodies.h"
#include "dante_api/ConmonStatusBodies.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    // Counts are 16 bits; a few hundred indices past the start show every layout.
    constexpr size_t maxIndices = 300;

    // Volatile makes every store count, so the compiler cannot drop the reads whose results end up
    // here.
    volatile uint32_t sink = 0;

    void use (uint32_t value)
    {
        sink = sink + value;
    }

    // No count is consulted here: the walk ends at the first index the reader refuses, or after
    // maxIndices records.
    void readInterfaceRecords (const uint8_t* body, size_t length)
    {
        for (size_t i = 0; i < maxIndices; ++i)
        {
            const auto* record = conmon_interface_status_get_interface (body, length, i);

            if (record == nullptr)
                break;

            use (aud_read_be16_at_4 (record));
            // Index 5 is the last byte of a six-byte MAC address, so the read reaches the end of
            // the field.
            use ((uint8_t) conmon_interface_get_mac_address (record)[5]);
            use (aud_get_word_20 (record) ^ aud_get_word_24 (record));
        }
    }

    void readInterfaceStatistics (const uint8_t* body, size_t length)
    {
        const size_t count = std::min<size_t> (conmon_ifstats_status_num_interfaces (body, length), maxIndices);

        // The inclusive bound also asks for the index just past the count, which the reader has to
        // refuse or answer within the body: a count of 2 tries 0, 1 and 2.
        for (size_t i = 0; i <= count; ++i)
        {
            for (size_t subRecord = 0; subRecord < 8; ++subRecord)
            {
                const auto* record = conmon_ifstats_status_get_interface (body, length, i, subRecord);

                // A missing sub-record does not end the search, since a later one of the eight may
                // still be present.
                if (record == nullptr)
                    continue;

                use (conmon_ifstats_get_rx_rate (record) + conmon_ifstats_get_tx_errors (record)
                     + conmon_ifstats_get_rx_errors (record) + conmon_ifstats_get_flags (record));
            }
        }
    }

    void readClocking (const uint8_t* body, size_t length)
    {
        use (conmon_clocking_status_get_field_10 (body, length));
        use (conmon_clocking_status_get_flag_14 (body, length) ? 1u : 0u);
        use (conmon_clocking_status_get_word_16 (body, length));
        use (conmon_clocking_status_get_field_46 (body, length));
        use (conmon_clocking_status_get_ext_word (body, length));

        const size_t count = std::min<size_t> (conmon_clocking_status_num_ports (body, length), maxIndices);

        // The state is the port's first two bytes, high byte first, so 00 03 gives 3. It is passed
        // on unchecked, and strlen needs a terminated name for whatever value arrives, known or
        // not.
        for (size_t i = 0; i <= count; ++i)
            if (const auto* port = conmon_clocking_status_get_port (body, length, i))
                use ((uint32_t) std::strlen (conmon_clock_state_name ((unsigned int) ((port[0] << 8) | port[1]))));

        // The raw field goes straight to the name lookup, so this too must give a terminated
        // string for unknown states.
        use ((uint32_t) std::strlen (conmon_servo_state_name (conmon_clocking_status_get_field_10 (body, length))));
    }

    void readRatesAndEncodings (const uint8_t* body, size_t length)
    {
        const size_t rates = std::min<size_t> (conmon_srate_status_num_supported (body, length), maxIndices);

        // Inclusive again, as is the encodings loop below, to try the first index beyond each
        // count.
        for (size_t i = 0; i <= rates; ++i)
            use (conmon_srate_status_get_supported (body, length, i));

        use (conmon_enc_status_get_current (body, length));
        const size_t encodings = std::min<size_t> (conmon_enc_status_num_supported (body, length), maxIndices);

        for (size_t i = 0; i <= encodings; ++i)
            use (conmon_enc_status_get_supported (body, length, i));
    }

    void readVersions (const uint8_t* body, size_t length)
    {
        // Zeroed first, so that the sums below use defined values even when a reader refuses the
        // body and leaves its outputs alone.
        conmon_version_t version {};
        uint32_t extra = 0;
        use ((uint32_t) conmon_versions_status_get_version_8 (body, length, &version, &extra) + version.build + extra);
        use ((uint32_t) conmon_versions_status_get_version_12 (body, length, &version, &extra) + version.build + extra);
        use (conmon_versions_status_get_word_28 (body, length));
        use (conmon_manf_versions_get_word_308 (body, length));

        // A buffer too small for most texts, and one large enough for any.
        char small[2];
        // The extra byte leaves room for a terminator after a text that fills the whole body, and
        // keeps the buffer non-empty when the body is empty.
        std::vector<char> large (length + 1);

        // The list is built before the loop starts, so all five calls have run by the first
        // strlen. The two-byte buffer holds one character and its terminator, which drives the
        // truncating path. A null result means there is no text and is skipped.
        for (auto* text : { conmon_versions_status_get_text_64 (body, length, small, sizeof (small)),
                            conmon_versions_status_get_text_64 (body, length, large.data(), large.size()),
                            conmon_manf_versions_get_text_52 (body, length, small, sizeof (small)),
                            conmon_manf_versions_get_text_52 (body, length, large.data(), large.size()),
                            conmon_manf_versions_get_text_180 (body, length, large.data(), large.size()) })
            if (text != nullptr)
                use ((uint32_t) std::strlen (text));
    }

    void readMessageHeader (const uint8_t* message, size_t length)
    {
        // Zeroed so that the device id byte added below is defined even if no source id is read.
        conmon_instance_id_t sender {};
        use (conmon_message_get_source_id (message, length, &sender) + sender.device_id[7]);
        use (conmon_message_get_body_size (message, length));

        // For a field starting at byte 8, index length - 9 is the message's last byte: with 20
        // bytes, field[11] is message[19]. This relies on a null result for messages under nine
        // bytes, where the subtraction would wrap.
        if (const auto* field = conmon_msg_field_at_8 (message, length))
            use (field[length - 9]);
    }

    // The size reader of a body we build reads the largest body's bytes, so
    // feed it a buffer of that size holding the input.
    void sizeInterfaceControl (const uint8_t* data, size_t size)
    {
        std::vector<uint8_t> body (CONMON_MAX_BODY_SIZE, 0);
        // Longer input is cut to the buffer; shorter input leaves zeros behind it, so the size
        // reader, which is given no length, finds initialised bytes throughout.
        std::memcpy (body.data(), data, std::min (size, body.size()));
        use ((uint32_t) conmon_msg_interface_control_get_size (body.data()));
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

// The same bytes are tried as every kind of body and as a message header, whatever they really
// are. The readers share nothing but the sink, so their order is free.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;

    // An exact copy, so that a read one byte beyond the body is caught.
    const std::vector<uint8_t> body (data, data + size);
    // An empty input is passed as a null pointer with length 0, so each reader must check the
    // length before it touches the body.
    const auto* bytes = body.empty() ? nullptr : body.data();

    readInterfaceRecords (bytes, size);
    readInterfaceStatistics (bytes, size);
    readClocking (bytes, size);
    readRatesAndEncodings (bytes, size);
    readVersions (bytes, size);
    readMessageHeader (bytes, size);
    // Takes the input directly, since it makes its own padded copy.
    sizeInterfaceControl (data, size);
    return 0;
}
