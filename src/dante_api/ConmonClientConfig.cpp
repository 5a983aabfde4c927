/*
 * Builds the configuration record a ConMon client is made from: one function fills a caller's
 * record, the other allocates a record on the heap and fills it through the first, so the defaults
 * are set in one place.
 */
#include "dante_api/ConmonClientConfig.h"

#include "dante_api/AudStrings.h"

#include <cstdlib>

aud_error_t conmon_client_config_init (conmon_client_config_t* config, const char* name)
{
    if (config == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *config = {};
    aud_strlcpy (config->client_name, name != nullptr ? name : "", sizeof (config->client_name));
    config->protocol_version = CONMON_DEFAULT_PROTOCOL_VERSION;
    config->channel_mask = CONMON_DEFAULT_CHANNEL_MASK;
    // The address is parsed last, so if that fails the error is returned with the other defaults
    // already in place.
    return aud_sockaddr_from_text (&config->server_address, AUD_AF_INET, "127.0.0.1", CONMON_DEFAULT_SERVER_PORT);
}

conmon_client_config_t* conmon_client_name_new (const char* name)
{
    // calloc, so that aud_free releases it as every other block the API hands out.
    auto* config = static_cast<conmon_client_config_t*> (std::calloc (1, sizeof (conmon_client_config_t)));

    if (config != nullptr)
        conmon_client_config_init (config, name);

    return config;
}
