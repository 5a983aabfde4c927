#include "services/ServiceNetworkSettings.h"

ServiceNetworkSettings ServiceNetworkSettings::fromSystemSettings()
{
    ServiceNetworkSettings settings;
    settings.firstContactTimeoutMilliseconds = 1000 * XSystemSettings::XgetSystemSettings().firstContactTimeoutSeconds;
    return settings;
}
