/*
 * Keeps the values behind a graph control in cells addressed by curve, kind and band, each holding
 * a raw integer, a byte block, a scaled and a real number and a text. The graph items and the
 * bound parameter come first: expansion turns them into one identifier per used cell, and
 * remapping then fetches one proxy per identifier. That order matters, because expanding a curve
 * empties its cells and drops its proxies. Online, proxies report through changeListenerCallback;
 * offline, the module's values arrive through XcurrentValueUpdatedHandler. Both store through
 * applyCellValue and then tell the graph listeners, while XupdateNetworkDSPValue carries edits the
 * other way.
 */
#include "panels/XControlGraphComponent.h"

#include "foundation/XByteBlocks.h"
#include "foundation/XLog.h"
#include "model/DSPProxyRoles.h"
#include "model/DeviceRemapTables.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XParameterDefinition.h"
#include "panels/ControlValueMapping.h"
#include "schematic/XCompilableComponent.h"
#include "schematic/XDSPComponentEditingAttributes.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr int numCells = XControlGraphComponent::numCurves * XControlGraphComponent::numKinds
                           * XControlGraphComponent::maxBands;

    // Which kinds each graph type uses, and its band limits.
    constexpr bool usesKind[XControlGraphComponent::numCurves][XControlGraphComponent::numKinds] =
    {
        // gain   freq   width  slope  angle  bypass type   fixed 0, 1, 3, 4, 6
        { true,  true,  true,  false, false, true,  false, false, false, false, false, false },
        { true,  true,  true,  false, false, true,  false, false, false, false, false, false },
        { true,  true,  true,  false, false, true,  false, false, false, false, false, false },
        { false, true,  false, false, true,  true,  false, false, false, false, false, false },
        { false, true,  true,  false, false, true,  false, false, false, false, false, false },
        { false, true,  false, true,  false, true,  true,  false, false, false, false, false },
        { false, true,  false, true,  false, true,  true,  false, false, false, false, false },
        { true,  false, false, false, false, true,  false, false, false, false, false, false },
        { false, false, false, false, false, false, false, true,  true,  true,  true,  false },
        { false, false, false, false, false, false, false, false, false, false, false, true  },
    };

    // Both limits are indexed by curve. XsetGraphBandCount clamps to them and buildCurve applies
    // the maximum again. No entry may exceed maxBands, since bands from there on have no cell.
    constexpr int maximumBands[XControlGraphComponent::numCurves] = { 8, 1, 1, 1, 1, 1, 1, 31, 10, 10 };
    constexpr int minimumBands[XControlGraphComponent::numCurves] = { 1, 1, 1, 1, 1, 1, 1, 10, 1, 1 };

    // Curves of these types address every band with A = 0.
    bool usesAuxZero (int graphType) noexcept
    {
        return graphType == 8 || graphType == 9;
    }

    // The low kinds read the item's own parameter numbers and the rest its fixed indexes, so kind
    // numParameters reads fixedIndexes[0]. A negative result means that the item has no such
    // parameter, and buildCurve skips the kind.
    int parameterNumberOf (const XControlGraphItem& item, int kind)
    {
        if (kind < XControlGraphItem::numParameters)
            return item.parameters[(size_t) kind];

        return item.fixedIndexes[(size_t) (kind - XControlGraphItem::numParameters)];
    }

    // Rounded halves away from zero, saturating; NaN gives 0.
    int saturatingRound (double x) noexcept
    {
        // NaN passes neither range test below, and casting it to int would be undefined, so it is
        // caught first.
        if (std::isnan (x))
            return 0;

        const auto rounded = std::round (x);

        // The limits are compared as doubles before the cast, because casting a double outside the
        // int range is undefined. 2.5 gives 3, -2.5 gives -3 and 1e12 gives the largest int.
        if (rounded >= (double) std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();

        if (rounded <= (double) std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();

        return (int) rounded;
    }

    // A proxy counts towards the control's availability only when it is online and its value has
    // arrived.
    bool isOnlineAndReady (const DSPParameterProxy& proxy)
    {
        return proxy.isOnline() && proxy.isValueReady();
    }
}

//==============================================================================
struct XControlGraphComponent::Cells
{
    // These five arrays run in parallel: cellIndex gives the position of a cell's raw value,
    // block, scaled value, real value and text in each of them.
    std::array<int, numCells> values {};
    std::array<juce::MemoryBlock, numCells> blocks;
    std::array<double, numCells> scaledValues {};
    std::array<double, numCells> realValues {};
    std::array<juce::String, numCells> texts;

    // Identifiers are owned here and lie in band order. The proxy lists are filled in the same
    // order, so one band number serves both. Proxies are held and released through holdProxy and
    // releaseProxy, never deleted here, and definitions are likewise plain pointers that are only
    // set to null.
    std::array<std::array<juce::OwnedArray<XDSPTavrinParameterID>, numKinds>, numCurves> identifiers;
    std::array<std::array<juce::Array<DSPParameterProxy*>, numKinds>, numCurves> proxies;
    std::array<std::array<XParameterDefinition*, numKinds>, numCurves> definitions {};
    // The packed addresses of each curve's identifiers, which let an update skip a curve without
    // walking its lists.
    std::array<std::unordered_set<juce::int32>, numCurves> keySets;

    Cells()
    {
        // Room enough to fill a curve without rehashing: the largest need is curve 7 with two used
        // kinds of 31 bands, 62 keys.
        for (auto& keys : keySets)
            keys.reserve (101);
    }
};

//==============================================================================
XControlGraphComponent::XControlGraphComponent()
    : cells (std::make_unique<Cells>())
{
    // No proxy is held yet. The control becomes available once its proxies are fetched and ready.
    setAvailable (false);
}

XControlGraphComponent::~XControlGraphComponent()
{
    for (int curve = 0; curve < numCurves; ++curve)
    {
        // Proxies are let go in the body of the destructor, while the cell storage that lists them
        // still exists.
        releaseCurveProxies (curve);
        clearCurve (curve);
    }
}

// The range check that must precede cellIndex. Callers that need only curve and kind checked pass
// band 0.
bool XControlGraphComponent::isCell (int curve, int kind, int band) noexcept
{
    return curve >= 0 && curve < numCurves && kind >= 0 && kind < numKinds && band >= 0 && band < maxBands;
}

// Bands of one kind lie next to each other, then kinds, then curves: curve 1, kind 2, band 3 is at
// (numKinds + 2) * maxBands + 3. Nothing is checked here; a band equal to maxBands would silently
// hit band 0 of the next kind.
int XControlGraphComponent::cellIndex (int curve, int kind, int band) noexcept
{
    return (curve * numKinds + kind) * maxBands + band;
}

//==============================================================================
void XControlGraphComponent::XobjectInitialize()
{
    bandCounts.fill (0);

    for (int curve = 0; curve < numCurves; ++curve)
    {
        releaseCurveProxies (curve);
        clearCurve (curve);
    }

    XControlBaseComponent::XobjectInitialize();
    // Set after the base call so that the control ends up unavailable whatever the base's defaults
    // are.
    setAvailable (false);
}

// The base copy must run first, because the target is expanded from its own graph items and bound
// parameter. Identifiers are built anew rather than copied, rebuilt cells start at zero, and no
// proxies are fetched for them here.
void XControlGraphComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XControlBaseComponent::XobjectClone (target, complete);

    auto* graph = dynamic_cast<XControlGraphComponent*> (&target);

    if (graph == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlGraphComponent::XobjectClone: Invalid object type!");
        return;
    }

    graph->bandCounts = bandCounts;

    // Curves with a band count of 0 are left as they are in the target.
    if (complete)
        for (int curve = 0; curve < numCurves; ++curve)
            if (graph->bandCounts[(size_t) curve] != 0)
                graph->xexpandDSPParameterBasedOnBand (curve);
}

juce::Point<int> XControlGraphComponent::getSmallestSize() const
{
    return { 200, 150 };
}

// The base reads the graph items, so nothing can be expanded before it succeeds. Curves without an
// item or with 0 bands are passed over.
bool XControlGraphComponent::XloadXML (const juce::XmlElement& element)
{
    if (! XControlBaseComponent::XloadXML (element))
        return false;

    for (int curve = 0; curve < numCurves; ++curve)
    {
        auto* item = getGraphItem (curve);

        if (item != nullptr && item->numBands != 0)
        {
            bandCounts[(size_t) curve] = item->numBands;
            xexpandDSPParameterBasedOnBand (curve);
        }
    }

    // Comes after the last expansion, since proxies are looked up by the identifiers just built.
    // The result is not passed on: a file loads successfully even when a proxy cannot be obtained.
    xremapAllDSPProxy();
    return true;
}

// Finds each cell identifier's new device by its permanent ID. Only identifiers change in this
// loop; the proxies in the cell lists stay until the next remapping.
void XControlGraphComponent::XremapDSPParameterIDs (const DeviceRemapTables& tables)
{
    XControlBaseComponent::XremapDSPParameterIDs (tables);

    for (auto& curve : cells->identifiers)
        for (auto& kind : curve)
            for (auto* identifier : kind)
            {
                const auto deviceComponent = identifier->XgetDevicePermID();

                // An identifier without a permanent device ID has nothing to look up and keeps its
                // device ID.
                if (deviceComponent == 0)
                    continue;

                const auto found = tables.deviceKeys.find (deviceComponent);
                // A device missing from the table gives device ID 0 instead of leaving the old one
                // in place.
                identifier->XsetDeviceID (found != tables.deviceKeys.end() ? found->second : 0);
                identifier->XgetUniqueKey();
            }
}

// The returned key is the base's. The mode also becomes the DSP type of the cell identifiers, the
// field that expansion otherwise copies from the bound parameter.
juce::int64 XControlGraphComponent::XsetParameterUpdateMode (int mode)
{
    const auto key = XControlBaseComponent::XsetParameterUpdateMode (mode);

    for (auto& curve : cells->identifiers)
        for (auto& kind : curve)
            for (auto* identifier : kind)
                identifier->XsetDSPType (mode);

    return key;
}

// This permanent ID is the one that XremapDSPParameterIDs later looks up in the device table.
void XControlGraphComponent::XsetDSPParameterDeviceComponentID (juce::uint16 deviceComponentID)
{
    XControlBaseComponent::XsetDSPParameterDeviceComponentID (deviceComponentID);

    for (auto& curve : cells->identifiers)
        for (auto& kind : curve)
            for (auto* identifier : kind)
                identifier->XsetDevicePermID (deviceComponentID);
}

void XControlGraphComponent::XsetDSPParameterModuleComponentID (juce::uint16 moduleComponentID)
{
    XControlBaseComponent::XsetDSPParameterModuleComponentID (moduleComponentID);

    for (int curve = 0; curve < numCurves; ++curve)
    {
        // The item is changed along with the identifiers because buildCurve takes the component ID
        // from the item; otherwise the next expansion would bring the old ID back.
        if (auto* item = getGraphItem (curve))
            item->moduleComponentID = moduleComponentID;

        for (auto& kind : cells->identifiers[(size_t) curve])
            for (auto* identifier : kind)
            {
                identifier->XsetComponentID (moduleComponentID);
                identifier->XgetUniqueKey();
            }
    }
}

//==============================================================================
void XControlGraphComponent::clearCurve (int curve)
{
    // Resets the curve's cells, identifiers, definitions and keys, but neither its proxies nor its
    // band count. Callers release the proxies first.
    for (int kind = 0; kind < numKinds; ++kind)
    {
        for (int band = 0; band < maxBands; ++band)
        {
            const auto index = (size_t) cellIndex (curve, kind, band);
            cells->values[index] = 0;
            cells->blocks[index].reset();
            cells->scaledValues[index] = 0.0;
            cells->realValues[index] = 0.0;
            cells->texts[index] = {};
        }

        cells->identifiers[(size_t) curve][(size_t) kind].clear();
        cells->definitions[(size_t) curve][(size_t) kind] = nullptr;
    }

    cells->keySets[(size_t) curve].clear();
}

// Gives back one hold for each list entry, matching the holdProxy calls made when the lists were
// filled. Emptying the lists makes a second call harmless.
void XControlGraphComponent::releaseCurveProxies (int curve)
{
    for (auto& list : cells->proxies[(size_t) curve])
    {
        for (auto* proxy : list)
            releaseProxy (*proxy);

        list.clear();
    }
}

void XControlGraphComponent::xexpandDSPParameterBasedOnBand()
{
    expandCurves (0, numCurves - 1);
}

void XControlGraphComponent::xexpandDSPParameterBasedOnBand (int curve)
{
    if (curve >= 0 && curve < numCurves)
        expandCurves (curve, curve);
}

void XControlGraphComponent::expandCurves (int firstCurve, int lastCurve)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* bound = XgetFirstParameterID();

    // Leaves before anything is cleared, so without a bound parameter the curves keep their
    // previous cells and proxies.
    if (bound == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XControlGraphComponent::xexpandDSPParameterBasedOnBand: NO Control Parameter detected! ignore controlling of graph");
        return;
    }

    for (int curve = firstCurve; curve <= lastCurve; ++curve)
    {
        // The proxies were fetched for the identifiers about to be deleted, so they go first. They
        // are not fetched again here; that takes a call to xremapAllDSPProxy.
        releaseCurveProxies (curve);
        clearCurve (curve);
    }

    // A bound parameter of another class is still usable; the cells then get DSP type 0 and
    // processing kind 0.
    auto* boundDevice = dynamic_cast<XDSPTavrinParameterID*> (bound);
    const int dspType = boundDevice != nullptr ? boundDevice->getDSPType() : 0;
    const int processingKind = boundDevice != nullptr ? boundDevice->getProcessingKind() : 0;

    for (int curve = firstCurve; curve <= lastCurve; ++curve)
    {
        auto* item = getGraphItem (curve);

        if (item == nullptr)
            continue;

        // An item must sit at the position of its own type, as the tables above are indexed by
        // curve. After a mismatch the curve stays empty, because it was cleared already.
        if (item->graphType != curve)
        {
            XUtility::XlogMessageString (XUtility::XlogError,
                                         "XControlGraphComponent->xexpandDSPParameterBasedOnBand: Invalid mismatch graphType:"
                                             + juce::String (item->graphType));
            continue;
        }

        buildCurve (curve, *bound, dspType, processingKind);
    }
}

// Needs a curve that has a graph item. Makes one identifier for each used kind and band: curve 0
// with 3 bands and valid numbers for its four used kinds gets 12.
void XControlGraphComponent::buildCurve (int curve, const XDSPParameterID& bound, int dspType, int processingKind)
{
    const auto& item = *getGraphItem (curve);
    // An item asking for more than the limit gets the limit: 12 bands on curve 0 give 8.
    const int bands = juce::jmin (maximumBands[curve], (int) item.numBands);

    for (int kind = 0; kind < numKinds; ++kind)
    {
        const int parameterNumber = parameterNumberOf (item, kind);

        // A skipped kind keeps empty lists and a null definition, which the loops over identifiers
        // pass over without a special case.
        if (! usesKind[curve][kind] || parameterNumber < 0)
            continue;

        for (int band = 0; band < bands; ++band)
        {
            auto identifier = std::make_unique<XDSPTavrinParameterID>();
            identifier->XsetDeviceID (bound.XgetDeviceID());
            identifier->XsetDevicePermID (bound.XgetDevicePermID());
            identifier->XsetModType (bound.XgetModType());
            identifier->XsetComponentID (item.moduleComponentID);
            identifier->XsetModuleName (item.moduleDefinitionName);
            identifier->XsetChannelID (255);
            // The auxiliary ID tells the bands of one parameter apart, so band 2 of a kind carries
            // 2. Curves 8 and 9 put 0 in each band.
            identifier->XsetAuxID ((juce::uint8) (usesAuxZero (curve) ? 0 : band));
            identifier->XsetParamID ((juce::uint8) parameterNumber);
            identifier->setProcessingKind (processingKind);
            identifier->XsetDSPType (dspType);
            identifier->XgetUniqueKey();

            // The list takes ownership here; the plain pointer stays valid until the curve is next
            // cleared.
            auto* added = cells->identifiers[(size_t) curve][(size_t) kind].add (std::move (identifier));
            cells->keySets[(size_t) curve].insert (added->XgetPackedAddress());

            // Bands of a kind share one parameter number, so the definition is looked up once, for
            // band 0, and serves the whole kind.
            if (band == 0)
                cells->definitions[(size_t) curve][(size_t) kind] = xobtainDSPParameterCache (added);
        }
    }
}

void XControlGraphComponent::XsetGraphBandCount (int count)
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (int curve = 0; curve < numCurves; ++curve)
    {
        if (auto* item = getGraphItem (curve))
        {
            // One count is fitted to each curve separately: 12 becomes 8 on curve 0, 1 on curves 1
            // to 6, 12 on curve 7 and 10 on curves 8 and 9. Curves without an item keep their
            // former count.
            const int clamped = juce::jlimit (minimumBands[curve], maximumBands[curve], count);
            item->numBands = (juce::uint8) clamped;
            bandCounts[(size_t) curve] = (juce::uint8) clamped;
        }
    }

    // Rebuilding zeroes the cells and drops the proxies, so values must be filled in again
    // afterwards, as frequencyCountChanged does from the module. The message follows the rebuild
    // so that receivers meet the new bands.
    xexpandDSPParameterBasedOnBand();
    xsendChangeMessage (this);
}

//==============================================================================
void XControlGraphComponent::storeCellForms (int curve, int kind, int band, int v)
{
    // Works out the other forms from the raw integer: with a scale factor of 10, raw 125 is stored
    // with the scaled value 12.5. Without a definition only the integer changes. The cell must be
    // valid, as nothing is checked here.
    const auto index = (size_t) cellIndex (curve, kind, band);
    cells->values[index] = v;

    if (auto* cellDefinition = cells->definitions[(size_t) curve][(size_t) kind])
    {
        cells->scaledValues[index] = (double) v / cellDefinition->XgetScaleFactor();
        cells->realValues[index] = cellDefinition->XrawToReal (v);
        cells->texts[index] = cellDefinition->XgetValueText (v) + cellDefinition->XgetUnit();
    }
}

// Changes the cell alone: nothing is sent and no listener is told. False means an invalid cell or
// an unchanged value, which lets callers leave out a needless notification.
bool XControlGraphComponent::XsetGraphPointValue (int curve, int kind, int band, int v)
{
    if (! isCell (curve, kind, band) || cells->values[(size_t) cellIndex (curve, kind, band)] == v)
        return false;

    storeCellForms (curve, kind, band, v);
    return true;
}

// Stores a real number without losing its precision to the raw integer. Unlike
// XsetGraphPointValue, it returns true for any valid cell, changed or not.
bool XControlGraphComponent::XsetGraphPointRealValue (int curve, int kind, int band, double real)
{
    if (! isCell (curve, kind, band))
        return false;

    storeCellForms (curve, kind, band, XconvertRealToParameterValue (real, curve, kind));

    const auto index = (size_t) cellIndex (curve, kind, band);
    // Overwrites the real value that was derived from the rounded integer. With a scale factor of
    // 10 and a range that allows it, 1.26 gives raw 13 and scaled 1.3, but the real value stays
    // 1.26.
    cells->realValues[index] = real;

    if (cells->definitions[(size_t) curve][(size_t) kind] == nullptr)
        cells->scaledValues[index] = real;

    return true;
}

bool XControlGraphComponent::XsetGraphPointBlock (int curve, int kind, int band, const juce::var& newValue)
{
    const auto* block = newValue.getBinaryData();

    // getBinaryData gives null for a value that is not binary, so numbers and texts are refused
    // here.
    if (block == nullptr || ! isCell (curve, kind, band))
        return false;

    const auto index = (size_t) cellIndex (curve, kind, band);

    if (XUtility::XsameBytes (cells->blocks[index], *block))
        return false;

    XUtility::XcopyBytes (cells->blocks[index], *block);

    // A block has no number or text form, so those are blanked where a definition could have
    // filled them. The raw integer is left alone.
    if (cells->definitions[(size_t) curve][(size_t) kind] != nullptr)
    {
        cells->scaledValues[index] = 0.0;
        cells->realValues[index] = 0.0;
        cells->texts[index] = {};
    }

    return true;
}

// The common way in for values from proxies and from the module, returning whether the cell
// changed. The index is used before any check, so callers must pass a valid cell; their loops stop
// at maxBands for this reason.
bool XControlGraphComponent::applyCellValue (int curve, int kind, int band, const juce::var& newValue)
{
    if (kind == blockKind)
        return XsetGraphPointBlock (curve, kind, band, newValue);

    const auto index = (size_t) cellIndex (curve, kind, band);
    return XsetGraphPointValue (curve, kind, band, ControlValueMapping::integerOf (newValue, cells->values[index]));
}

int XControlGraphComponent::XconvertRealToParameterValue (double real, int curve, int kind) const
{
    const XParameterDefinition* cellDefinition = nullptr;

    if (curve >= 0 && curve < numCurves && kind >= 0 && kind < numKinds)
        cellDefinition = cells->definitions[(size_t) curve][(size_t) kind];

    // Without a definition, which includes a curve or kind out of range, the number is only
    // rounded.
    if (cellDefinition == nullptr)
        return saturatingRound (real);

    const auto raw = saturatingRound (real * cellDefinition->XgetScaleFactor());
    const auto lowest = cellDefinition->XgetMinimum();
    // The upper limit is raised to at least the lower one because jlimit needs them in order; a
    // definition with minimum 10 and maximum 5 gives 10. With factor 10 and range 0 to 100, the
    // real value 12.34 becomes 123 and is then cut to 100.
    return juce::jlimit (lowest, juce::jmax (lowest, cellDefinition->XgetMaximum()), raw);
}

// Stores an edited value, then sends it to the proxy in data value mode 1 or to the module in mode
// 0. True means only that the cell is valid; it comes back even if nothing could be sent.
bool XControlGraphComponent::XupdateNetworkDSPValue (int curve, int kind, int band, int v)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! isCell (curve, kind, band))
        return false;

    // The cell is updated before sending, so when the same value is reported back, applyCellValue
    // sees no change and listeners are not told again. Sending itself does not depend on the value
    // having changed.
    if (v != cells->values[(size_t) cellIndex (curve, kind, band)] || isForceSend())
        storeCellForms (curve, kind, band, v);

    if (XgetDataValueMode() == 1)
    {
        const auto& list = cells->proxies[(size_t) curve][(size_t) kind];

        // After an expansion without a remapping the list is empty, and the value then stays in
        // the cell without being sent.
        if (band < list.size() && list[band] != nullptr)
            list[band]->XupdateNetwork (juce::var (v), isForceSend());
    }
    else if (XgetDataValueMode() == 0)
    {
        const auto& identifiers = cells->identifiers[(size_t) curve][(size_t) kind];

        if (getModule() != nullptr && band < identifiers.size())
            getModule()->XsetCurrentValue ((juce::uint32) identifiers[band]->XgetPackedAddress(), juce::var (v));
        else
            XUtility::XlogMessage (XUtility::XlogError,
                                   "XControlGraphComponent->XupdateNetworkDSPValue: Error DSP module object null under offline edit mode");
    }
    else
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlGraphComponent->XupdateNetworkDSPValue: Invalid Data Value Mode");
    }

    return true;
}

//==============================================================================
void XControlGraphComponent::XreleaseAllDSPProxy()
{
    JUCE_ASSERT_MESSAGE_THREAD

    XControlBaseComponent::XreleaseAllDSPProxy();

    // Identifiers and cell values remain, so a later remapping can fetch the proxies again.
    for (int curve = 0; curve < numCurves; ++curve)
        releaseCurveProxies (curve);
}

bool XControlGraphComponent::xremapAllDSPProxy()
{
    return acquireCellProxies (0, false);
}

// Writes the new device into the cell identifiers before fetching, because the lookup reads the
// device from each identifier. That is also why acquireCellProxies has no use for the key.
bool XControlGraphComponent::xremapAllDSPProxyToNewDevice (juce::uint64 deviceKey, XBaseDevice* device)
{
    juce::ignoreUnused (device);

    for (auto& curve : cells->identifiers)
        for (auto& kind : curve)
            for (auto* identifier : kind)
            {
                identifier->XsetDeviceID (deviceKey);
                identifier->XgetUniqueKey();
            }

    return acquireCellProxies (deviceKey, true);
}

bool XControlGraphComponent::acquireCellProxies (juce::uint64 deviceKey, bool toNewDevice)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::ignoreUnused (deviceKey, toNewDevice);

    // Starts from empty lists; otherwise each remapping would append a second set and proxies
    // would no longer line up with bands. The qualified name runs this class's version even if a
    // derived class overrides it.
    XControlGraphComponent::XreleaseAllDSPProxy();
    // One proxy that is offline or still without a value makes the whole control unavailable. With
    // no identifiers at all it stays true.
    bool nowAvailable = true;

    for (int curve = 0; curve < numCurves; ++curve)
    {
        for (int kind = 0; kind < numKinds; ++kind)
        {
            for (auto* identifier : cells->identifiers[(size_t) curve][(size_t) kind])
            {
                auto* manager = DSPProxyManagerRole::getInstance();
                auto* proxy = manager != nullptr ? manager->XobtainDSPProxy (identifier->XgetDeviceID(), *identifier) : nullptr;

                // The first failure ends the whole run: proxies gathered so far stay in their
                // lists, and neither values nor availability are refreshed.
                if (proxy == nullptr)
                {
                    XUtility::XlogMessage (XUtility::XlogError, "XControlGraphComponent::xremapAllDSPProxy: Cannot obtain DSP Proxy");
                    return false;
                }

                holdProxy (*proxy);
                cells->proxies[(size_t) curve][(size_t) kind].add (proxy);

                if (! isOnlineAndReady (*proxy))
                    nowAvailable = false;
            }
        }
    }

    // Values are read before the status goes out, so a listener that reacts to the control
    // becoming available finds the cells filled.
    XrefreshFromProxy();
    setAvailable (nowAvailable);
    notifyStatusChanged (nowAvailable);
    return true;
}

void XControlGraphComponent::XrefreshFromProxy()
{
    // A null source stands for rereading each held proxy rather than one that changed.
    changeListenerCallback (nullptr);
}

void XControlGraphComponent::XrequestProxyRead()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (XgetSourceKind() != ownDevice)
        return;

    // Asks only proxies that are online but still lack a value, so values already received are not
    // read again.
    for (auto& curve : cells->proxies)
        for (auto& kind : curve)
            for (auto* proxy : kind)
                if (proxy->isOnline() && ! proxy->isValueReady())
                    proxy->XreadProxyDSPValueFromNetwork();
}

void XControlGraphComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! XisOnlineMode())
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XControlGraphComponent::changeListenerCallback: Received DSP proxy update while NOT in online mode!");
        return;
    }

    if (source == nullptr)
    {
        for (int curve = 0; curve < numCurves; ++curve)
            for (int kind = 0; kind < numKinds; ++kind)
            {
                const auto& list = cells->proxies[(size_t) curve][(size_t) kind];

                for (int band = 0; band < list.size() && band < maxBands; ++band)
                    applyCellValue (curve, kind, band, list[band]->copyValue());
            }

        // Sent once for the whole reread, whether or not any cell changed.
        notifyGraphChanged (allCurves);
        return;
    }

    auto* proxy = dynamic_cast<DSPParameterProxy*> (source);

    if (proxy == nullptr)
        return;

    bool nowAvailable = isOnlineAndReady (*proxy);

    // The two directions differ: a single proxy that is not ready makes the control unavailable at
    // once, but becoming available requires all the others to be ready too. The scan is therefore
    // needed only while the control is unavailable.
    if (nowAvailable && ! isAvailable())
    {
        for (auto& curve : cells->proxies)
            for (auto& kind : curve)
                for (auto* other : kind)
                    nowAvailable = nowAvailable && isOnlineAndReady (*other);
    }

    if (nowAvailable != isAvailable())
    {
        setAvailable (nowAvailable);
        notifyStatusChanged (nowAvailable);
    }

    // The copy is taken under the proxy's lock; it is applied without it.
    const auto received = proxy->copyValue();
    auto* identifier = proxy->getParameterID();

    if (identifier == nullptr)
        return;

    const auto key = identifier->XgetPackedAddress();

    for (int curve = 0; curve < numCurves; ++curve)
    {
        // The key set rules out curves without this address before their identifier lists are
        // searched.
        if (! curveHasKey (curve, key))
            continue;

        for (int kind = 0; kind < numKinds; ++kind)
        {
            const auto& identifiers = cells->identifiers[(size_t) curve][(size_t) kind];

            for (int band = 0; band < identifiers.size() && band < maxBands; ++band)
            {
                if (identifiers[band]->XgetPackedAddress() != key)
                    continue;

                if (applyCellValue (curve, kind, band, received))
                    notifyGraphChanged (curve);

                // The search ends at the first matching cell in curve, kind and band order, even
                // if its value was already the same.
                return;
            }
        }
    }
}

// The offline counterpart of changeListenerCallback. With allValues set the key is ignored and
// each cell is read from the module; otherwise only the cell with that address is.
void XControlGraphComponent::XcurrentValueUpdatedHandler (juce::uint32 key, bool allValues)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* module = getModule();

    if (XisOnlineMode() || module == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XControlGraphComponent::XcurrentValueUpdatedHandler: Received data update while NOT in offline mode!");
        return;
    }

    for (int curve = 0; curve < numCurves; ++curve)
    {
        // The key sets hold signed addresses, so the unsigned key is cast back before the lookup.
        if (getGraphItem (curve) == nullptr || ! (allValues || curveHasKey (curve, (juce::int32) key)))
            continue;

        for (int kind = 0; kind < numKinds; ++kind)
        {
            const auto& identifiers = cells->identifiers[(size_t) curve][(size_t) kind];

            for (int band = 0; band < identifiers.size() && band < maxBands; ++band)
            {
                const auto cellKey = (juce::uint32) identifiers[band]->XgetPackedAddress();

                if (! allValues && cellKey != key)
                    continue;

                juce::var found;

                // When the module has no value for an address, the cell keeps what it had.
                if (! module->XgetCurrentValue (cellKey, found))
                    continue;

                const bool changed = applyCellValue (curve, kind, band, found);

                if (! allValues)
                {
                    if (changed)
                        notifyGraphChanged (curve);

                    return;
                }
            }
        }
    }

    // A full reread ends in one message for all curves, while a single key notifies its own curve
    // and only when the cell changed.
    if (allValues)
        notifyGraphChanged (allCurves);
}

void XControlGraphComponent::frequencyCountChanged (int newCount)
{
    XsetGraphBandCount (newCount);
    // Must follow the new band count, which has just zeroed the cells. This refill works offline
    // only, because the handler turns updates away in online mode.
    XcurrentValueUpdatedHandler (0, true);
}

//==============================================================================
bool XControlGraphComponent::XgetGraphItemFlags (std::array<bool, numCurves>& flags) const
{
    for (int curve = 0; curve < numCurves; ++curve)
        flags[(size_t) curve] = getGraphItem (curve) != nullptr;

    // The result speaks for the last curve alone; the other curves are reported only through the
    // array.
    return flags[numCurves - 1];
}

bool XControlGraphComponent::XupdateGraphEditingAttributes (double maximum, double minimum, int showMagnitude, int showPhase)
{
    auto* module = getModule();

    if (module == nullptr)
        return false;

    auto* attributes = dynamic_cast<XDSPComponentEditingAttributes*> (module->XgetEditingAttributes());

    if (attributes == nullptr)
        return false;

    // The module is marked as modified only if at least one of the four settings differs, so
    // passing the current settings back leaves it untouched.
    if (attributes->getGraphMaximum() != maximum || attributes->getGraphMinimum() != minimum
        || attributes->getShowMagnitude() != showMagnitude || attributes->getShowPhase() != showPhase)
    {
        // Mind the order: setGraphRange takes the minimum first, while this method's own
        // parameters begin with the maximum.
        attributes->setGraphRange (minimum, maximum);
        attributes->setShowMagnitude (showMagnitude);
        attributes->setShowPhase (showPhase);
        module->XsetModified (true);
    }

    return false;
}

// Without a module or editing attributes the four arguments are left as they were, so callers
// should give them usable values beforehand.
void XControlGraphComponent::XgetGraphEditingAttributes (double& maximum, double& minimum, int& showMagnitude, int& showPhase) const
{
    auto* module = getModule();

    if (module == nullptr)
        return;

    auto* attributes = dynamic_cast<XDSPComponentEditingAttributes*> (module->XgetEditingAttributes());

    if (attributes == nullptr)
        return;

    maximum = attributes->getGraphMaximum();
    minimum = attributes->getGraphMinimum();
    showMagnitude = attributes->getShowMagnitude();
    showPhase = attributes->getShowPhase();
}

//==============================================================================
void XControlGraphComponent::XaddGraphListener (XControlGraphComponentListener* listener)
{
    if (listener != nullptr)
        graphListeners.add (listener);
}

void XControlGraphComponent::XremoveGraphListener (XControlGraphComponentListener* listener)
{
    graphListeners.remove (listener);
}

// The curve argument is either a curve number or allCurves, which tells the listener to reread the
// whole graph.
void XControlGraphComponent::notifyGraphChanged (int curve)
{
    graphListeners.call ([this, curve] (XControlGraphComponentListener& listener) { listener.XgraphValuesChanged (this, curve); });
}

//==============================================================================
int XControlGraphComponent::getBandCount (int curve) const noexcept
{
    return curve >= 0 && curve < numCurves ? bandCounts[(size_t) curve] : 0;
}

int XControlGraphComponent::getCellValue (int curve, int kind, int band) const noexcept
{
    return isCell (curve, kind, band) ? cells->values[(size_t) cellIndex (curve, kind, band)] : 0;
}

// Points into the live cell, so the bytes behind it are replaced when a new block arrives. Copy
// them if they must last.
const juce::MemoryBlock* XControlGraphComponent::getCellBlock (int curve, int kind, int band) const noexcept
{
    return isCell (curve, kind, band) ? &cells->blocks[(size_t) cellIndex (curve, kind, band)] : nullptr;
}

double XControlGraphComponent::getCellScaledValue (int curve, int kind, int band) const noexcept
{
    return isCell (curve, kind, band) ? cells->scaledValues[(size_t) cellIndex (curve, kind, band)] : 0.0;
}

double XControlGraphComponent::getCellRealValue (int curve, int kind, int band) const noexcept
{
    return isCell (curve, kind, band) ? cells->realValues[(size_t) cellIndex (curve, kind, band)] : 0.0;
}

juce::String XControlGraphComponent::getCellText (int curve, int kind, int band) const
{
    return isCell (curve, kind, band) ? cells->texts[(size_t) cellIndex (curve, kind, band)] : juce::String();
}

// The list and its identifiers belong to this control. Expanding the curve deletes the
// identifiers, so pointers taken from the list must not be kept across a band count change.
const juce::OwnedArray<XDSPTavrinParameterID>* XControlGraphComponent::getIdentifiers (int curve, int kind) const noexcept
{
    return isCell (curve, kind, 0) ? &cells->identifiers[(size_t) curve][(size_t) kind] : nullptr;
}

const juce::Array<DSPParameterProxy*>* XControlGraphComponent::getCellProxies (int curve, int kind) const noexcept
{
    return isCell (curve, kind, 0) ? &cells->proxies[(size_t) curve][(size_t) kind] : nullptr;
}

// Null also for a valid curve and kind that has no identifiers yet or whose definition was not
// found.
const XParameterDefinition* XControlGraphComponent::getCellDefinition (int curve, int kind) const noexcept
{
    return isCell (curve, kind, 0) ? cells->definitions[(size_t) curve][(size_t) kind] : nullptr;
}

bool XControlGraphComponent::curveHasKey (int curve, juce::int32 key) const
{
    return curve >= 0 && curve < numCurves && cells->keySets[(size_t) curve].count (key) != 0;
}
