#pragma once

#include "gui/views/XDanteConnectionDetailDeviceGUIComponent.h"

class XRotatableLabel;
class XRotatableLabelList;

/**
    A channel header of the Dante routing matrix: the device's name on a dark
    plate and one row per channel of the mapped Dante box beside the
    device's pins. Neither the header nor its labels take mouse clicks (its
    pins do), and it cannot be dragged; it paints only a rounded border.

    The labels are made on the first refresh of a header whose model is a
    Dante connection-detail device, and deleted when its thumbs go. The two
    headers are XDVDanteHorTransmitterGUIComponent and
    XDVDanteVerReceiverGUIComponent. Message thread only.
*/
class XDVDanteIOLabelGUIComponent : public XDanteConnectionDetailDeviceGUIComponent
{
public:
    /** Row height of the channel list, the matrix pitch. */
    static constexpr int rowHeight = 13;

    ~XDVDanteIOLabelGUIComponent() override;

    /** Makes the labels when missing, then the card connectivity refresh. */
    void XrefreshFromDataModel() override;

    /** Deletes the labels, then the card connectivity behaviour. */
    void XhideThumbs() override;

    /** The title's text and the channel rows, then the device block's reading. */
    void XobtainDataFromModel() override;

    void paint (juce::Graphics& g) override;
    void mouseDrag (const juce::MouseEvent&) override {}

    /** The labels, or null before the first refresh. */
    XRotatableLabel* getTitleLabel() const noexcept            { return titleLabel.get(); }
    XRotatableLabelList* getChannelList() const noexcept       { return channelList.get(); }

protected:
    /** How a header turns and aligns its two labels (XRotatableLabel::XsetOrientation). */
    struct Orientation { int titleRotation, titleAlignment, listRotation, listAlignment; };

    XDVDanteIOLabelGUIComponent (XComponent* dataModel, Orientation orientation);

    /** The header's own channel rows: the texts, and the alternate texts. */
    virtual void fillChannelList (XRotatableLabelList& list) const = 0;

    std::unique_ptr<XRotatableLabel> titleLabel;
    std::unique_ptr<XRotatableLabelList> channelList;

private:
    void makeLabels();
    void deleteLabels();

    Orientation orientation;
};

//==============================================================================
/**
    The transmit header: the name plate across the top and the transmit
    channels as turned columns above the device's pins on its bottom edge.
    Between 50 x 50 and 600 x 600. Made by the factory (GUI type 420002).
*/
class XDVDanteHorTransmitterGUIComponent final : public XDVDanteIOLabelGUIComponent
{
public:
    static constexpr int typeID = 420002;

    explicit XDVDanteHorTransmitterGUIComponent (XComponent* dataModel);

    void resized() override;

private:
    void fillChannelList (XRotatableLabelList& list) const override;
};

//==============================================================================
/**
    The receive header: the name plate turned along the left edge and the
    receive channels as rows beside the device's pins on its right edge.
    Between 50 x 50 and 600 x 600. Made by the factory (GUI type 420003).
*/
class XDVDanteVerReceiverGUIComponent final : public XDVDanteIOLabelGUIComponent
{
public:
    static constexpr int typeID = 420003;

    explicit XDVDanteVerReceiverGUIComponent (XComponent* dataModel);

    void resized() override;

private:
    void fillChannelList (XRotatableLabelList& list) const override;
};
