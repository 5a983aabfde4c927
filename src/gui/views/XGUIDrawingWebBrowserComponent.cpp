/*
 * Paints the browser placeholder and keeps one image button per switch in step with the model. A
 * refresh sends the model's flags through setSwitch, which makes or deletes the buttons, and then
 * calls resized, which places them. The menu switch has two roles: it owns the home button and
 * decides whether the button row is laid out at all.
 */
#include "gui/views/XGUIDrawingWebBrowserComponent.h"
#include "gui/widgets/TextFitting.h"

#include "gui/views/PanelPicture.h"
#include "panels/XDrawingWebBrowserComponent.h"

namespace
{
    // The order must follow the Switch enum, as setSwitch picks the picture by switch number; the
    // home picture therefore belongs to menuSwitch.
    const char* const buttonResources[] = { "WebHome_png", "WebBack_png", "WebForward_png", "WebRefresh_png" };
    constexpr int wideGap = 20;
    constexpr int buttonPitch = XGUIDrawingWebBrowserComponent::buttonSize + wideGap;
}

XGUIDrawingWebBrowserComponent::XGUIDrawingWebBrowserComponent (XComponent* dataModel) : XGUIDrawingComponent (dataModel)
{
}

XGUIDrawingWebBrowserComponent::~XGUIDrawingWebBrowserComponent()
{
    // A JUCE component leaves its parent when deleted, so the buttons go while this component
    // still exists.
    for (auto& button : buttons)
        button.reset();
}

juce::ImageButton* XGUIDrawingWebBrowserComponent::getButton (int whichSwitch) const
{
    return juce::isPositiveAndBelow (whichSwitch, (int) numSwitches) ? buttons[(size_t) whichSwitch].get() : nullptr;
}

int XGUIDrawingWebBrowserComponent::getPictureHeight() const noexcept
{
    // The picture starts 2 pixels down. With the menu it ends at height - 32, 3 pixels above the
    // buttons, which start at height - 29; without it, it ends 2 pixels above the bottom edge.
    return switches[menuSwitch] ? getHeight() - 34 : getHeight() - 4;
}

//==============================================================================
void XGUIDrawingWebBrowserComponent::XobjectInitialize()
{
    url = {};

    for (int i = 0; i < numSwitches; ++i)
        setSwitch (i, false);

    XGUIDrawingComponent::XobjectInitialize();
    setPicture (PanelPicture::blank());
}

void XGUIDrawingWebBrowserComponent::XobtainDataFromModel()
{
    XGUIDrawingComponent::XobtainDataFromModel();
    auto* browserModel = dynamic_cast<XDrawingWebBrowserComponent*> (XgetDataModel());

    if (browserModel == nullptr)
        return;

    url = browserModel->getHomeURL();
    setSwitch (menuSwitch, browserModel->showsMenuBar());
    setSwitch (backSwitch, browserModel->hasBackButton());
    setSwitch (forwardSwitch, browserModel->hasForwardButton());
    setSwitch (reloadSwitch, browserModel->hasReloadButton());
    // setSwitch gives a new button no bounds, and a button added or removed shifts the others, so
    // the row is laid out again.
    resized();
    repaint();
}

void XGUIDrawingWebBrowserComponent::setSwitch (int whichSwitch, bool isOn)
{
    auto& button = buttons[(size_t) whichSwitch];

    // An unchanged switch keeps its button, so repeated refreshes don't rebuild the row.
    if (switches[(size_t) whichSwitch] == isOn && (button != nullptr) == isOn)
        return;

    switches[(size_t) whichSwitch] = isOn;

    if (! isOn)
    {
        button.reset();
        return;
    }

    const auto switchPicture = PanelPicture::fromResource (buttonResources[whichSwitch]);
    button = std::make_unique<juce::ImageButton>();
    // The button keeps its own size and scales the picture in proportion; the same picture serves
    // the three states, at opacity 0.8 under the mouse or pressed.
    button->setImages (false, true, true, switchPicture, 1.0f, {}, switchPicture, 0.8f, {}, switchPicture, 0.8f, {});
    button->addListener (this);
    addAndMakeVisible (*button);
    // A newly added child lies above its siblings, so the overlays have to be raised again.
    keepOverlaysInFront();
}

//==============================================================================
void XGUIDrawingWebBrowserComponent::resized()
{
    XGUIDrawingComponent::resized();

    if (! switches[menuSwitch])
        return;

    juce::Array<juce::ImageButton*> shown;

    for (int i = 0; i < numSwitches; ++i)
        if (switches[(size_t) i] && buttons[(size_t) i] != nullptr)
            shown.add (buttons[(size_t) i].get());

    const int n = shown.size();
    const int w = getWidth() - 4;
    int buttonX = 0, gap = 0;

    // Four buttons need 4 * 45 - 20 = 160 pixels. A width of 204 gives w = 200, so the row starts
    // at (200 - 180 + 20) / 2 = 20 with the full gap.
    if (w - buttonPitch * n + wideGap >= 0)
    {
        buttonX = (w - buttonPitch * n + wideGap) / 2;
        gap = wideGap;
    }
    else if (n > 1)
    {
        // Too narrow for full gaps, the row starts at 0 and shares out what is left: a width of
        // 134 gives w = 130 and a gap of (130 - 100) / 3 = 10. The gap never goes below 0.
        gap = juce::jmax (0, (w - buttonSize * n) / (n - 1));
    }

    for (auto* button : shown)
    {
        button->setBounds (buttonX, getHeight() - 29, buttonSize, buttonSize);
        buttonX += buttonSize + gap;
    }
}

void XGUIDrawingWebBrowserComponent::paint (juce::Graphics& g)
{
    setFillColour (getComponentColour());
    XGUIDrawingComponent::paint (g);

    if (getPicture().isValid())
        g.drawImage (getPicture(), juce::Rectangle<int> (2, 2, getWidth() - 4, getPictureHeight()).toFloat(),
                     juce::RectanglePlacement::stretchToFit);

    // Drawn last to lie over the picture, and centred in the whole component, button row included.
    g.setColour (getTextColour());
    TextFitting::draw (g, "Embedded Web Browser", getLocalBounds(), juce::Justification::centred);
}
