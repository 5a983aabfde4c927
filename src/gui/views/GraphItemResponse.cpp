/*
 * Turns the cell values of one item of a graph control into a magnitude and a phase curve. compute
 * zeroes the caller's arrays, then takes one of three routes by kind: FIR taps, the sections of a
 * crossover, or one section for each band that is not bypassed. The evaluate overloads fill the
 * arrays point by point. readBand limits frequency, bandwidth, angle and slope before they reach
 * the filter design.
 */
#include "gui/views/GraphItemResponse.h"

#include "gui/views/GraphFirDesign.h"
#include "panels/XControlGraphComponent.h"
#include "panels/XControlGraphItem.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Parameter kinds of the control's cells.
    enum Cell { gainCell, frequencyCell, bandwidthCell, slopeCell, angleCell, bypassCell, typeCell,
                highPassOnCell, lowPassOnCell, highPassFrequencyCell, lowPassFrequencyCell, blockCell };

    constexpr int numKinds = GraphItemResponse::numKinds;

    // The first seven cells are the item's parameters, in the same order.
    static_assert ((int) gainCell == XControlGraphItem::gain && (int) typeCell == XControlGraphItem::filterType);
    static_assert (numKinds == XControlGraphItem::numGraphTypes);

    // The cast holds only for the first seven cells, whose order the item's parameters share.
    bool hasCell (int item, Cell cell)
    {
        return XControlGraphItem::hasParameter (item, (XControlGraphItem::Parameter) cell);
    }

    // These tables are indexed by kind, so a new kind needs an entry at its own place in each; a
    // missing last entry would silently read as 0.
    constexpr int minimumBands[numKinds] = { 1, 1, 1, 1, 1, 1, 1, 10, 1, 1 };
    constexpr int maximumBands[numKinds] = { 8, 1, 1, 1, 1, 1, 1, 31, 10, 10 };
    constexpr int thumbTypes[numKinds] = { 3, 3, 3, 4, 5, 1, 1, 0, -1, -1 };

    constexpr double equaliserCentres[31] = { 20, 25, 31.5, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630,
                                              800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000,
                                              12500, 16000, 20000 };

    struct EqualiserBand
    {
        double centre, bandwidth;
    };

    // Picks a band's centre from the 31 third-octave centres by stride and offset. With 10 bands,
    // band 0 takes index 2 (31.5 Hz) and band 9 index 29 (16000 Hz); with 15 bands, band 0 takes
    // index 1 (25 Hz). The band must be below the count, or the index leaves the table.
    EqualiserBand equaliserBand (int band, int bandCount)
    {
        switch (bandCount)
        {
            case 10:  return { equaliserCentres[3 * band + 2], 1.0 };
            case 15:  return { equaliserCentres[2 * band + 1], 0.66 };
            case 31:  return { equaliserCentres[band], 0.33 };
            default:  return { equaliserCentres[0], 0.33 };
        }
    }

    double limitedFrequency (double f)
    {
        // NaN is caught first because clamp would pass it through; infinities clamp to the nearer
        // limit.
        return std::isnan (f) ? 20.0 : std::clamp (f, 20.0, 20000.0);
    }

    bool isBypassed (const XControlGraphComponent& control, int item, int band)
    {
        return hasCell (item, bypassCell) && control.getCellValue (item, bypassCell, band) == 1;
    }

    // The equaliser shares the bell case, since readBand has already given it a centre and a
    // bandwidth. The crossover kinds do not come here: they may need several sections for one
    // band.
    GraphFilterSection sectionOf (int item, const GraphItemResponse::Band& b)
    {
        switch (item)
        {
            case GraphItemResponse::highShelfKind:           return GraphFilterDesign::highShelf (b.gain, b.frequency, b.bandwidth);
            case GraphItemResponse::lowShelfKind:            return GraphFilterDesign::lowShelf (b.gain, b.frequency, b.bandwidth);
            case GraphItemResponse::firstOrderAllPassKind:   return GraphFilterDesign::firstOrderAllPass (b.frequency);
            case GraphItemResponse::secondOrderAllPassKind:  return GraphFilterDesign::secondOrderAllPass (b.frequency, b.bandwidth);
            default:                                         return GraphFilterDesign::bell (b.gain, b.frequency, b.bandwidth);
        }
    }

    // Writes by index, so both arrays must already have the size of frequencies. An empty section
    // list gives 0 dB and zero phase at each point.
    void evaluate (const std::vector<GraphFilterSection>& sections, double radiansPerHz, const std::vector<double>& frequencies,
                   std::vector<double>& magnitude, std::vector<double>& phase)
    {
        for (size_t i = 0; i < frequencies.size(); ++i)
        {
            const auto point = GraphResponse::ofSections (sections, frequencies[i], radiansPerHz);
            magnitude[i] = point.magnitude;
            phase[i] = point.phase;
        }
    }

    void evaluate (const std::vector<float>& taps, const std::vector<double>& frequencies,
                   std::vector<double>& magnitude, std::vector<double>& phase)
    {
        for (size_t i = 0; i < frequencies.size(); ++i)
        {
            const auto point = GraphResponse::ofTaps (taps, frequencies[i]);
            magnitude[i] = point.magnitude;
            phase[i] = point.phase;
        }
    }
}

//==============================================================================
int GraphItemResponse::bandCountOf (int item, int count)
{
    if (item < 0 || item >= numKinds)
        return 0;

    // The count is a length index here, so clamping it would turn an invalid length into a valid
    // one.
    if (item == designedFirKind || item == storedFirKind)
        return count;

    // A bell count of 12 becomes 8, and an equaliser count of 3 becomes 10.
    return std::clamp (count, minimumBands[item], maximumBands[item]);
}

int GraphItemResponse::thumbTypeOf (int item)
{
    return item >= 0 && item < numKinds ? thumbTypes[item] : -1;
}

GraphItemResponse::Band GraphItemResponse::readBand (const XControlGraphComponent& control, int item, int band, int bandCount)
{
    Band b;

    if (item < 0 || item >= numKinds)
        return b;

    if (hasCell (item, gainCell))
        b.gain = control.getCellRealValue (item, gainCell, band);

    if (hasCell (item, frequencyCell))
        b.frequency = limitedFrequency (control.getCellRealValue (item, frequencyCell, band));

    if (hasCell (item, bandwidthCell))
        b.bandwidth = std::clamp (control.getCellRealValue (item, bandwidthCell, band), 0.01, 4.0);

    if (hasCell (item, angleCell))
    {
        b.angle = std::clamp (control.getCellRealValue (item, angleCell, band), -180.0, 180.0);
        // Divides by the tangent of half the angle: 90 degrees keeps 1000 Hz, 120 degrees gives
        // about 577 Hz. Angle 0 divides by zero and gives infinity, and negative angles give
        // negative values, so the result is limited again to 20 .. 20000 Hz.
        b.frequency = limitedFrequency (b.frequency / std::tan (b.angle * 3.1416 / 360.0));
    }

    b.slope = std::clamp (control.getCellValue (item, slopeCell, band), 0, 7);
    b.type = control.getCellValue (item, typeCell, band);
    b.bypass = control.getCellValue (item, bypassCell, band);

    // Comes last so that the fixed centre and bandwidth replace whatever the cells gave.
    if (item == equaliserKind)
    {
        const auto centre = equaliserBand (band, bandCount);
        b.frequency = centre.centre;
        b.bandwidth = centre.bandwidth;
    }

    return b;
}

void GraphItemResponse::placeEqualiserCentres (XControlGraphComponent& control, int bandCount)
{
    const int count = bandCountOf (equaliserKind, bandCount);

    for (int band = 0; band < count; ++band)
        control.XsetGraphPointRealValue (equaliserKind, frequencyCell, band, equaliserBand (band, count).centre);
}

GraphItemResponse::Outcome GraphItemResponse::compute (XControlGraphComponent& control, int item, int count,
                                                       const std::vector<double>& frequencies,
                                                       std::vector<double>& magnitude, std::vector<double>& phase)
{
    // Done before any return, so that each outcome leaves arrays of the right size without values
    // from an earlier call.
    magnitude.assign (frequencies.size(), 0.0);
    phase.assign (frequencies.size(), 0.0);

    if (item < 0 || item >= numKinds)
        return Outcome::drawn;

    if (item == designedFirKind || item == storedFirKind)
    {
        if (GraphFirDesign::tapsOfLengthIndex (count) == 0)
            return Outcome::noLength;

        if (item == designedFirKind)
        {
            GraphFirDesign::DesignSettings settings;
            settings.highPassOn = control.getCellValue (item, highPassOnCell, 0) != 0;
            settings.lowPassOn = control.getCellValue (item, lowPassOnCell, 0) != 0;
            settings.highPassFrequency = control.getCellRealValue (item, highPassFrequencyCell, 0);
            settings.lowPassFrequency = control.getCellRealValue (item, lowPassFrequencyCell, 0);
            evaluate (GraphFirDesign::design (count, settings), frequencies, magnitude, phase);
            return Outcome::drawn;
        }

        // Without a block the taps are all zero, which draws a flat line at -80 dB.
        const auto* block = control.getCellBlock (item, blockCell, 0);
        const auto stored = GraphFirDesign::fromBlock (count, block != nullptr ? *block : juce::MemoryBlock());
        evaluate (stored.taps, frequencies, magnitude, phase);
        return stored.truncated ? Outcome::blockCutShort : Outcome::drawn;
    }

    const int bands = bandCountOf (item, count);

    if (item == equaliserKind)
        placeEqualiserCentres (control, bands);

    std::vector<GraphFilterSection> sections;

    if (item == highPassKind || item == lowPassKind)
    {
        const auto b = readBand (control, item, 0, bands);

        // A bypassed crossover leaves the list empty, and the curve is then flat at 0 dB.
        if (b.bypass != 1)
            sections = GraphFilterDesign::crossover (item == highPassKind, b.type, b.slope, b.frequency);

        // Crossover sections go with their own radians-per-hertz constant, so they are evaluated
        // apart from the band filters below.
        evaluate (sections, GraphFilterDesign::crossoverRadiansPerHz, frequencies, magnitude, phase);
        return Outcome::drawn;
    }

    // Skipping a bypassed band equals adding 0 dB, because the sections' decibels are summed.
    for (int band = 0; band < bands; ++band)
        if (! isBypassed (control, item, band))
            sections.push_back (sectionOf (item, readBand (control, item, band, bands)));

    evaluate (sections, GraphFilterDesign::bandRadiansPerHz, frequencies, magnitude, phase);
    return Outcome::drawn;
}
