/*
 * Draws the frames, titles and captions in paint, while the figures themselves are child labels
 * placed in resized. The two halves share no layout table beyond the core 2 column, so a row moved
 * in one has to be moved in the other. Attaching a device and each later status-flag notification
 * both end in xrefreshResourceValues, which copies what the device's proxy holds at that moment
 * into the labels.
 */
#include "gui/dialogs/XDeviceSetupResourceScreen.h"
#include "gui/widgets/TextFitting.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/XDialogScreenLook.h"
#include "gui/widgets/XLookAndFeel.h"
#include "proxies/XPhysicalDevice.h"

namespace
{
    using Look = XDialogScreenLook;

    // Row numbers in the GUI text table, resolved through guiText at each paint.
    enum GUIRow
    {
        resourceTitleRow = 102,
        temperatureRow = 797,
        dataMemoryRow = 798,
        programMemoryRow = 799,
        externalMemoryRow = 800,
        errorCountRow = 801,
        informationTitleRow = 802,
        errorTitleRow = 803,
        noResourceInfoRow = 807
    };

    // Left edge of the core 1 column and of the single values. XgetCore2Column uses the same 245,
    // so core 2 starts halfway between here and the right edge: 362 on a screen 480 wide, clear of
    // the core 1 labels, which end at 345.
    constexpr int firstColumn = 245;
    constexpr int valueLabelWidth = 100, labelHeight = 18;

    const juce::String& guiText (int row)   { return XTextLookup::XgetInstance().XgetGUIText (row); }

    /** The row of each value label. */
    constexpr int rowOf (XDeviceSetupResourceScreen::Value value)
    {
        // These y positions have to equal the caption rows in paint; core2Program gives 210, where
        // the program memory caption is drawn. The default case serves the two external memory
        // values.
        switch (value)
        {
            case XDeviceSetupResourceScreen::temperature:   return 30;
            case XDeviceSetupResourceScreen::errorCount:    return 95;
            case XDeviceSetupResourceScreen::core1Data:
            case XDeviceSetupResourceScreen::core2Data:     return 185;
            case XDeviceSetupResourceScreen::core1Program:
            case XDeviceSetupResourceScreen::core2Program:  return 210;
            default:                                        return 235;
        }
    }

    constexpr bool isCore2 (XDeviceSetupResourceScreen::Value value)
    {
        // Temperature and error count answer false too, which puts them in the first column.
        return value == XDeviceSetupResourceScreen::core2Data || value == XDeviceSetupResourceScreen::core2Program
               || value == XDeviceSetupResourceScreen::core2External;
    }
}

XDeviceSetupResourceScreen::XDeviceSetupResourceScreen()
{
    for (auto& label : valueLabels)
    {
        label.setText ("0", juce::dontSendNotification);
        label.setFont (XLookAndFeel::fontHeightNormal);
        label.setColour (juce::Label::textColourId, Look::labelText);
        // Removes the label's default inset, so a figure starts at the same x as the box of its
        // column header.
        label.setBorderSize ({});
        // Added hidden: a label appears only once a rack DSP device is attached.
        addChildComponent (label);
    }

    // Comes after the loop because the size change runs resized, which places the labels.
    setSize (480, screenHeight);
}

bool XDeviceSetupResourceScreen::showsRackDSPDevice() const
{
    // The cast gives null both for no device and for a device of another type, so both cases get
    // the notice.
    return dynamic_cast<XDravikDSPPhysicalDevice*> (XgetPhysicalDevice()) != nullptr;
}

void XDeviceSetupResourceScreen::XsetPhysicalDevice (XPhysicalDevice* device)
{
    // The base swaps the devices first, so everything below reads the newly attached one. With a
    // null device the base only detaches; the getter then returns null, the cast fails and the
    // labels are hidden.
    XDeviceSetupScreen::XsetPhysicalDevice (device);
    auto* rackDSP = dynamic_cast<XDravikDSPPhysicalDevice*> (XgetPhysicalDevice());

    // The device answers later; its proxy keeps the figures in the record.
    if (rackDSP != nullptr && isDeviceOnline())
        rackDSP->XreadDravikUsageInfo();

    for (auto& label : valueLabels)
        label.setVisible (rackDSP != nullptr);

    // Shows what the proxy holds already, without waiting for the answer to the request above.
    xrefreshResourceValues();
    // Keeps the current width but returns the screen to its parent's top left corner at its fixed
    // height.
    setBounds (0, 0, getWidth(), screenHeight);
}

void XDeviceSetupResourceScreen::XphysicalDeviceStatusFlagsChanged (DiscoveredDevice*)
{
    // This override replaces the base's handler, so it has to ask for the repaint itself.
    xrefreshResourceValues();
    repaint();
}

void XDeviceSetupResourceScreen::xrefreshResourceValues()
{
    auto* rackDSP = dynamic_cast<XDravikDSPPhysicalDevice*> (XgetPhysicalDevice());

    if (rackDSP == nullptr)
        return;

    // Without a rack DSP proxy every figure reads 0, never an older device's.
    juce::uint32 memory[6] = {};
    // The six results arrive in the order of the first six Value entries, core1Data to
    // core2External, which lets the loop below use one index for both arrays. Reordering the enum
    // would put figures in the wrong cells.
    rackDSP->XgetDravikUsageInfo (memory[0], memory[1], memory[2], memory[3], memory[4], memory[5]);

    // Covers indices 0 to 5 only; temperature (6) and errorCount (7) come from separate getters
    // below. The figures are shown as signed numbers, so 0xffffffff would read -1.
    for (int value = 0; value < 6; ++value)
        valueLabels[(size_t) value].setText (juce::String ((juce::int32) memory[value]), juce::dontSendNotification);

    valueLabels[temperature].setText (juce::String ((juce::int32) rackDSP->XgetDravikUsageValueA()) + "C",
                                      juce::dontSendNotification);
    valueLabels[errorCount].setText (juce::String ((juce::int32) rackDSP->XgetDravikUsageValueB()),
                                     juce::dontSendNotification);
}

//==============================================================================
void XDeviceSetupResourceScreen::paint (juce::Graphics& g)
{
    g.fillAll (Look::background);

    // The notice takes the place of all frames and captions; the value labels are hidden for such
    // a device.
    if (! showsRackDSPDevice())
    {
        Look::paintText (g, guiText (noResourceInfoRow), { 55, 22, 400, 15 }, Look::warningText);
        return;
    }

    const auto width = getWidth();
    // The same calculation as in resized, so the header stays above its figures at any width.
    const auto core2 = XgetCore2Column (width);

    // The titles of this screen sit at the frame's top edge.
    const std::pair<int, int> sections[] { { 10, 55 }, { 75, 55 }, { 140, 130 } };
    // Paired by index with sections, so both arrays must keep the same order. Each top is the
    // previous top plus its height plus 10: 10 + 55 + 10 = 75, then 75 + 55 + 10 = 140.
    const int titles[] { informationTitleRow, errorTitleRow, resourceTitleRow };

    for (int i = 0; i < 3; ++i)
    {
        // The loop draws the title itself because paintSection places its own title 2 pixels below
        // the frame's top.
        Look::paintSection (g, width, sections[i].first, sections[i].second, {});
        g.setColour (Look::sectionTitle);
        g.setFont (XLookAndFeel::fontHeightSmall);
        TextFitting::draw (g, guiText (titles[i]), { 55, sections[i].first, 400, 15 }, juce::Justification::centredLeft);
    }

    Look::paintRowLabel (g, guiText (temperatureRow), 30);
    Look::paintRowLabel (g, guiText (errorCountRow), 95);
    // The column headers sit one row pitch above the first memory row: 160 + 25 = 185.
    Look::paintText (g, "Core 1", { firstColumn, 160, Look::labelWidth, Look::rowHeight });
    Look::paintText (g, "Core 2", { core2, 160, Look::labelWidth, Look::rowHeight });
    Look::paintRowLabel (g, guiText (dataMemoryRow), 185);
    Look::paintRowLabel (g, guiText (programMemoryRow), 210);
    Look::paintRowLabel (g, guiText (externalMemoryRow), 235);
}

void XDeviceSetupResourceScreen::resized()
{
    const auto core2 = XgetCore2Column (getWidth());

    // Hidden labels are placed as well, so showing them needs no new layout. At width 480
    // core1Data goes to (245, 185) and core2Data to (362, 185).
    for (int value = 0; value < numValues; ++value)
        valueLabels[(size_t) value].setBounds (isCore2 ((Value) value) ? core2 : firstColumn,
                                               rowOf ((Value) value), valueLabelWidth, labelHeight);
}
