/*
 * Hosts the canvas of discovered devices and turns button clicks and canvas requests into actions,
 * from new projects to live control panels. A control request starts in XopenDeviceControlRequest,
 * which reads the device and builds a schematic, and goes on to xopenDeviceControlPanel, which
 * puts that schematic into an online editor panel. Both objects then sit in two maps under the
 * device key, and a key present in controlPanels means that the device is already open.
 * XpanelCloseHandler takes the pair out again. A panel has to be destroyed before the schematic it
 * shows.
 */
#include "gui/editors/XNetworkViewPanel.h"

#include "compile/XSchematicContainer.h"
#include "containers/ContainerEditors.h"
#include "foundation/XEmbeddedResources.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "gui/editors/DeviceControlSchematic.h"
#include "gui/editors/XEditorPanel.h"
#include "gui/editors/XNetworkViewDisplay.h"
#include "gui/editors/XNetworkViewPanelListener.h"
#include "gui/editors/XSchematicEditor.h"
#include "gui/widgets/XScrollWindow.h"
#include "gui/widgets/XTitleBar.h"
#include "model/XDravikDeviceDefinition.h"
#include "services/XHalvoranService.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int newProjectRow = 172, removeOfflineRow = 347, clockRow = 764;
    constexpr int newProjectHint = 5, removeOfflineHint = 6, clockHint = 42, refreshHint = 23;
    constexpr int schematicEditorTypeID = 220001;
    constexpr int controlWidth = 500, controlHeight = 400;
    constexpr float controlZoom = 0.7f;
    constexpr int titleGap = 10;   // between the canvas title and the buttons over it

    const juce::String& guiText (int row)   { return XTextLookup::XgetInstance().XgetGUIText (row); }

    // Gives a null image when no resource has that name, so the caller tests isValid() before use.
    juce::Image embeddedImage (const char* name)
    {
        std::int32_t size = 0;
        const auto* data = XEmbeddedResources::XgetNamedResource (name, size);
        return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
    }
}

XNetworkViewPanel::XNetworkViewPanel()
    : XBaseTitleBarPanel (nullptr, noTitleBar)
{
    newProjectButton.setButtonText (guiText (newProjectRow));
    newProjectButton.setTooltip (XUtility::XgetHintText (newProjectHint));
    // Nothing is selected yet; from here on XnetworkViewSelectionChanged switches the button.
    newProjectButton.setEnabled (false);

    removeOfflineButton.setButtonText (guiText (removeOfflineRow));
    removeOfflineButton.setTooltip (XUtility::XgetHintText (removeOfflineHint));
    removeOfflineButton.setColour (juce::TextButton::buttonColourId, juce::Colour (removeOfflineColour));

    clockButton.setButtonText (guiText (clockRow));
    clockButton.setTooltip (XUtility::XgetHintText (clockHint));

    for (auto* button : { &newProjectButton, &clockButton, &removeOfflineButton })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    // Without the image the button never becomes a child, so its place stays empty. The first flag
    // leaves the button's size alone and the second scales the image to the bounds set in
    // resized(); it is drawn at 0.7 opacity, and at full opacity under the mouse.
    if (const auto image = embeddedImage ("RefreshButton_png"); image.isValid())
    {
        refreshButton.setImages (false, true, true, image, 0.7f, {}, image, 1.0f, {}, image, 0.7f, {});
        refreshButton.setTooltip (XUtility::XgetHintText (refreshHint));
        addAndMakeVisible (refreshButton);
    }

    refreshButton.addListener (this);
}

XNetworkViewPanel::~XNetworkViewPanel()
{
    // Panels go first because each one shows a schematic from the other map. The display is not
    // owned and may live on, so the last call unregisters this listener and gives the scroll area
    // its own content back. Being a virtual call in a destructor, it runs this class's version and
    // not an override.
    controlPanels.clear();
    schematics.clear();
    XsetNetworkViewDisplay (nullptr);
}

//==============================================================================
void XNetworkViewPanel::XsetNetworkViewDisplay (XNetworkViewDisplay* newDisplay)
{
    // The old display is used once more here, so it has to be alive whenever it is replaced or
    // this view is destroyed. Removing first also means that setting the same display twice does
    // not register this listener twice.
    if (display != nullptr)
        display->XremoveListener (this);

    display = newDisplay;
    auto* window = getScrollWindow();

    if (window == nullptr)
        return;

    if (display == nullptr)
    {
        window->setViewedComponent (&getContentComponent(), false);
        return;
    }

    display->XaddListener (this);
    window->setViewedComponent (display, false);
}

void XNetworkViewPanel::XaddListener (XNetworkViewPanelListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void XNetworkViewPanel::XremoveListener (XNetworkViewPanelListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

//==============================================================================
void XNetworkViewPanel::resized()
{
    XBaseTitleBarPanel::resized();
    const int w = getWidth(), h = getHeight();

    // The buttons are placed from the right edge and touch each other: 362 - 130 = 232, 232 - 100
    // = 132, 132 - 100 = 32, and 32 - 30 leaves 2 pixels at the edge. A changed width therefore
    // shifts the offsets of all buttons to its left.
    newProjectButton.setBounds (w - 362, 2, 130, 30);
    clockButton.setBounds (w - 232, 2, 100, 30);
    removeOfflineButton.setBounds (w - 132, 2, 100, 30);
    refreshButton.setBounds (w - 32, 2, 30, 30);

    if (display != nullptr)
    {
        // The buttons lie over the canvas title, so the display keeps 362 + 10 = 372 pixels free,
        // whatever the width. The value is read from the button's bounds and so has to follow
        // setBounds.
        display->setTitleReserve (w - newProjectButton.getX() + titleGap);
        display->XsetViewSize (w, h);
    }

    for (auto& [key, panel] : controlPanels)
        panel->xconstrainToParent();
}

void XNetworkViewPanel::buttonClicked (juce::Button* button)
{
    if (button == &newProjectButton)
    {
        juce::Array<juce::uint64> keys;

        if (display != nullptr)
            display->XgetSelectedDeviceKeys (keys);

        if (keys.isEmpty())
            return;

        // Runs backwards and tests the index again because a listener may remove itself or others
        // during the call. If the call at index 2 of three removes two listeners, index 1 is
        // skipped and index 0 still runs.
        for (int i = listeners.size(); --i >= 0;)
            if (i < listeners.size())
                listeners.getUnchecked (i)->XnewProjectFromDevicesRequest (keys);
    }
    else if (button == &removeOfflineButton)
    {
        if (display != nullptr)
            display->XremoveAllOfflineDevices();
    }
    else if (button == &clockButton)
    {
        if (display != nullptr)
            display->XsyncClockOfAllDevices();
    }
    else if (button == &refreshButton)
    {
        refreshDevices();
    }
}

void XNetworkViewPanel::refreshDevices()
{
    if (XSystemSettings::XgetSystemSettings().offline)
        return;

    XHalvoranService::getInstance().XsendDeviceInfoRequest();
}

void XNetworkViewPanel::XnetworkViewSelectionChanged (bool hasSelection)
{
    newProjectButton.setEnabled (hasSelection);
}

//==============================================================================
void XNetworkViewPanel::XopenDeviceControlRequest (XBaseObject* device, int x, int y)
{
    DeviceControlSchematic::Source source;

    // read() is tested first: source.key and source.definition are used only once it has
    // succeeded. A second request for an open device neither moves nor replaces its panel.
    if (! DeviceControlSchematic::read (device, source) || controlPanels.count (source.key) != 0)
        return;

    auto schematic = DeviceControlSchematic::make (source);

    if (schematic == nullptr)
        return;

    // The panel works with a raw pointer to the schematic. Moving the unique_ptr into the map
    // afterwards does not move the schematic itself, so that pointer stays valid.
    auto* panel = xopenDeviceControlPanel (source.name, source.key, source.definition->XgetName(),
                                           source.definition->XgetProcessorName(), x, y, schematic.get());

    // Without a panel the schematic has no owner: it goes here.
    if (panel == nullptr)
        return;

    // Both maps are filled together, and only on success, which keeps their keys in step.
    schematics[source.key] = std::move (schematic);
    controlPanels[source.key].reset (panel);
}

XEditorPanel* XNetworkViewPanel::xopenDeviceControlPanel (const juce::String& deviceName, juce::uint64 keyOfDevice,
                                                          const juce::String& definitionName,
                                                          const juce::String& processorName,
                                                          int x, int y, XSchematicContainer* schematic)
{
    if (schematic == nullptr)
        return nullptr;

    auto object = ContainerEditors::create (schematicEditorTypeID, this, *schematic);
    auto* editor = dynamic_cast<XBaseEditor*> (object.get());

    if (editor == nullptr)
        return nullptr;

    // Until here a failed cast lets the smart pointer delete the object on return. From here the
    // editor goes to the panel as a raw pointer.
    object.release();
    auto panel = std::make_unique<XEditorPanel> (this, plainTitleBar);
    panel->XsetEditor (editor);

    if (auto* schematicEditor = dynamic_cast<XSchematicEditor*> (editor))
    {
        schematicEditor->setTitleBlockShown (false);
        schematicEditor->XsetDeviceModelTexts (definitionName, processorName);
        schematicEditor->XsetModifiable (false);
    }

    addAndMakeVisible (*panel);
    panel->XaddPanelListener (this);

    if (auto* bar = panel->getTitleBar())
        bar->XsetTitle (deviceName);

    panel->XsetPanelBounds (x, y, controlWidth, controlHeight);
    panel->XsetZoom (controlZoom);
    // The panel goes online for this key before it asks for the values.
    panel->XsetOnlineMode (1, keyOfDevice, nullptr);
    panel->XrequestDeviceValues();
    // The caller has to take ownership; XopenDeviceControlRequest does so with reset().
    return panel.release();
}

XEditorPanel* XNetworkViewPanel::getDeviceControlPanel (juce::uint64 keyOfDevice) const
{
    // A lookup must not insert an empty entry, as operator[] would: XopenDeviceControlRequest
    // takes any key in the map for an open device.
    const auto found = controlPanels.find (keyOfDevice);
    return found != controlPanels.end() ? found->second.get() : nullptr;
}

XSchematicContainer* XNetworkViewPanel::getDeviceControlSchematic (juce::uint64 keyOfDevice) const
{
    const auto found = schematics.find (keyOfDevice);
    return found != schematics.end() ? found->second.get() : nullptr;
}

void XNetworkViewPanel::XpanelCloseHandler (juce::Component* closing)
{
    const auto found = std::find_if (controlPanels.begin(), controlPanels.end(),
                                     [closing] (auto& entry) { return entry.second.get() == closing; });

    if (closing == nullptr || found == controlPanels.end())
        return;

    // Members go in reverse: the panel before the schematic it shows.
    struct Closed
    {
        std::unique_ptr<XSchematicContainer> schematic;
        std::unique_ptr<XEditorPanel> panel;
    };

    // Copied, because erase() destroys the map node that found->first lives in and the key is
    // needed again for the schematic. Both entries leave the maps now and not in the delayed call,
    // so the device can be opened again at once without the pending deletion touching the new
    // pair.
    const auto key = found->first;
    // Shared, because callAsync takes a std::function, which needs a copyable callable, and the
    // unique_ptr members make Closed move-only.
    auto closed = std::make_shared<Closed>();
    closed->panel = std::move (found->second);
    closed->schematic = std::move (schematics[key]);
    controlPanels.erase (found);
    schematics.erase (key);
    closed->panel->XremovePanelListener (this);
    removeChildComponent (closed->panel.get());

    // The panel is still inside its own Close: it goes once that has returned.
    juce::MessageManager::callAsync ([closed]() mutable { closed.reset(); });
}
