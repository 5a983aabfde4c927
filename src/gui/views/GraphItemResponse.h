#pragma once

#include "gui/views/GraphResponse.h"

class XControlGraphComponent;

/**
    The response of one item of a graph control (one filter kind, slot 0 to
    9, with its bands), computed from the control's parameter values alone:
    parametric bells (0), high and low shelves (1, 2), first- and
    second-order all-pass filters (3, 4), high- and low-pass crossovers (5,
    6), a graphic equaliser (7), a designed FIR filter (8) and a stored one
    (9). A bypassed band, a crossover of type 0 or a kind without
    parameters adds nothing.

    Reading the bands clamps their values to what the curves can show
    (frequency 20 .. 20000 Hz, bandwidth 0.01 .. 4 octaves, angle -180 ..
    180 degrees, slope 0 .. 7). The graphic equaliser's bands stand on fixed
    centres, which are written back into the control as the bands'
    frequencies.

    Message thread: it writes into the control. Stateless; the caller owns
    the arrays.
*/
class GraphItemResponse
{
public:
    /** What became of an item. */
    enum class Outcome
    {
        drawn,
        noLength,        ///< a FIR length index outside 0 .. 11: nothing drawn
        blockCutShort    ///< a stored FIR block longer than the filter: its head drawn
    };

    /** One band's parameters, limited to the curve's ranges. */
    struct Band
    {
        double gain = 0.0, frequency = 20.0, bandwidth = 0.01, angle = 0.0;
        int slope = 0, type = 0, bypass = 0;
    };

    /** The band count an item's count stands for: clamped to the kind's
        limits (kinds 8 and 9 keep it, it is their length index). */
    static int bandCountOf (int item, int count);

    /** Band b of an item with bandCount bands (the graphic equaliser's
        centre and bandwidth follow from the count). */
    static Band readBand (const XControlGraphComponent& control, int item, int band, int bandCount);

    /** Puts the graphic equaliser's centres into the control as the bands'
        frequencies, so that its thumbs stand on them. */
    static void placeEqualiserCentres (XControlGraphComponent& control, int bandCount);

    /** The item's magnitude (dB) and phase (radians) at each frequency; both
        arrays, sized like the frequencies, are zeroed first. */
    static Outcome compute (XControlGraphComponent& control, int item, int count, const std::vector<double>& frequencies,
                            std::vector<double>& magnitude, std::vector<double>& phase);

    /** The thumb type a kind's bands carry, -1 for the FIR kinds. */
    static int thumbTypeOf (int item);

    /** Item kinds with meaning to the widget. */
    enum Kind
    {
        bellKind, highShelfKind, lowShelfKind, firstOrderAllPassKind, secondOrderAllPassKind,
        highPassKind, lowPassKind, equaliserKind, designedFirKind, storedFirKind, numKinds
    };
};
