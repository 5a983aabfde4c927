/*
 * Adapts the Dante block for a connection view and answers questions about the box its model is
 * mapped to. The getters go through getDanteBox on every call and store nothing, so a new mapping
 * takes effect at the next call. A model of another kind and a device without a box give the same
 * empty or zero answer; hasDetailModel tells the two apart.
 */
#include "gui/views/XDanteConnectionDetailDeviceGUIComponent.h"

#include "containers/DiscoveredDevice.h"
#include "devices/XDanteConnectionDetailDevice.h"

void XDanteConnectionDetailDeviceGUIComponent::XobjectInitialize()
{
    XDanteDeviceGUIComponent::XobjectInitialize();
    // Must follow the base initialisation, which ends by setting mappingLook to true; cleared any
    // earlier, it would be switched on again.
    mappingLook = false;
    keepBoundsOutOfModel();
}

void XDanteConnectionDetailDeviceGUIComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The model is read before the display is refreshed and the listeners are called, so the
    // repaint they are asked for finds the new state.
    XobtainDataFromModel();
    XrefreshDisplay();
    callListeners ([] (XGUIComponentListener& l) { l.XguiRepaintRequestHandler(); });
}

bool XDanteConnectionDetailDeviceGUIComponent::hasDetailModel() const
{
    return dynamic_cast<XDanteConnectionDetailDevice*> (XgetDataModel()) != nullptr;
}

DiscoveredDevice* XDanteConnectionDetailDeviceGUIComponent::getDanteBox() const
{
    auto* detailDevice = dynamic_cast<XDanteConnectionDetailDevice*> (XgetDataModel());
    return detailDevice != nullptr ? detailDevice->getMappedPhysicalDevice() : nullptr;
}

juce::String XDanteConnectionDetailDeviceGUIComponent::getDanteBoxName() const
{
    auto* box = getDanteBox();

    if (box == nullptr)
        return {};

    const auto danteName = box->XgetDanteDeviceName();
    return danteName.isNotEmpty() ? danteName : box->XgetDeviceName();
}

int XDanteConnectionDetailDeviceGUIComponent::getReceiveChannelCount() const
{
    auto* box = getDanteBox();
    return box != nullptr ? box->getDanteInputCount() : 0;
}

int XDanteConnectionDetailDeviceGUIComponent::getTransmitChannelCount() const
{
    auto* box = getDanteBox();
    return box != nullptr ? box->getDanteOutputCount() : 0;
}

juce::StringArray XDanteConnectionDetailDeviceGUIComponent::getReceiveChannelNames() const
{
    auto* box = getDanteBox();
    // A box that holds no list yields an empty one, so the list can be shorter than
    // getReceiveChannelCount says.
    return box != nullptr ? box->getDanteReceiveChannelNames().value_or (juce::StringArray()) : juce::StringArray();
}

juce::StringArray XDanteConnectionDetailDeviceGUIComponent::getTransmitChannelNames() const
{
    auto* box = getDanteBox();
    return box != nullptr ? box->getDanteTransmitChannelNames().value_or (juce::StringArray()) : juce::StringArray();
}

juce::StringArray XDanteConnectionDetailDeviceGUIComponent::getTransmitChannelLabels() const
{
    auto* box = getDanteBox();
    return box != nullptr ? box->getDanteTransmitChannelLabels().value_or (juce::StringArray()) : juce::StringArray();
}
