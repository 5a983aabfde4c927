/*
 * Holds one device through two pointers, the device itself and its XComponent part, and attaches
 * or drops both together. Destruction arrives in XcomponentDestroyed, which runs the virtual
 * XclearDevice under a flag that makes getLiveDevice() null, so neither an override nor
 * getPhysicalDevice() reaches into the dying object. The other functions are drawing and text
 * helpers for the derived screens.
 */
#include "gui/dialogs/XDanteDeviceSetupScreen.h"

#include "devices/XDanteConnectionDetailDevice.h"
#include "foundation/XTextLookup.h"
#include "gui/widgets/XLookAndFeel.h"
#include "proxies/XPhysicalDevice.h"

XDanteDeviceSetupScreen::~XDanteDeviceSetupScreen()
{
    // Named with its class because the derived part is already gone here; only the two
    // registrations made by the base are undone.
    XDanteDeviceSetupScreen::XclearDevice();
}

void XDanteDeviceSetupScreen::XcomponentDestroyed (XComponent* component)
{
    if (component == nullptr || component != watched)
        return;

    // Raised before the virtual call, since an override may ask for the live device while letting
    // go, and dropped afterwards so that the next device counts as live.
    deviceDestroying = true;
    XclearDevice();
    deviceDestroying = false;
}

void XDanteDeviceSetupScreen::XsetDevice (XDanteConnectionDetailDevice* newDevice, bool)
{
    // The base version by name: a virtual call would run the derived detach in the middle of an
    // attach.
    XDanteDeviceSetupScreen::XclearDevice();

    device = newDevice;
    watched = newDevice;

    if (watched != nullptr)
    {
        watched->XaddComponentDestroyedListener (this);
        watched->addChangeListener (this);
    }
}

void XDanteDeviceSetupScreen::XclearDevice()
{
    // Through the component part only: while the device is being destroyed
    // that is all of it that is still alive.
    if (watched != nullptr)
    {
        watched->removeChangeListener (this);
        watched->XremoveComponentDestroyedListener (this);
    }

    watched = nullptr;
    device = nullptr;
}

XPhysicalDevice* XDanteDeviceSetupScreen::getPhysicalDevice() const
{
    if (auto* live = getLiveDevice())
        return dynamic_cast<XPhysicalDevice*> (live->getMappedPhysicalDevice());

    return nullptr;
}

juce::String XDanteDeviceSetupScreen::getMonitoringUnavailableText() const
{
    auto* physical = getPhysicalDevice();
    // Also empty when no physical device is mapped, so an empty text does not prove that one is
    // there.
    return physical != nullptr ? physical->getDanteMonitoringUnavailableText() : juce::String();
}

void XDanteDeviceSetupScreen::paintMonitoringUnavailable (juce::Graphics& g, juce::Rectangle<int> box, const juce::String& text)
{
    g.setColour (secondaryText);
    g.setFont (XLookAndFeel::fontHeightNormal);
    // One line for each full rowHeight in the box and at least one: a box 2.5 rows high gets two.
    g.drawFittedText (text, box, juce::Justification::centredLeft, juce::jmax (1, box.getHeight() / rowHeight), 0.8f);
}

//==============================================================================
void XDanteDeviceSetupScreen::paintSection (juce::Graphics& g, int top, int height, const juce::String& title) const
{
    XDialogScreenLook::paintSection (g, getWidth(), top, height, title);
}

void XDanteDeviceSetupScreen::prepareField (juce::TextEditor& field)
{
    field.setFont (XLookAndFeel::fontHeightNormal);
    field.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    setFieldEditable (field, false);
}

juce::String XDanteDeviceSetupScreen::guiText (int row)
{
    return XTextLookup::XgetInstance().XgetGUIText (row);
}

juce::String XDanteDeviceSetupScreen::messageText (int row)
{
    return XTextLookup::XgetInstance().XgetMessageText (row);
}
