#pragma once

#include "gui/views/XDanteConnectionDetailDeviceGUIComponent.h"

/**
    A device's block in the Dante routing matrix: its pins are the crossing
    points of its receive rows and transmit columns (13 pixels apart, 10 in
    from its corner). The square where the device's own transmit channels
    meet its own receive channels is covered by the grey "Cannot connect to
    same device." label, which keeps those pins from being pressed. It
    cannot be dragged and draws nothing itself; between its pins a press
    falls through to the blocks below it (all blocks cover the whole
    matrix).

    The label is made on the first refresh and deleted when the thumbs go;
    it is placed only while the model is a Dante connection-detail device.
    At least 50 x 50, otherwise unbounded. Made by the factory (GUI type
    420001). Message thread only.
*/
class XDVDanteDetailGUIComponent final : public XDanteConnectionDetailDeviceGUIComponent
{
public:
    static constexpr int typeID = 420001;

    explicit XDVDanteDetailGUIComponent (XComponent* dataModel);
    ~XDVDanteDetailGUIComponent() override;

    /** The Dante block's initialisation; no upper size limit. */
    void XobjectInitialize() override;

    /** Makes the label when missing, then the card connectivity refresh. */
    void XrefreshFromDataModel() override;

    /** Deletes the label, then the card connectivity behaviour. */
    void XhideThumbs() override;

    /** Places the label over the device's own square. */
    void paint (juce::Graphics& g) override;
    void mouseDrag (const juce::MouseEvent&) override {}

    /** Where its first transmit column (x) and first receive row (y) lie
        in the matrix; the pins move at the next layout. */
    void setMatrixOrigins (int outputOrigin, int inputOrigin) noexcept     { setMargins (outputOrigin, inputOrigin); }

    /** The label, or null before the first refresh. */
    juce::Label* getSameDeviceLabel() const noexcept   { return sameDeviceLabel.get(); }

private:
    void deleteLabel();

    std::unique_ptr<juce::Label> sameDeviceLabel;
};
