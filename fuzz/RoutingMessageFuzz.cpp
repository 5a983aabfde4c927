// Routing control messages as a device sends them: every resolver and reader
// of the codec, the capability and format readers, the identifier and name
// parsers, and the receive-flow template chains. The first input byte picks
// the alignment and minimum sizes the resolvers are asked for; the rest is
// the message.

#include "support/FuzzSupport.h"

#include "dante_api/ArcpFields.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudBytes.h"
#include "dante_api/DgcpCodec.h"
#include "dante_api/DgcpRules.h"
#include "dante_api/DrRxTemplates.h"

#include <vector>

namespace
{
    constexpr uint16_t entrySizes[] = { 2, 4, 6, 8, 20 };
    constexpr int maxChainSteps = 64;

    void readText (const char* text)
    {
        if (text == nullptr)
            return;

        dr_device_id_t id {};
        dr_device_id_from_text (&id, text);
        dr_device_id_parse_hex (&id, text);

        char idText[DR_DEVICE_ID_TEXT_SIZE];
        dr_device_id_to_text (&id, idText);
        char printed[DR_DEVICE_ID_PRINT_SIZE];
        dr_device_id_print (&id, 7, printed);

        char name[DR_NAME_LONG_LIMIT_CHARACTERS + 1];
        dr_name_check_copy (name, sizeof (name), text, DR_NAME_CUT_LONG);
        dr_name_check_copy (name, sizeof (name), text, DR_NAME_LONG_LIMIT | DR_NAME_EMPTY_ON_ERROR);
        dgcp_device_name_valid (text);
        dgcp_channel_name_valid (text);
        dgcp_name_equal (text, "Stage-Box");
    }

    /** Treats every word of every entry as an offset and resolves it every way. */
    void readEntries (const dgcp_msg_t& message, unsigned int alignment, unsigned int minSize)
    {
        for (auto entrySize : entrySizes)
        {
            const unsigned int count = dgcp_list_get_count (&message);

            for (unsigned int i = 0; i <= count; ++i)
            {
                const auto* entry = dgcp_list_get_entry (&message, i, entrySize);

                for (unsigned int word = 0; entry != nullptr && word + 2 <= entrySize; word += 2)
                {
                    const unsigned int offset = aud_read_be16 (entry + word);
                    size_t available = 0;
                    const auto* record = dgcp_list_resolve (&message, offset, entrySize, alignment, minSize, &available);

                    if (record != nullptr)
                    {
                        dr_format_get_value (record, available, word);
                        uint16_t current[3];
                        dr_format_get_current (record, available, current);
                    }

                    readText (dgcp_list_get_string (&message, offset, entrySize));
                    dgcp_msg_resolve_counted (&message, offset, 0, alignment, minSize);
                    dgcp_offset_resolve_sized (&message, offset, minSize, offset + minSize, alignment, minSize, &available);
                }
            }
        }
    }

    void readTemplates (const dgcp_msg_t& message)
    {
        auto* store = dr_rxtemplates_new (8, 2, 64);

        if (store == nullptr)
            return;

        unsigned int at = 0;

        for (int step = 0; step < maxChainSteps && dr_rxtemplate_first_next (&message, at, &at) == AUD_SUCCESS && at != 0; ++step)
            dr_rxtemplate_parse (&message, at, store);

        at = 0;

        for (int step = 0; step < maxChainSteps && dr_subscription_record_first_next (&message, at, &at) == AUD_SUCCESS && at != 0; ++step)
        {
            uint16_t count = 0, value = 0;
            dr_subscription_list_parse (&message, at, store->subscriptions, DR_RXTEMPLATE_MAX_SUBSCRIPTIONS, &count, &value);
        }

        dr_rxtemplates_delete (store);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    dgcp_log_threshold = 0;     // the offset reports would drown the fuzzer's own output
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzSupport::InputReader input (data, size);
    const uint8_t settings = input.takeByte();
    size_t taken = 0;
    const auto* bytes = input.take (size, taken);

    // A copy of exactly the message's bytes, so that any read past them is caught.
    const std::vector<uint8_t> copy (bytes, bytes + taken);
    const dgcp_msg_t message { copy.data(), copy.size() };

    const unsigned int alignment = settings & 3;
    const unsigned int minSize = settings >> 2;

    dgcp_msg_length (&message);
    readEntries (message, alignment, minSize);

    for (unsigned int offset = 0; offset < 64; offset += 2)
    {
        dr_caps_get (&message, offset);
        dgcp_property_find (&message, (uint16_t) offset);
    }

    dr_caps_max_interfaces (&message);

    if (copy.size() >= DGCP_HEADER_SIZE)
    {
        arcp_get_opcode (copy.data());
        dgcp_status_to_error (aud_read_be16_at_8 (copy.data()));
    }

    readTemplates (message);
    return 0;
}
