/*
 * Carries out the rules the device classes share, working on the objects passed in and keeping no
 * state. The Dante functions filter a component's points by kind and direction and match them to
 * device channels: names coming from the device are matched by each point's own Dante index, while
 * labels, subscriptions and mutes going to it use the point's position in the filtered list. The
 * rest chooses manufacturer and model texts, checks addresses and file names, and reads the
 * firmware and password state of a device that may be null.
 */
#include "devices/DeviceSharedRules.h"

#include "model/XObjectDefinition.h"

#include "containers/DiscoveredDevice.h"
#include "containers/XSystemIO.h"
#include "foundation/XTextLookup.h"
#include "model/XBOMItem.h"
#include "model/XConnectivityComponent.h"
#include "model/XObjectPropertyTable.h"

namespace
{
    constexpr int manufacturerRow = 20;
    constexpr int modelRow = 42;

    constexpr int emptyDanteLabelMessage = 224;
    constexpr int duplicateDanteLabelMessage = 225;
    constexpr int duplicateIPMessageStart = 233;
    constexpr int duplicateIPMessageMiddle = 234;
    constexpr int duplicateIPMessageEnd = 235;

    // Single bits of the proxy state word. The test for 8 comes first, so a word of 12, with both
    // bits set, counts as not supported.
    constexpr juce::uint32 firmwareNotSupported = 8;
    constexpr juce::uint32 firmwareRestricted = 4;

    const char* const unknownManufacturer = "Unknown";

    bool isDantePoint (const XIO* point, int direction)
    {
        return point != nullptr && point->getPointType() == DeviceSharedRules::networkAudioKind
            && point->getDirection() == direction;
    }

    /** The Dante points of one direction, in list order. */
    juce::Array<XIO*> findDantePoints (const juce::OwnedArray<XIO>& points, int direction)
    {
        juce::Array<XIO*> found;

        for (auto* point : points)
            if (isDantePoint (point, direction))
                found.add (point);

        return found;
    }

    /** The channel count of a table of that size, within the proxy's 128. */
    int usableChannels (int deviceCount)
    {
        // A reported 200 becomes 128 and a negative count becomes 0, so loops over the result stay
        // within the channel limit.
        return juce::jlimit (0, DeviceSharedRules::maxDanteChannels, deviceCount);
    }

    // An absent table and an index outside it both read as empty text, so callers can compare or
    // assign without checking first.
    juce::String textAt (const std::optional<juce::StringArray>& table, int index)
    {
        return table.has_value() && juce::isPositiveAndBelow (index, table->size()) ? (*table)[index]
                                                                                      : juce::String();
    }

    const juce::String& messageRow (int row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }
}

//==============================================================================
void DeviceSharedRules::updateDanteNames (XConnectivityComponent& component, DiscoveredDevice& device,
                                          int& receiveCount, int& transmitCount)
{
    // The counts go out as the device reports them, before the name tables are looked at, so the
    // caller gets them even when no label changes. The limit of 128 applies only to the index
    // tests.
    receiveCount = device.getDanteInputCount();

    if (const auto receiveNames = device.getDanteReceiveChannelNames())
    {
        for (auto* point : findDantePoints (component.getInputPoints(), XIO::input))
        {
            const auto index = point->XgetDanteIndex();

            if (juce::isPositiveAndBelow (index, usableChannels (receiveCount)))
                point->xsetLabel (textAt (receiveNames, index));
        }
    }

    transmitCount = device.getDanteOutputCount();

    const auto transmitNames = device.getDanteTransmitChannelNames();
    const auto transmitLabels = device.getDanteTransmitChannelLabels();

    // Both tables are needed before an output label is touched; with either one absent the outputs
    // keep their labels.
    if (! transmitNames.has_value() || ! transmitLabels.has_value())
        return;

    for (auto* point : findDantePoints (component.getOutputPoints(), XIO::output))
    {
        const auto index = point->XgetDanteIndex();

        if (! juce::isPositiveAndBelow (index, usableChannels (transmitCount)))
            continue;

        const auto label = textAt (transmitLabels, index);
        point->xsetLabel (label.isNotEmpty() ? label : textAt (transmitNames, index));
    }
}

void DeviceSharedRules::pushDanteChannels (XConnectivityComponent& component, DiscoveredDevice& device)
{
    // Transmit channels are the device's outputs, receive channels its inputs.
    const auto transmitCount = usableChannels (device.getDanteOutputCount());
    const auto transmitNames = device.getDanteTransmitChannelNames();
    int channel = 0;

    for (auto* point : findDantePoints (component.getOutputPoints(), XIO::output))
    {
        // Points beyond the device's channels are not sent. With 10 outputs and 8 channels, the
        // last two are left out.
        if (channel >= transmitCount)
            break;

        // Only differences are sent. An absent name table reads as empty text, so in that case
        // each non-empty label goes out.
        if (point->getLabel() != textAt (transmitNames, channel))
            device.XconfigSetDeviceTransmitChannelLabel (channel, point->getLabel());

        ++channel;
    }

    // The channel number carries on from the loop above: with 3 outputs and 8 channels, channels 3
    // to 7 get an empty label.
    for (; channel < transmitCount; ++channel)
        device.XconfigSetDeviceTransmitChannelLabel (channel, {});

    const auto receiveCount = usableChannels (device.getDanteInputCount());
    const auto receiveNames = device.getDanteReceiveChannelNames();
    channel = 0;

    for (auto* point : findDantePoints (component.getInputPoints(), XIO::input))
    {
        if (channel >= receiveCount)
            break;

        if (point->getLabel() != textAt (receiveNames, channel))
            device.XconfigSetDeviceReceiveChannelName (channel, point->getLabel());

        juce::String sourceDevice, sourceChannel;

        // A point that is no XSystemIO leaves both texts empty, and so its channel is cleared
        // below.
        if (auto* systemPoint = dynamic_cast<const XSystemIO*> (point))
            systemPoint->XgetNetworkAudioLabel (sourceDevice, sourceChannel);

        // A subscription names both ends; without the source device's Dante
        // name there is nothing to subscribe to.
        if (sourceChannel.isNotEmpty() && sourceDevice.isNotEmpty())
            device.XconfigConnectDeviceReceiveChannel (channel, sourceChannel, sourceDevice);
        else
            device.XconfigClearDeviceReceiveChannel (channel);

        ++channel;
    }

    // Channels without a point lose their subscription, but their names are left alone.
    for (; channel < receiveCount; ++channel)
        device.XconfigClearDeviceReceiveChannel (channel);
}

void DeviceSharedRules::setDanteTransmitMutes (XConnectivityComponent& component, DiscoveredDevice& device, bool mute)
{
    const auto outputs = findDantePoints (component.getOutputPoints(), XIO::output);

    // Positions in the filtered list serve as channel numbers, as in pushDanteChannels, so a label
    // and its mute reach the same channel.
    for (int channel = 0; channel < outputs.size(); ++channel)
        device.XconfigSetDeviceTransmitChannelMute (channel, mute);
}

std::optional<bool> DeviceSharedRules::validateDanteOutputLabel (const XConnectivityComponent& component,
                                                                 const XIO* point, const juce::String& label,
                                                                 juce::String& errorText)
{
    // No value means this rule has no objection and the caller goes on with its own; a value
    // returned from here is always false.
    if (! isDantePoint (point, XIO::output))
        return std::nullopt;

    if (label.isEmpty())
    {
        errorText = messageRow (emptyDanteLabelMessage);
        return false;
    }

    for (auto* other : findDantePoints (component.getOutputPoints(), XIO::output))
    {
        // The point itself is skipped by address, so giving it the label it already has is no
        // duplicate. The comparison is case-sensitive.
        if (other != point && other->getLabel() == label)
        {
            errorText = messageRow (duplicateDanteLabelMessage) + label;
            return false;
        }
    }

    return std::nullopt;
}

//==============================================================================
void DeviceSharedRules::fillMakerRows (XObjectPropertyTable& table, const XComponent& component,
                                       const XManufacturerDefinition* definition, bool permission1, bool permission2)
{
    auto manufacturer = component.getManufacturerText();
    auto model = component.getModelText();
    bool fixedByDefinition = false;

    if (definition != nullptr)
    {
        // A maker other than "Unknown" fixes both rows: the definition's texts then replace the
        // user's. Under "Unknown" the definition only fills a text the user left empty, so a model
        // typed by hand stays while an empty manufacturer shows as "Unknown".
        fixedByDefinition = definition->XgetManufacturer() != unknownManufacturer;

        if (fixedByDefinition || manufacturer.isEmpty())
            manufacturer = definition->XgetManufacturer();

        if (fixedByDefinition || model.isEmpty())
            model = definition->XgetDescription();
    }

    const bool readOnly = fixedByDefinition || ! permission1 || ! permission2 || ! component.XisEditable();
    table.XsetPropertyValue (manufacturerRow, readOnly, manufacturer);
    table.XsetPropertyValue (modelRow, readOnly, model);
}

void DeviceSharedRules::fillMakerEntry (XBOMItem& item, const XComponent& component,
                                        const XManufacturerDefinition* definition)
{
    const auto& ownManufacturer = component.getManufacturerText();
    const auto& ownModel = component.getModelText();

    // Here the user's text wins even over a definition with a known manufacturer, unlike in
    // fillMakerRows, and manufacturer and model are chosen separately.
    item.manufacturer.set (ownManufacturer.isNotEmpty() || definition == nullptr ? ownManufacturer
                                                                                 : definition->XgetManufacturer());
    item.model.set (ownModel.isNotEmpty() || definition == nullptr ? ownModel : definition->XgetDescription());
}

bool DeviceSharedRules::markModifiedIf (XComponent& component, bool changed)
{
    if (changed)
        component.XsetModified (true);

    return changed;
}

bool DeviceSharedRules::checkDuplicateControlIP (const juce::String& ipAddress, const juce::String& deviceControlIP,
                                                 const juce::String& deviceName, juce::String& message)
{
    // The addresses are compared as text, so two spellings of one address do not match. On no
    // match the message is left untouched.
    if (ipAddress != deviceControlIP)
        return false;

    message = messageRow (duplicateIPMessageStart) + ipAddress + messageRow (duplicateIPMessageMiddle) + deviceName
            + messageRow (duplicateIPMessageEnd);
    return true;
}

//==============================================================================
int DeviceSharedRules::getFirmwareSupportState (const DiscoveredDevice* device, int danteAnswer)
{
    if (device == nullptr)
        return 0;

    switch (device->getFamily())
    {
        case DiscoveredDevice::Family::dante:
            return danteAnswer;

        case DiscoveredDevice::Family::compactOrRack:
        {
            if (! device->hasProxy())
                return 0;

            const auto word = device->getProxyStateWord();

            if (! word.has_value())
                return 2;

            if ((*word & firmwareNotSupported) != 0)
                return 0;

            return (*word & firmwareRestricted) != 0 ? 1 : 2;
        }

        case DiscoveredDevice::Family::other:
        default:
            return 0;
    }
}

bool DeviceSharedRules::hasDevicePassword (const DiscoveredDevice* device)
{
    return device != nullptr && device->getDevicePassword().isNotEmpty();
}

bool DeviceSharedRules::isDeviceLoggedIn (const DiscoveredDevice* device)
{
    if (device == nullptr)
        return false;

    const auto password = device->getDevicePassword();
    // With no password set the device counts as logged in; otherwise the two texts must match
    // exactly, case included.
    return password.isEmpty() || password == device->getLoginPassword();
}

bool DeviceSharedRules::isPlainFileName (const juce::String& name)
{
    // The two dots are refused anywhere in the name, so "a..b.png" fails as well; an empty name
    // passes.
    return ! name.containsChar ('/') && ! name.containsChar ('\\') && ! name.contains ("..");
}
