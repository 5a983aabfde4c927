#include "devices/XDanteDevice.h"

#include "containers/DiscoveredDevice.h"
#include "devices/DeviceElementWriting.h"
#include "model/XIO.h"
#include "model/XObjectXMLNames.h"

namespace
{
    constexpr int danteNetworkViewGUIObjectID = 410007;

    // The channel tables of a Dante proxy hold this many texts at most.
    constexpr int maxDanteChannels = 128;

    bool hasNonBlank (const juce::String& text)
    {
        return text.containsNonWhitespaceChars();
    }
}

XDanteDevice::XDanteDevice (DiscoveredDevice* physicalDevice)
    : XDravikBaseDevice (physicalDevice)
{
    // Here, once the weak-reference master below it exists.
    selfReference = this;
    setInitialSize (250, 120);
}

XDanteDevice::~XDanteDevice()
{
    masterReference.clear();
}

bool XDanteDevice::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return DeviceElementWriting::writeElement (stream, XObjectXMLNames::Elements::danteDevice, [&]
    {
        return XDravikBaseDevice::XsaveXML (stream, flag1, flag2, flag3);
    });
}

int XDanteDevice::XgetNetworkViewGUIObjectID() const
{
    return danteNetworkViewGUIObjectID;
}

juce::uint8 XDanteDevice::XgetMappedDeviceStatus() const
{
    if (! XhasConfigMap())
        return 1;

    return XBaseDevice::XgetMappedDeviceStatus();
}

bool XDanteDevice::XsetCustomMasterCardConfig (int extraCount, int receiveCount, int transmitCount)
{
    if (extraCount < 0)
    {
        auto* device = getMappedPhysicalDevice();
        extraCount = device != nullptr ? device->getDanteInterfaceCount() : 0;
    }

    std::array<int, XDeviceIOCard::numCardKinds> inputs {}, outputs {};
    inputs[danteChannelEntry] = receiveCount;
    inputs[danteInterfaceEntry] = extraCount;
    outputs[danteChannelEntry] = transmitCount;
    return applyMasterCardCounts (inputs, outputs);
}

bool XDanteDevice::applyMasterCardCounts (const std::array<int, XDeviceIOCard::numCardKinds>& inputs,
                                          const std::array<int, XDeviceIOCard::numCardKinds>& outputs)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const std::array<int, XDeviceIOCard::numCardKinds> inOuts {};
    return XCardConnectivityComponent::XsetCustomMasterCardConfig (inputs, inOuts, outputs);
}

void XDanteDevice::XsetInputPointLabels (const juce::StringArray& receiveNames)
{
    const int count = juce::jmin (getInputCount(), maxDanteChannels, receiveNames.size());

    for (int i = 0; i < count; ++i)
        if (auto* point = getInputPoints()[i])
            point->xsetLabel (hasNonBlank (receiveNames[i]) ? receiveNames[i] : juce::String());
}

void XDanteDevice::XsetOutputPointLabels (const juce::StringArray& transmitNames, const juce::StringArray& transmitLabels)
{
    const int count = juce::jmin (getOutputCount(), maxDanteChannels,
                                  juce::jmax (transmitNames.size(), transmitLabels.size()));

    for (int i = 0; i < count; ++i)
        if (auto* point = getOutputPoints()[i])
            point->xsetLabel (transmitLabels[i].isNotEmpty() ? transmitLabels[i] : transmitNames[i]);
}

void XDanteDevice::callOnMessageThread (std::function<void (XDanteDevice&)> call)
{
    auto target = selfReference;

    juce::MessageManager::callAsync ([target, call = std::move (call)]
    {
        if (auto* device = target.get())
            call (*device);
    });
}

void XDanteDevice::XdanteDeviceIOCountChanged (int numInputs, int numOutputs)
{
    callOnMessageThread ([numInputs, numOutputs] (XDanteDevice& device)
    {
        device.XsetCustomMasterCardConfig (-1, numInputs, numOutputs);
        XComponent::xsendChangeMessage (&device);
    });
}
