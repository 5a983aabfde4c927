#pragma once

#include "panels/XControlBaseComponent.h"

#include <array>
#include <memory>
#include <unordered_set>

class XControlGraphComponent;
class XDSPTavrinParameterID;

/** Told by a graph control that values of one of its curves changed: the
    graph widgets implement it. Message thread. */
class XControlGraphComponentListener
{
public:
    virtual ~XControlGraphComponentListener() = default;

    /** Values of the curve changed; XControlGraphComponent::allCurves means every curve. */
    virtual void XgraphValuesChanged (XControlGraphComponent* component, int curve) = 0;
};

//==============================================================================
/**
    The panel control that shows and edits the response curves of DSP modules:
    up to ten curves, one per graph type (the control's graph items). From the
    one bound identifier and each curve's description it derives an
    own-device identifier per parameter kind and band, keeps a value per cell
    (curve, kind, band), and reads and writes those values through one proxy
    per cell online, or through the module's current values in offline edit
    mode. Widgets hear which curve changed.

    Kinds: 0 gain, 1 frequency, 2 band width, 3 slope, 4 angle, 5 bypass,
    6 filter type, 7 to 11 the fixed parameters 0, 1, 3, 4 and 6; kind 11
    holds byte blocks, the others integers. All cell storage is made with the
    control, so value updates allocate only for texts and blocks.

    Owned by its panel container; message thread only. Failures are log
    lines; a curve whose type does not match its slot is skipped.
*/
class XControlGraphComponent : public XControlBaseComponent
{
public:
    static constexpr int numCurves = XControlGraphItem::numGraphTypes;
    static constexpr int numKinds = 12;
    static constexpr int maxBands = 32;
    static constexpr int blockKind = 11;

    /** The curve number that stands for every curve. */
    static constexpr int allCurves = 10;

    XControlGraphComponent();
    ~XControlGraphComponent() override;

    //==============================================================================
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject& target, bool complete) const override;
    bool XloadXML (const juce::XmlElement& element) override;

    /** Room for the plot, its scale lists and its toggles: 200 x 150. */
    juce::Point<int> getSmallestSize() const override;

    void XremapDSPParameterIDs (const DeviceRemapTables& tables) override;
    juce::int64 XsetParameterUpdateMode (int mode) override;
    void XsetDSPParameterDeviceComponentID (juce::uint16 deviceComponentID) override;
    void XsetDSPParameterModuleComponentID (juce::uint16 moduleComponentID) override;

    void XrefreshFromProxy() override;
    void XrequestProxyRead() override;
    void XreleaseAllDSPProxy() override;
    bool xremapAllDSPProxy() override;
    bool xremapAllDSPProxyToNewDevice (juce::uint64 deviceKey, XBaseDevice* device) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void XcurrentValueUpdatedHandler (juce::uint32 key, bool allValues) override;

    /** The module's band count changed: every curve takes it and the values
        are read from the module again. */
    void frequencyCountChanged (int newCount) override;

    //==============================================================================
    /** Rebuilds the identifiers of every curve, or of one. */
    void xexpandDSPParameterBasedOnBand();
    void xexpandDSPParameterBasedOnBand (int curve);

    /** Every existing curve takes the count, clamped to its type's band
        limits; the curves are rebuilt and the change message is sent. */
    void XsetGraphBandCount (int count);

    /** A multi-channel panel's expansion gives its band count. */
    void setExpandedBandCount (int bandCount) override        { XsetGraphBandCount (bandCount); }

    using XControlBaseComponent::XupdateNetworkDSPValue;

    /** A cell's value to its proxy (online) or the module (offline). True;
        false only for a cell outside the grid. */
    bool XupdateNetworkDSPValue (int curve, int kind, int band, int v);

    /** A real in the curve's parameter units as a raw value: scaled by the
        precision and clamped to the range with a definition, else rounded
        (halves away from zero). Saturates; NaN gives 0. */
    int XconvertRealToParameterValue (double real, int curve, int kind) const;

    /** Stores a cell value; false when it is unchanged or outside the grid. */
    bool XsetGraphPointValue (int curve, int kind, int band, int v);

    /** Stores a value the widget derives (a graphic equaliser's centres) as
        the cell's real value, with its raw value converted as
        XconvertRealToParameterValue does. False outside the grid. */
    bool XsetGraphPointRealValue (int curve, int kind, int band, double real);

    /** Stores a byte-block cell value; false when the value holds no block,
        the block is unchanged or the cell is outside the grid. */
    bool XsetGraphPointBlock (int curve, int kind, int band, const juce::var& deviceValue);

    /** Flag i: curve i exists; returns flag 9. */
    bool XgetGraphItemFlags (std::array<bool, numCurves>& flags) const;

    /** The graph view settings (maximum, minimum, magnitude and phase flags)
        in the connected module's editing attributes; the module is marked
        modified when any changed. Always false. */
    bool XupdateGraphEditingAttributes (double maximum, double minimum, int showMagnitude, int showPhase);

    /** The same four values; untouched without module or attributes. */
    void XgetGraphEditingAttributes (double& maximum, double& minimum, int& showMagnitude, int& showPhase) const;

    void XaddGraphListener (XControlGraphComponentListener* listener);
    void XremoveGraphListener (XControlGraphComponentListener* listener);

    //==============================================================================
    int getBandCount (int curve) const noexcept;
    int getCellValue (int curve, int kind, int band) const noexcept;
    const juce::MemoryBlock* getCellBlock (int curve, int kind, int band) const noexcept;
    double getCellScaledValue (int curve, int kind, int band) const noexcept;
    double getCellRealValue (int curve, int kind, int band) const noexcept;
    juce::String getCellText (int curve, int kind, int band) const;

    /** The identifiers of a curve's kind, one per band. */
    const juce::OwnedArray<XDSPTavrinParameterID>* getIdentifiers (int curve, int kind) const noexcept;
    const juce::Array<DSPParameterProxy*>* getCellProxies (int curve, int kind) const noexcept;
    const XParameterDefinition* getCellDefinition (int curve, int kind) const noexcept;
    bool curveHasKey (int curve, juce::int32 key) const;

private:
    struct Cells;

    static bool isCell (int curve, int kind, int band) noexcept;
    static int cellIndex (int curve, int kind, int band) noexcept;

    void clearCurve (int curve);
    void releaseCurveProxies (int curve);
    void buildCurve (int curve, const XDSPParameterID& bound, int dspType, int processingKind);
    void expandCurves (int firstCurve, int lastCurve);
    bool acquireCellProxies (juce::uint64 deviceKey, bool toNewDevice);
    bool applyCellValue (int curve, int kind, int band, const juce::var& newValue);
    void storeCellForms (int curve, int kind, int band, int v);
    void notifyGraphChanged (int curve);

    std::array<juce::uint8, numCurves> bandCounts {};
    std::unique_ptr<Cells> cells;
    ReentrantListenerList<XControlGraphComponentListener> graphListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlGraphComponent)
};
