#include "gui/views/XDVDanteDetailGUIComponent.h"

#include "gui/canvas/ConnectivityPinLayout.h"
#include "gui/views/XDVDanteIOLabelGUIComponent.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int sameDeviceRow = 183;
    constexpr int unlimited = 99999999;
}

XDVDanteDetailGUIComponent::XDVDanteDetailGUIComponent (XComponent* dataModel)
    : XDanteConnectionDetailDeviceGUIComponent (dataModel)
{
    setBaseMinimumSize (50, 50);
    minimumWidth = minimumHeight = 50;
    maximumWidth = 300;
    maximumHeight = 400;
    setPinSides (ConnectivityPinLayout::matrix, ConnectivityPinLayout::matrix);
    setMargins (10, 10);
    setPinStyle (3);

    // Every device's block spans the whole matrix, one above the other: a
    // press must reach the row or column under it, whichever block owns it.
    setInterceptsMouseClicks (false, true);
}

XDVDanteDetailGUIComponent::~XDVDanteDetailGUIComponent()
{
    deleteLabel();
}

void XDVDanteDetailGUIComponent::XobjectInitialize()
{
    XDanteConnectionDetailDeviceGUIComponent::XobjectInitialize();
    maximumWidth = maximumHeight = unlimited;
}

void XDVDanteDetailGUIComponent::XrefreshFromDataModel()
{
    if (sameDeviceLabel == nullptr)
    {
        sameDeviceLabel = std::make_unique<juce::Label> (juce::String(), XUtility::XgetGUIText (sameDeviceRow));
        sameDeviceLabel->setFont (10.0f);
        sameDeviceLabel->setJustificationType (juce::Justification::centred);
        sameDeviceLabel->setColour (juce::Label::backgroundColourId, juce::Colour (0xFF555555));
        sameDeviceLabel->setColour (juce::Label::textColourId, juce::Colour (0xFF808080));
        addAndMakeVisible (*sameDeviceLabel);
    }

    XDanteConnectionDetailDeviceGUIComponent::XrefreshFromDataModel();

    // Over the pins the refresh has just made children, so that none of the
    // device's own crossing points can be pressed.
    sameDeviceLabel->toFront (false);
}

void XDVDanteDetailGUIComponent::deleteLabel()
{
    if (sameDeviceLabel != nullptr)
        removeChildComponent (sameDeviceLabel.get());

    sameDeviceLabel.reset();
}

void XDVDanteDetailGUIComponent::XhideThumbs()
{
    deleteLabel();
    XDanteConnectionDetailDeviceGUIComponent::XhideThumbs();
}

void XDVDanteDetailGUIComponent::paint (juce::Graphics&)
{
    if (sameDeviceLabel == nullptr || ! hasDetailModel())
        return;

    constexpr int pitch = XDVDanteIOLabelGUIComponent::rowHeight;
    sameDeviceLabel->setBounds (getHorizontalMargin(), getVerticalMargin(),
                                pitch * getTransmitChannelCount(), pitch * getReceiveChannelCount());
}
