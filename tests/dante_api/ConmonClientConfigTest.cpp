/*
 * Checks the record of settings a ConMon client starts from, both when a caller's record is
 * initialised in place and when conmon_client_name_new allocates one. The two ways must yield the
 * same defaults and differ only in the name, so the tests share one helper for everything else.
 */
#include "dante_api/AudStrings.h"
#include "dante_api/ConmonClientConfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
    std::string addressText (const aud_sockaddr_t& record)
    {
        char text[AUD_SOCKADDR_TEXT_SIZE];
        return aud_sockaddr_to_text (&record, text, sizeof (text));
    }

    void expectDefaultsApartFromTheName (const conmon_client_config_t& config)
    {
        EXPECT_EQ (addressText (config.server_address), "127.0.0.1:8900 (len=16)");
        EXPECT_EQ (config.protocol_version, 0x1503u);
        // 349 is 1 + 4 + 8 + 16 + 64 + 256, which sets bits 0, 2, 3, 4, 6 and 8.
        EXPECT_EQ (config.channel_mask, 349u);
        EXPECT_EQ (config.metering_port, 0u);
        EXPECT_EQ (config.channel_7_address, 0u);
        EXPECT_EQ (config.continue_without_metering, 0u);
        EXPECT_EQ (config.metering_messages_per_pass, 0u);
        EXPECT_EQ (config.channel_5_messages_per_pass, 0u);
        EXPECT_EQ (config.channel_7_messages_per_pass, 0u);
        EXPECT_EQ (config.pin_domain, 0u);

        for (auto byte : config.pinned_domain)
            EXPECT_EQ (byte, 0);
    }
}

TEST (ConmonClientConfig, DefaultsToTheLocalServerAndTheStandardChannels)
{
    conmon_client_config_t config;
    // Fills the record with a nonzero pattern first, so a field that init forgets to set shows up
    // instead of passing as zero.
    std::memset (&config, 0x5A, sizeof (config));

    ASSERT_EQ (conmon_client_config_init (&config, "Tavrin Dante Console"), AUD_SUCCESS);
    EXPECT_STREQ (config.client_name, "Tavrin Dante Console");
    expectDefaultsApartFromTheName (config);

    // Control, status, broadcast, local, keep-alive and bit 8.
    EXPECT_EQ (config.channel_mask, (1u << 0) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 6) | (1u << 8));
}

TEST (ConmonClientConfig, CutsTheNameTo31CharactersAndTakesNoneAsEmpty)
{
    conmon_client_config_t config {};
    const std::string longName (40, 'n');

    ASSERT_EQ (conmon_client_config_init (&config, longName.c_str()), AUD_SUCCESS);
    // 40 characters go in and 31 come out, followed by the terminating zero that the string
    // conversion depends on.
    EXPECT_EQ (std::string (config.client_name), std::string (31, 'n'));

    ASSERT_EQ (conmon_client_config_init (&config, nullptr), AUD_SUCCESS);
    EXPECT_STREQ (config.client_name, "");
    expectDefaultsApartFromTheName (config);

    EXPECT_EQ (conmon_client_config_init (nullptr, "x"), AUD_ERR_INVALIDPARAMETER);
}

TEST (ConmonClientConfig, NameRecordsCarryTheDefaultsAndAreFreedByTheCaller)
{
    auto* config = conmon_client_name_new ("Tavrin Dante Console");
    ASSERT_NE (config, nullptr);
    EXPECT_STREQ (config->client_name, "Tavrin Dante Console");
    expectDefaultsApartFromTheName (*config);
    // The record belongs to the caller and is released with aud_free, not with free or delete.
    aud_free (config);

    config = conmon_client_name_new (nullptr);
    ASSERT_NE (config, nullptr);
    EXPECT_STREQ (config->client_name, "");
    aud_free (config);
}
