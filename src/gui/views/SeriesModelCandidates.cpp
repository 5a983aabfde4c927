/*
 * Matches a device's models against the devices in the registry. Models form the outer loop and
 * registry keys the inner one, which gives the result its order.
 */
#include "gui/views/SeriesModelCandidates.h"

#include "containers/DiscoveredDevice.h"
#include "devices/XDravikBaseDevice.h"

juce::Array<juce::uint64> findSeriesModelCandidates (const XDravikBaseDevice& device)
{
    juce::Array<juce::uint64> candidates;
    auto* registry = DiscoveredDeviceRegistry::getInstance();

    if (registry == nullptr)
        return candidates;

    auto models = device.XgetSeriesModel();

    if (models.isEmpty())
        models.add (device.XgetPhysicalModel());

    const auto keys = registry->XgetPhysicalDeviceKeys();

    // A model listed twice still yields each key once; a key without a device is skipped.
    for (const auto& model : models)
        for (auto key : keys)
            if (auto* physical = registry->XgetPhysicalDevice (key); physical != nullptr && physical->getModelName() == model)
                candidates.addIfNotAlreadyThere (key);

    return candidates;
}
