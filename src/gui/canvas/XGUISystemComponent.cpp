#include "gui/canvas/XGUISystemComponent.h"

#include "containers/XSystemComponent.h"
#include "gui/canvas/ArrangeMenuItems.h"
#include "gui/canvas/NamedPicture.h"
#include "gui/canvas/XGUIStyle.h"
#include "model/XConnectivityObjectDefinition.h"

namespace
{
    constexpr int operatingModeValue = 1;

    // Where the named component draws icons: up to this height above the
    // plate, taller ones from tallIconTop with a gap below.
    constexpr int smallIconHeight = 15;
    constexpr int tallIconTop = 18;
    constexpr int iconGap = 3;
}

XGUISystemComponent::XGUISystemComponent (XComponent* dataModel)
    : XGUIModuleConnectivityComponent (dataModel)
{
    setBaseMinimumSize (80, 60);
    minimumWidth = 80;
    minimumHeight = 60;
    maximumWidth = 300;
    maximumHeight = 500;
}

void XGUISystemComponent::XobjectInitialize()
{
    // The icon first: a tall one pushes the pins down, so the minimum size
    // the base computes leaves it room.
    loadDefinitionIcon();
    XGUIModuleConnectivityComponent::XobjectInitialize();
    setBorderColour (juce::Colours::black);
    setFillColour (XGUIStyle::getColours().systemModuleFill);
}

void XGUISystemComponent::loadDefinitionIcon()
{
    auto* component = dynamic_cast<XSystemComponent*> (XgetDataModel());
    auto* definition = component != nullptr ? dynamic_cast<XSystemComponentDefinition*> (component->XgetDefinition())
                                            : nullptr;

    if (definition == nullptr)
        return;

    setPicture (NamedPicture::load (definition->XgetImage()));

    // A tall icon is drawn from y 18 below the name plate; the pins start
    // under it rather than across it.
    const int iconHeight = getPicture().isValid() ? getPicture().getHeight() : 0;

    if (iconHeight > smallIconHeight)
        setMargins (getHorizontalMargin(), juce::jmax (getVerticalMargin(), tallIconTop + iconHeight + iconGap));
}

bool XGUISystemComponent::XbuildPopupMenu (juce::PopupMenu& menu)
{
    if (XgetOperatingMode() != operatingModeValue && isEditable())
        ArrangeMenuItems::addTo (menu);

    return true;
}

void XGUISystemComponent::XperformPopupAction (int itemID)
{
    if (auto request = ArrangeMenuItems::requestFor (itemID))
        callListeners (request);
    else
        XGUIModuleConnectivityComponent::XperformPopupAction (itemID);
}
