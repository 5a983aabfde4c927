/*
 * Builds the service settings record from its defaults, replacing two values from the system
 * settings: seconds become milliseconds, kilobytes become bytes.
 */
#include "services/ServiceNetworkSettings.h"

ServiceNetworkSettings ServiceNetworkSettings::fromSystemSettings()
{
    ServiceNetworkSettings settings;
    const auto& system = XSystemSettings::XgetSystemSettings();
    settings.firstContactTimeoutMilliseconds = 1000 * system.firstContactTimeoutSeconds;
    settings.deviceReceiveBufferBytes = 1024 * system.deviceReceiveBufferKilobytes;
    return settings;
}
