#pragma once

#include "gui/dialogs/XDeviceSetupScreen.h"

#include <array>

/**
    The "Resource Usage" tab of the device set-up dialogs. For a rack DSP
    device it asks the device (when online) for its usage information and
    shows the temperature, the DSP error count and, per DSP core, the data,
    program and external memory in use, as the device's rack record holds
    them; each status-flag notification of the device shows them afresh, so
    the answer appears when the device next reports. Without a rack DSP
    proxy the values read 0. Any other device gets only a notice that it has
    no such information.

    The screen is 310 pixels high. Message thread only.
*/
class XDeviceSetupResourceScreen : public XDeviceSetupScreen
{
public:
    static constexpr int screenHeight = 310;

    /** The value labels, in the order the device's record stores them. */
    enum Value { core1Data, core2Data, core1Program, core2Program, core1External, core2External,
                 temperature, errorCount, numValues };

    XDeviceSetupResourceScreen();

    /** Attaches, asks an online rack DSP device for its usage and shows the values. */
    void XsetPhysicalDevice (XPhysicalDevice* device) override;

    void XphysicalDeviceStatusFlagsChanged (DiscoveredDevice*) override;

    juce::Label& XgetValueLabel (Value value) noexcept      { return valueLabels[(size_t) value]; }

    /** Where the core 2 column starts on a screen this wide. */
    static int XgetCore2Column (int screenWidth) noexcept   { return (screenWidth - 245) / 2 + 245; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void xrefreshResourceValues();
    bool showsRackDSPDevice() const;

    std::array<juce::Label, numValues> valueLabels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceSetupResourceScreen)
};
