#pragma once

#include "devices/XDanteConnectionDetailDevice.h"
#include "gui/dialogs/XDanteDeviceSetupScreen.h"

#include <array>

/**
    The "Dante Config" tab: the device's sampling rate and encoding among
    those it supports, its clock status and that of its interfaces, the
    preferred-master flag and the unicast latency among six fixed values.

    Every choice is sent at once through the device model (which passes it
    only to a Dante-capable physical device); choosing the value the device
    already has sends nothing, except a latency, which is sent again. The two
    boxes are filled when the device is attached; the preferred-master toggle
    and the latency ticks follow every detail change without sending.

    The clock check and the interfaces line read interfaces 0 and 1 only.

    Without Dante monitoring the sampling rate, encoding and clocking are
    unknown: the monitoring status stands in their place, and the boxes and
    the preferred-master toggle are hidden until it is back.

    Message thread only.
*/
class XDanteDeviceSetupConfigScreen final : public XDanteDeviceSetupScreen,
                                            public XDanteDetailListener,
                                            public juce::ComboBox::Listener
{
public:
    static constexpr int placeholderItemID = 99999;
    static constexpr int latencyRadioGroup = 1234;
    static constexpr int numLatencies = 6;
    static constexpr std::array<int, numLatencies> latencyValues { 150, 250, 500, 1000, 2000, 5000 };

    static constexpr int configurationTop = 10, configurationBoxHeight = 80, configurationAdvance = 90;
    static constexpr int clockBoxHeight = 105, clockAdvance = 115;
    static constexpr int latencyBoxHeight = 155, latencyAdvance = 165;

    static inline const juce::Colour synchronisedColour { 0xff00ff00 };
    static inline const juce::Colour unsynchronisedColour { 0xffffff00 };

    XDanteDeviceSetupConfigScreen();
    ~XDanteDeviceSetupConfigScreen() override;

    void XsetDevice (XDanteConnectionDetailDevice* device, bool standalone) override;
    void XclearDevice() override;

    void XdanteDetailsChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    juce::ComboBox& getSamplingRateBox() noexcept           { return samplingRateBox; }
    juce::ComboBox& getEncodingBox() noexcept               { return encodingBox; }
    juce::ToggleButton& getPreferredMasterToggle() noexcept { return preferredMasterToggle; }
    juce::ToggleButton& getLatencyToggle (int k)            { return *latencyToggles[(size_t) k]; }

    /** "RAW 32" for 4864, else "PCM" and the code. */
    static juce::String encodingText (juce::uint64 encoding);

    /** Whether interface 0 or 1 (below the device's count) reports state 6. */
    bool isSynchronised() const;

    /** "SYNC", else the device's clock status text. */
    juce::String getClockText() const;

    /** "Primary: " and interface 0's state name, then "    Secondary: " and
        interface 1's when there are two; empty without an interface. */
    juce::String getInterfacesLine() const;

    /** Green when synchronised or the device clock status is 3, else yellow. */
    juce::Colour getIndicatorColour() const;

private:
    void fillBox (juce::ComboBox& box, const juce::Array<juce::uint64>& values, juce::uint64 current,
                  int unsupportedMessageRow, bool encodings);
    void fillBoxes();

    /** Shows or hides, enables or disables what only Dante monitoring reports and carries out. */
    void applyMonitoringState();

    /** Ticks the toggle of the device's latency and enables those not below its minimum. */
    void applyLatencyRule();

    int interfaceCount = 0;
    bool shown = false;
    juce::String unavailableText;
    int clockTop = 0, latencyTop = 0;
    juce::Array<juce::uint64> samplingRates, encodings;

    juce::ComboBox samplingRateBox, encodingBox;
    juce::ToggleButton preferredMasterToggle;
    std::array<std::unique_ptr<juce::ToggleButton>, numLatencies> latencyToggles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDanteDeviceSetupConfigScreen)
};
