/*
 * Shows one device's sampling rate, encoding, clocking and latency and sends the user's choices
 * back to it. XsetDevice() fills the controls, stacks the three sections through clockTop and
 * latencyTop, and only then registers for detail changes; XclearDevice() undoes the registration.
 * Values to show are mostly read through getPhysicalDevice(), while commands go out through
 * getLiveDevice(). Controls are set without notification, so showing a reported value sends
 * nothing. samplingRates and encodings back the item IDs of the two boxes and must change together
 * with them.
 */
#include "gui/dialogs/XDanteDeviceSetupConfigScreen.h"
#include "gui/widgets/TextFitting.h"

#include "gui/widgets/XLookAndFeel.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    namespace GUIRow
    {
        constexpr int configuration = 197, samplingRate = 200, encoding = 201, networkLatency = 202;
        constexpr int clockState = 359, preferredMasterLabel = 360, preferredMaster = 361;
        // The latency captions take firstLatency and the five rows after it, 366 to 371, in the
        // order of latencyValues.
        constexpr int latencyTitle = 364, clockTitle = 365, firstLatency = 366;
    }

    namespace MessageRow
    {
        constexpr int noSamplingRates = 106, noEncodings = 107;
    }

    constexpr juce::uint64 rawEncoding = 0x1300;
    constexpr int synchronisedState = 6, goodClockStatus = 3;

    // Without a reported minimum the device is taken to need 200 usec.
    constexpr juce::int64 defaultMinimumLatency = 200;

    // The Dante layer answers for interfaces 0 and 1 only.
    constexpr int maxInterfaces = 2;
}

XDanteDeviceSetupConfigScreen::XDanteDeviceSetupConfigScreen()
{
    for (auto* box : { &samplingRateBox, &encodingBox })
    {
        box->addListener (this);
        addChildComponent (*box);
    }

    preferredMasterToggle.setButtonText (guiText (GUIRow::preferredMaster));
    preferredMasterToggle.addListener (this);
    addChildComponent (preferredMasterToggle);

    for (int k = 0; k < numLatencies; ++k)
    {
        auto& toggle = latencyToggles[(size_t) k];
        toggle = std::make_unique<juce::ToggleButton> (guiText (GUIRow::firstLatency + k));
        toggle->setRadioGroupId (latencyRadioGroup);
        toggle->addListener (this);
        addChildComponent (*toggle);
    }

    // Has to come after the toggles are made: setSize() leads to resized(), which dereferences
    // each latency toggle. The height of 10 is that of a screen without a device.
    setSize (480, 10);
}

XDanteDeviceSetupConfigScreen::~XDanteDeviceSetupConfigScreen()
{
    XclearDevice();
}

//==============================================================================
void XDanteDeviceSetupConfigScreen::XsetDevice (XDanteConnectionDetailDevice* newDevice, bool standalone)
{
    // Lets go of the previous device first, so this screen does not stay registered with it.
    XclearDevice();
    XDanteDeviceSetupScreen::XsetDevice (newDevice, standalone);

    shown = newDevice != nullptr;
    auto* physical = getPhysicalDevice();
    interfaceCount = physical != nullptr ? physical->XgetDanteInterfaceCount() : 0;

    int height = 10;

    if (shown)
    {
        fillBoxes();
        // With a device the offsets add up to fixed places: clockTop is 10 + 90 = 100, latencyTop
        // 100 + 115 = 215 and the height 215 + 165 = 380. Without one the height stays 10.
        height = configurationTop + configurationAdvance;

        clockTop = height;
        height += clockAdvance;
        preferredMasterToggle.setToggleState (physical != nullptr && physical->XisDantePreferredMaster(),
                                              juce::dontSendNotification);

        latencyTop = height;
        height += latencyAdvance;
        applyLatencyRule();
    }

    for (auto& toggle : latencyToggles)
        toggle->setVisible (shown);

    unavailableText = getMonitoringUnavailableText();
    applyMonitoringState();

    setBounds (0, 0, getWidth(), height);
    // setBounds() leads to resized() only when the size changes, so the explicit call places the
    // controls at the current clockTop and latencyTop in either case.
    resized();

    if (newDevice != nullptr)
        newDevice->addDetailListener (this);
}

void XDanteDeviceSetupConfigScreen::XclearDevice()
{
    // Unregisters before the base class lets go, because the device is reached through
    // getLiveDevice(). XsetDevice() and the destructor come here too, possibly with no device
    // held.
    if (auto* liveDevice = getLiveDevice())
        liveDevice->removeDetailListener (this);

    XDanteDeviceSetupScreen::XclearDevice();
}

void XDanteDeviceSetupConfigScreen::fillBoxes()
{
    auto* physical = getPhysicalDevice();
    // The lists are stored as well as shown, since comboBoxChanged() turns an item ID back into an
    // index into them. Without a physical device both are empty and each box gets its message.
    samplingRates = physical != nullptr ? physical->XgetDanteAvailableSamplingRates() : juce::Array<juce::uint64>();
    encodings = physical != nullptr ? physical->XgetDanteAvailableEncodings() : juce::Array<juce::uint64>();
    fillBox (samplingRateBox, samplingRates, physical != nullptr ? (juce::uint64) physical->XgetDanteSamplingRate() : 0,
             MessageRow::noSamplingRates, false);
    fillBox (encodingBox, encodings, physical != nullptr ? (juce::uint64) physical->XgetDanteEncoding() : 0,
             MessageRow::noEncodings, true);
}

void XDanteDeviceSetupConfigScreen::applyMonitoringState()
{
    // Sample rate, encoding and clocking are monitoring's: without it they are
    // neither shown nor changed; latency is routing's and stays.
    const bool monitored = unavailableText.isEmpty();
    samplingRateBox.setVisible (shown && monitored);
    encodingBox.setVisible (shown && monitored);
    preferredMasterToggle.setVisible (shown && monitored);
}

void XDanteDeviceSetupConfigScreen::fillBox (juce::ComboBox& box, const juce::Array<juce::uint64>& values,
                                             juce::uint64 current, int unsupportedMessageRow, bool encodingBoxFill)
{
    const auto textOf = [encodingBoxFill] (juce::uint64 value)
    {
        return encodingBoxFill ? encodingText (value) : juce::String (value);
    };

    // Clearing also drops the selection, so a current value missing from the list leaves nothing
    // chosen.
    box.clear (juce::dontSendNotification);

    if (values.isEmpty())
    {
        // An empty list still yields one item: the current value if the device reports one, else
        // the message. Its ID of 99999 is no list position, so choosing it sends nothing.
        box.addItem (current == 0 ? messageText (unsupportedMessageRow) : textOf (current), placeholderItemID);
        box.setSelectedId (placeholderItemID, juce::dontSendNotification);
        return;
    }

    for (int k = 0; k < values.size(); ++k)
    {
        // IDs start at 1 because JUCE reserves 0 for no selection; the entry at index 2 gets ID 3,
        // and comboBoxChanged() subtracts the 1 again.
        box.addItem (textOf (values[k]), k + 1);

        if (values[k] == current)
            box.setSelectedId (k + 1, juce::dontSendNotification);
    }
}

// The tick goes to the smallest fixed value that is not below the device's latency: 300 ticks 500,
// and 150 or less ticks 150. Anything over 2000 finds no match in the loop and keeps the preset
// last entry, 5000. Enabling depends on the minimum alone: the default of 200 disables only 150, a
// minimum of 1000 disables 150, 250 and 500.
void XDanteDeviceSetupConfigScreen::applyLatencyRule()
{
    auto* physical = getPhysicalDevice();
    const juce::int64 current = physical != nullptr ? physical->XgetDanteLatency() : 0;
    juce::int64 minimum = physical != nullptr ? physical->XgetDanteMinimumLatency() : 0;

    if (minimum == 0)
        minimum = defaultMinimumLatency;

    int ticked = numLatencies - 1;

    for (int k = 0; k < numLatencies - 1; ++k)
    {
        if (current <= latencyValues[(size_t) k])
        {
            ticked = k;
            break;
        }
    }

    for (int k = 0; k < numLatencies; ++k)
    {
        auto& toggle = *latencyToggles[(size_t) k];
        toggle.setToggleState (k == ticked, juce::dontSendNotification);
        toggle.setEnabled (latencyValues[(size_t) k] >= minimum);
    }
}

//==============================================================================
void XDanteDeviceSetupConfigScreen::XdanteDetailsChanged()
{
    if (getLiveDevice() == nullptr)
        return;

    auto* physical = getPhysicalDevice();
    preferredMasterToggle.setToggleState (physical != nullptr && physical->XisDantePreferredMaster(),
                                          juce::dontSendNotification);
    applyLatencyRule();

    // Monitoring that comes or goes while the screen is open: the boxes take what it reports once it is back.
    const auto text = getMonitoringUnavailableText();

    if (text != unavailableText)
    {
        // The text is stored even when one message replaces another, but the boxes are refilled
        // only when it becomes empty, as their lists date from before monitoring came back.
        unavailableText = text;

        if (text.isEmpty())
            fillBoxes();

        applyMonitoringState();
    }

    repaint();
}

void XDanteDeviceSetupConfigScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

void XDanteDeviceSetupConfigScreen::comboBoxChanged (juce::ComboBox* box)
{
    auto* liveDevice = getLiveDevice();

    if (liveDevice == nullptr || (box != &samplingRateBox && box != &encodingBox))
        return;

    const auto& values = box == &samplingRateBox ? samplingRates : encodings;
    // Undoes the k + 1 of fillBox(). The placeholder gives 99998 and no selection gives -1.
    const int index = box->getSelectedId() - 1;

    // The placeholder item and "nothing chosen" are outside every list.
    if (! juce::isPositiveAndBelow (index, values.size()))
        return;

    const auto value = (juce::int64) values[index];

    if (box == &samplingRateBox)
    {
        if (value != liveDevice->XgetDanteDeviceSamplingRate())
            liveDevice->XconfigDeviceSamplingRate (value);
    }
    else if (value != liveDevice->XgetDanteDeviceEncoding())
    {
        liveDevice->XconfigDeviceEncodingFormat (value);
    }
}

void XDanteDeviceSetupConfigScreen::buttonClicked (juce::Button* button)
{
    auto* liveDevice = getLiveDevice();

    if (liveDevice == nullptr)
        return;

    if (button == &preferredMasterToggle)
    {
        // JUCE has already flipped the toggle by now, so its state is the one the user asked for;
        // the next detail change sets it to what the device reports.
        liveDevice->XconfigDeviceClockingPerferredMaster (preferredMasterToggle.getToggleState());
        return;
    }

    for (int k = 0; k < numLatencies; ++k)
    {
        // Ticking a radio toggle also switches off the previous one, which can report a click of
        // its own. The state test lets through only the toggle that is now on, so one choice sends
        // one latency.
        if (button == latencyToggles[(size_t) k].get() && button->getToggleState())
        {
            auto* physical = getPhysicalDevice();
            liveDevice->XconfigDeviceUnicastPerformance (latencyValues[(size_t) k],
                                                     physical != nullptr ? physical->XgetDanteFramesPerPacket() : 0);
        }
    }
}

//==============================================================================
juce::String XDanteDeviceSetupConfigScreen::encodingText (juce::uint64 encoding)
{
    return encoding == rawEncoding ? juce::String ("RAW 32") : "PCM" + juce::String (encoding);
}

// One synchronised interface is enough. The bound is the smaller of the reported count and 2, so a
// count of 3 still checks only 0 and 1, and a count of 0 gives false.
bool XDanteDeviceSetupConfigScreen::isSynchronised() const
{
    auto* physical = getPhysicalDevice();

    if (physical == nullptr)
        return false;

    for (int i = 0; i < juce::jmin (interfaceCount, maxInterfaces); ++i)
        if (physical->XgetDanteDeviceClockState (i) == synchronisedState)
            return true;

    return false;
}

juce::String XDanteDeviceSetupConfigScreen::getClockText() const
{
    if (isSynchronised())
        return "SYNC";

    auto* physical = getPhysicalDevice();
    return physical != nullptr ? physical->XgetDanteClockStatusName() : juce::String();
}

juce::String XDanteDeviceSetupConfigScreen::getInterfacesLine() const
{
    auto* physical = getPhysicalDevice();

    if (physical == nullptr || interfaceCount < 1)
        return {};

    auto line = "Primary: " + physical->XgetDanteDeviceClockStateName (0);

    if (interfaceCount >= 2)
        line << "    Secondary: " << physical->XgetDanteDeviceClockStateName (1);

    return line;
}

juce::Colour XDanteDeviceSetupConfigScreen::getIndicatorColour() const
{
    auto* physical = getPhysicalDevice();
    // The colour can be green while getClockText() shows something other than SYNC: status 3
    // counts as good even if neither checked interface reports state 6.
    const bool good = isSynchronised() || (physical != nullptr && physical->XgetDanteClockStatus() == goodClockStatus);
    return good ? synchronisedColour : unsynchronisedColour;
}

//==============================================================================
void XDanteDeviceSetupConfigScreen::paint (juce::Graphics& g)
{
    g.fillAll (background);

    if (! shown)
        return;

    // Has to match the width in resized() so that painted values line up with the controls; a
    // screen 480 wide leaves 215.
    const int valueWidth = getWidth() - 265;

    paintSection (g, configurationTop, configurationBoxHeight, guiText (GUIRow::configuration));
    paintRowLabel (g, guiText (GUIRow::samplingRate), configurationTop + 20);
    paintRowLabel (g, guiText (GUIRow::encoding), configurationTop + 45);

    paintSection (g, clockTop, clockBoxHeight, guiText (GUIRow::clockTitle));
    paintRowLabel (g, guiText (GUIRow::clockState), clockTop + 20);
    paintRowLabel (g, guiText (GUIRow::preferredMasterLabel), clockTop + 70);

    if (unavailableText.isNotEmpty())
    {
        paintMonitoringUnavailable (g, { valueX, configurationTop + 20, valueWidth, 2 * rowPitch - 5 }, unavailableText);
        paintMonitoringUnavailable (g, { valueX, clockTop + 20, valueWidth, 3 * rowPitch - 5 }, unavailableText);
        paintSection (g, latencyTop, latencyBoxHeight, guiText (GUIRow::latencyTitle));
        paintRowLabel (g, guiText (GUIRow::networkLatency), latencyTop + 20);
        return;
    }

    g.setColour (getIndicatorColour());
    g.fillRoundedRectangle (juce::Rectangle<int> (valueX, clockTop + 23, 15, 15).toFloat(), 5.0f);

    g.setColour (labelText);
    TextFitting::draw (g, getClockText(), { 215, clockTop + 20, valueWidth, rowHeight }, juce::Justification::centredLeft);
    TextFitting::draw (g, getInterfacesLine(), { valueX, clockTop + 45, valueWidth, rowHeight }, juce::Justification::centredLeft);

    paintSection (g, latencyTop, latencyBoxHeight, guiText (GUIRow::latencyTitle));
    paintRowLabel (g, guiText (GUIRow::networkLatency), latencyTop + 20);
}

void XDanteDeviceSetupConfigScreen::resized()
{
    const int valueWidth = getWidth() - 265;

    samplingRateBox.setBounds (valueX, configurationTop + 20, valueWidth, rowHeight);
    encodingBox.setBounds (valueX, configurationTop + 45, valueWidth, rowHeight);
    preferredMasterToggle.setBounds (valueX, clockTop + 70, valueWidth, rowHeight);

    // Latency rows are 20 apart, closer than the 25 between the boxes: with latencyTop at 215 the
    // first toggle sits at 235 and the sixth at 335.
    for (int k = 0; k < numLatencies; ++k)
        latencyToggles[(size_t) k]->setBounds (valueX, latencyTop + 20 + 20 * k, valueWidth, rowHeight);
}
