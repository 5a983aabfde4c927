#include "gui/canvas/XGUISystemComponent.h"

#include "containers/XSystemComponent.h"
#include "gui/canvas/ArrangeMenuItems.h"
#include "gui/canvas/NamedPicture.h"
#include "gui/canvas/XGUIStyle.h"
#include "model/XConnectivityObjectDefinition.h"

namespace
{
    constexpr int operatingModeValue = 1;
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
    XGUIModuleConnectivityComponent::XobjectInitialize();
    loadDefinitionIcon();
    setBorderColour (juce::Colours::black);
    setFillColour (XGUIStyle::getColours().systemModuleFill);
}

void XGUISystemComponent::loadDefinitionIcon()
{
    auto* component = dynamic_cast<XSystemComponent*> (XgetDataModel());
    auto* definition = component != nullptr ? dynamic_cast<XSystemComponentDefinition*> (component->XgetDefinition())
                                            : nullptr;

    if (definition != nullptr)
        setPicture (NamedPicture::load (definition->XgetImage()));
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
