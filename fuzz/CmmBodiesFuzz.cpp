// dgcp2 bodies as the ConMon manager sends them: every CMM record reader over
// the bytes as received, and the primitive field readers at every offset the
// body's root array names. The input is the body; its exact size is the
// body's capacity, so any read past it is caught.

#include "support/FuzzSupport.h"

#include "dante_api/AudBytes.h"
#include "dante_api/CmmBodies.h"

#include <vector>

namespace
{
    volatile uint32_t sink = 0;

    void use (uint32_t value)
    {
        sink = sink + value;
    }

    void readFieldsAt (const dgcp2_message_t& body, uint16_t offset)
    {
        dgcp2_array16_t array {};

        if (dgcp2_body_get_array16 (&body, offset, &array) == 0)
            for (uint16_t i = 0; i < array.count; ++i)
                use (dgcp2_array16_get (&array, i));

        uint32_t value = 0;

        if (dgcp2_body_get_u32 (&body, offset, &value) == 0)
            use (value);

        char text[64];
        size_t length = 0;

        if (dgcp2_body_get_string (&body, offset, text, sizeof (text), &length) == 0)
            use ((uint32_t) length + (uint8_t) text[0]);

        aud_utf16_t wide[64];
        size_t count = 64;

        if (dgcp2_body_get_wide_string (&body, offset, wide, &count) == 0)
            use ((uint32_t) count + wide[0]);

        uint8_t mac[6];

        if (dgcp2_body_get_bytes (&body, offset, sizeof (mac), mac) == 0)
            use (mac[5]);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > 1452 - 20)
        return 0;

    // A header whose length covers exactly the input, then the input as the body.
    std::vector<uint8_t> message (20 + size);
    aud_write_be16 (message.data() + 2, (uint16_t) message.size());
    std::copy (data, data + size, message.begin() + 20);
    const dgcp2_message_t body { message.data(), 20, (uint16_t) size };

    cmm_system_info_t info;
    use ((uint32_t) cmm_read_system_info (&body, &info));

    cmm_interfaces_t list;
    use ((uint32_t) cmm_read_interface_list (&body, &list));
    cmm_print_interfaces (nullptr, "", list.count < CMM_MAX_INTERFACES ? list.count : (uint16_t) CMM_MAX_INTERFACES,
                          list.interfaces);

    cmm_system_t system;
    use ((uint32_t) cmm_read_system (&body, &system));
    cmm_print_system (nullptr, "", &system);

    dgcp2_array16_t root {};

    if (dgcp2_body_get_array16 (&body, 0, &root) == 0)
    {
        for (uint16_t i = 0; i < root.count && i < 32; ++i)
        {
            const auto offset = dgcp2_array16_get (&root, i);
            readFieldsAt (body, offset);

            cmm_config_t config;
            use ((uint32_t) cmm_read_config (&body, offset, &config));

            cmm_process_t processes[4];
            uint16_t count = 4;
            use ((uint32_t) cmm_read_processes (&body, offset, &count, processes));
        }
    }

    return 0;
}
