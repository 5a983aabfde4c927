/*
 * Checks the levels and phases that graph filters draw against tabulated figures and against
 * formulas worked out here a second way. The table-driven tests put an item and its cell values
 * into a fresh GraphBench and read back the magnitude at one frequency. Others go round the graph:
 * they take sections or taps from GraphFilterDesign or GraphFirDesign, hand them to GraphResponse,
 * and compare the result with analog prototypes or a sum taken tap by tap. The crossover formulas
 * assume a 96 kHz rate, the tap sums 48 kHz.
 */
#include "gui/views/GraphFilterDesign.h"
#include "gui/views/GraphFirDesign.h"

#include "ControlGraphTestObjects.h"
#include "XLogCapture.h"

#include <cmath>
#include <complex>

namespace
{
    // The order matters: these values serve as the kind of a graph item, and equaliser has to stay
    // at 7 to match the GRAPH_TYPE="7" item built in the last test.
    enum Kind { bell, highShelf, lowShelf, allPass1, allPass2, highPass, lowPass, equaliser, designedFir, storedFir };
    // Numbering starts at 1 because type 0 is a case of its own: the table below expects such a
    // crossover to be flat, 0 dB a decade above its frequency.
    enum Type { butterworth = 1, linkwitzRiley = 2, bessel = 3 };

    /** A value the test sets: cell kind and value in its units, band 0. */
    struct Value
    {
        int cell;
        double real;
    };

    struct Case
    {
        const char* name;
        int kind;
        juce::String item;
        std::vector<Value> values;
        double frequency;
        double decibels;
    };

    void addCase (GraphBench& bench, const Case& c)
    {
        bench.addItem (c.item);

        for (const auto& v : c.values)
            bench.set (c.kind, v.cell, 0, v.real);
    }

    // The magnitude of an analog low-pass 1 / P(s) with its cut-off at a
    // quarter of 96 kHz, taken through the bilinear transform to a cut-off fc.
    double bilinearLowPass (const std::vector<double>& polynomial, double f, double fc)
    {
        // Both frequencies are warped alike, so omega is 1 at f = fc whatever the cut-off. Keep f
        // below 48000, where the tangent reaches its pole, and fc above 0.
        const double omega = std::tan (juce::MathConstants<double>::pi * f / 96000.0)
                           / std::tan (juce::MathConstants<double>::pi * fc / 96000.0);
        // Coefficients run from the constant upwards, with power holding s to the k-th. For { 1, 1
        // } at f = fc, p is 1 + j with magnitude 1.414, and the result is -3.01 dB; the minus sign
        // turns |P| into 1 / |P|.
        std::complex<double> p (0.0), s (0.0, omega), power (1.0);

        for (const double c : polynomial)
        {
            p += c * power;
            power *= s;
        }

        return -20.0 * std::log10 (std::abs (p));
    }

    // Bessel polynomial of order n, scaled to a constant and a leading coefficient of 1.
    std::vector<double> besselPolynomial (int n)
    {
        // tgamma (m + 1) is m!, so coefficient k is (2n - k)! / (2^(n - k) k! (n - k)!). For n = 2
        // this gives { 3, 3, 1 }, constant first.
        std::vector<double> c ((size_t) n + 1);

        for (int k = 0; k <= n; ++k)
            c[(size_t) k] = std::tgamma (2 * n - k + 1) / (std::pow (2.0, n - k) * std::tgamma (k + 1) * std::tgamma (n - k + 1));

        // Replacing s by a·s and dividing by the constant makes both ends 1, since a^n equals
        // c[0]. For n = 2, a is 1.732 and { 3, 3, 1 } becomes { 1, 1.732, 1 }. The division needs
        // n to be at least 1.
        const double a = std::pow (c[0], 1.0 / n);
        std::vector<double> scaled;

        for (int k = 0; k <= n; ++k)
            scaled.push_back (c[(size_t) k] * std::pow (a, k) / c[0]);

        return scaled;
    }

    // |B(jΩ)|² = 1 + Ω^2n for a Butterworth polynomial: given as its magnitude directly.
    double butterworthLowPass (int n, double f, double fc)
    {
        const double omega = std::tan (juce::MathConstants<double>::pi * f / 96000.0)
                           / std::tan (juce::MathConstants<double>::pi * fc / 96000.0);
        return -10.0 * std::log10 (1.0 + std::pow (omega, 2 * n));
    }

    // Packs each value as four bytes, highest first. The block is returned by value, so it
    // outlives the local stream.
    juce::MemoryBlock bigEndianFloats (std::initializer_list<float> values)
    {
        juce::MemoryOutputStream out;

        for (const float v : values)
            out.writeFloatBigEndian (v);

        return out.getMemoryBlock();
    }
}

//==============================================================================
TEST (GraphFilterResponse, FiltersRespondAsTheDeviceDrawsThem)
{
    using GraphItems::bands;
    using GraphItems::crossover;
    using GraphItems::fir;

    // A slope cell holds the order minus one, so slope 3 is fourth order: at 10 kHz the warped
    // ratio is about 10.37, and 80·log10 of it is a loss of about 81.3 dB. The Linkwitz-Riley row
    // is two second-order halves at -3.01 dB each. A FIR high-pass asked for at 100 Hz is lifted
    // to 1200 Hz at this length, so its -6.02 dB point lies there and 100 Hz falls deep in the
    // stopband.
    const Case cases[] {
        { "bell at its centre", bell, bands (bell, 1), { { gainCell, 6 }, { frequencyCell, 1000 }, { bandwidthCell, 1 } }, 1000, 6.00 },
        { "bell an octave below", bell, bands (bell, 1), { { gainCell, 6 }, { frequencyCell, 1000 }, { bandwidthCell, 1 } }, 500, 1.88 },
        { "bell far below", bell, bands (bell, 1), { { gainCell, 6 }, { frequencyCell, 1000 }, { bandwidthCell, 1 } }, 100, 0.07 },
        { "bypassed bell", bell, bands (bell, 1), { { gainCell, 6 }, { frequencyCell, 1000 }, { bandwidthCell, 1 }, { bypassCell, 1 } }, 1000, 0.00 },
        { "cutting bell", bell, bands (bell, 1), { { gainCell, -6 }, { frequencyCell, 1000 }, { bandwidthCell, 1 } }, 1000, -6.00 },
        { "high shelf at its frequency", highShelf, bands (highShelf, 1), { { gainCell, 6 }, { frequencyCell, 1000 }, { bandwidthCell, 1 } }, 1000, 3.00 },
        { "high shelf above", highShelf, bands (highShelf, 1), { { gainCell, 6 }, { frequencyCell, 1000 }, { bandwidthCell, 1 } }, 10000, 6.03 },
        { "low shelf at its frequency", lowShelf, bands (lowShelf, 1), { { gainCell, 6 }, { frequencyCell, 1000 }, { bandwidthCell, 1 } }, 1000, 3.00 },
        { "second-order all-pass", allPass2, bands (allPass2, 1), { { frequencyCell, 1000 }, { bandwidthCell, 1 } }, 3000, 0.00 },
        { "Butterworth low-pass at its cut-off", lowPass, crossover (lowPass), { { frequencyCell, 1000 }, { slopeCell, 3 }, { typeCell, butterworth } }, 1000, -3.01 },
        { "Butterworth low-pass a decade above", lowPass, crossover (lowPass), { { frequencyCell, 1000 }, { slopeCell, 3 }, { typeCell, butterworth } }, 10000, -81.25 },
        { "Linkwitz-Riley low-pass at its cut-off", lowPass, crossover (lowPass), { { frequencyCell, 1000 }, { slopeCell, 3 }, { typeCell, linkwitzRiley } }, 1000, -6.02 },
        { "Butterworth high-pass, rounded constants", highPass, crossover (highPass), { { frequencyCell, 1000 }, { slopeCell, 1 }, { typeCell, butterworth } }, 1000, -2.95 },
        { "Bessel low-pass, first-order section by its numerator", lowPass, crossover (lowPass), { { frequencyCell, 1000 }, { slopeCell, 2 }, { typeCell, bessel } }, 100, -0.31 },
        { "crossover of type 0", lowPass, crossover (lowPass), { { frequencyCell, 1000 }, { slopeCell, 3 }, { typeCell, 0 } }, 10000, 0.00 },
        { "bypassed crossover", lowPass, crossover (lowPass), { { frequencyCell, 1000 }, { slopeCell, 3 }, { typeCell, butterworth }, { bypassCell, 1 } }, 10000, 0.00 },
        { "first-order all-pass", allPass1, bands (allPass1, 1), { { frequencyCell, 1000 }, { angleCell, 90 } }, 1000, 0.00 },
        { "FIR high-pass raised to 1200 Hz", designedFir, fir (designedFir, 1), { { highPassOnCell, 1 }, { highPassFrequencyCell, 100 } }, 1200, -6.02 },
        { "FIR high-pass far below", designedFir, fir (designedFir, 1), { { highPassOnCell, 1 }, { highPassFrequencyCell, 100 } }, 100, -51.09 },
        { "FIR low-pass raised to 607 Hz", designedFir, fir (designedFir, 1), { { lowPassOnCell, 1 }, { lowPassFrequencyCell, 300 } }, 607, -6.03 },
        { "FIR low-pass at 2000 Hz", designedFir, fir (designedFir, 1), { { lowPassOnCell, 1 }, { lowPassFrequencyCell, 2000 } }, 2000, -6.02 },
        { "FIR low-pass passband", designedFir, fir (designedFir, 1), { { lowPassOnCell, 1 }, { lowPassFrequencyCell, 2000 } }, 100, 0.00 },
        { "FIR with neither on", designedFir, fir (designedFir, 1), {}, 5000, 0.00 },
    };

    for (const auto& c : cases)
    {
        // A new bench for each row keeps cells set by an earlier row, such as a bypass, from
        // reaching the next one.
        GraphBench bench;
        addCase (bench, c);
        EXPECT_NEAR (bench.magnitudeAt (c.kind, c.frequency), c.decibels, 0.01) << c.name;
    }
}

// Covers the phase, which the table cannot show: an all-pass is flat at 0 dB whether or not its
// angle cell has any effect.
TEST (GraphFilterResponse, TheFirstOrderAllPassTurnsAQuarterAtItsFrequency)
{
    GraphBench bench;
    bench.addItem (GraphItems::bands (allPass1, 1));
    bench.set (allPass1, frequencyCell, 0, 1000);
    bench.set (allPass1, angleCell, 0, 90);

    const auto points = bench.responseAt (allPass1, { 100, 1000, 10000 });
    EXPECT_NEAR (points[1].phase * 180.0 / juce::MathConstants<double>::pi, 90.0, 0.01);

    for (const auto& p : points)
        EXPECT_NEAR (p.magnitude, 0.0, 0.01);
}

TEST (GraphFilterResponse, ButterworthAndEvenBesselLowPassesMatchTheirAnalogPrototypes)
{
    for (int slope = 0; slope <= 7; ++slope)
    {
        const auto butterworthSections = GraphFilterDesign::crossover (false, butterworth, slope, 1000.0);
        const auto besselSections = GraphFilterDesign::crossover (false, bessel, slope, 1000.0);

        for (const double f : { 200.0, 1000.0, 3000.0 })
        {
            // The order is slope + 1. The tolerance grows with the loss: order 8 at 3000 Hz is
            // about -76.5 dB, which allows some 0.09 dB.
            const double expected = butterworthLowPass (slope + 1, f, 1000.0);
            EXPECT_NEAR (GraphResponse::ofSections (butterworthSections, f, GraphFilterDesign::crossoverRadiansPerHz).magnitude,
                         expected, 0.01 + std::abs (expected) * 1e-3) << "Butterworth order " << slope + 1 << " at " << f;

            // Odd Bessel orders carry the device's first-order mapping.
            if ((slope + 1) % 2 == 0)
            {
                const double analog = bilinearLowPass (besselPolynomial (slope + 1), f, 1000.0);
                EXPECT_NEAR (GraphResponse::ofSections (besselSections, f, GraphFilterDesign::crossoverRadiansPerHz).magnitude,
                             analog, 0.01 + std::abs (analog) * 1e-3) << "Bessel order " << slope + 1 << " at " << f;
            }
        }
    }
}

TEST (GraphFilterResponse, LinkwitzRileyIsTwoButterworthsOfHalfTheOrder)
{
    for (int slope = 0; slope <= 7; ++slope)
    {
        const auto cascade = GraphFilterDesign::crossover (true, linkwitzRiley, slope, 2000.0);
        // The shift halves the order: slope 3 (order 4) pairs with slope 1 (order 2), and their
        // decibels double because levels add along a cascade. Slopes 0 and 1 both pair with slope
        // 0, so they have to give the same response.
        const auto half = GraphFilterDesign::crossover (true, butterworth, slope >> 1, 2000.0);

        for (const double f : { 500.0, 2000.0, 8000.0 })
            EXPECT_NEAR (GraphResponse::ofSections (cascade, f, GraphFilterDesign::crossoverRadiansPerHz).magnitude,
                         2.0 * GraphResponse::ofSections (half, f, GraphFilterDesign::crossoverRadiansPerHz).magnitude, 1e-9)
                << "slope " << slope << " at " << f;
    }
}

TEST (GraphFilterResponse, DesignedFirTapsAreSymmetricAndSumToTheirSpectrum)
{
    GraphFirDesign::DesignSettings settings;
    settings.highPassOn = settings.lowPassOn = true;
    settings.highPassFrequency = 500;
    settings.lowPassFrequency = 4000;

    for (int index = 0; index < GraphFirDesign::numLengths; ++index)
    {
        const auto taps = GraphFirDesign::design (index, settings);
        ASSERT_EQ ((int) taps.size(), GraphFirDesign::tapsOfLengthIndex (index));

        // The comparison is exact: mirrored taps must hold identical values, not merely close
        // ones.
        for (size_t k = 0; k < taps.size() / 2; ++k)
            ASSERT_EQ (taps[k], taps[taps.size() - 1 - k]) << "length index " << index << ", tap " << k;

        // Term by term, against the rotation the widget uses.
        for (const double f : { 100.0, 1000.0, 2500.5, 15000.0 })
        {
            // The frequency is cut to whole hertz, so 2500.5 is summed at 2500 and ofTaps has to
            // do the same. The long constant is 2π as a single-precision float holds it; the exact
            // 2π would shift the angle a little, more so for late taps.
            const double w = (int) f * 6.2831854820251465 / 48000.0;
            double re = 0.0, im = 0.0;

            for (size_t k = 0; k < taps.size(); ++k)
            {
                re += taps[k] * std::cos ((double) k * w);
                im += taps[k] * std::sin ((double) k * w);
            }

            // The sum above uses +sin while the response turns by e^(-jkw), so im is negated for
            // the phase. In the magnitude the sign drops out.
            const auto point = GraphResponse::ofTaps (taps, f);
            EXPECT_NEAR (point.magnitude, 10.0 * std::log10 (re * re + im * im), 1e-3) << index << " at " << f;
            EXPECT_NEAR (point.phase, std::atan2 (-im, re), 1e-5) << index << " at " << f;
        }
    }

    // The high-pass edge now lies above the 4000 Hz low-pass edge, so no band is left. A zero sum
    // has no finite logarithm; the exact -80 is the floor that ofTaps answers with.
    settings.highPassFrequency = 5000;
    const auto silent = GraphFirDesign::design (1, settings);
    EXPECT_EQ (GraphResponse::ofTaps (silent, 1000).magnitude, -80.0) << "a band-pass whose edges cross has no taps";
}

// limitedSettings lifts a high-pass to a minimum that depends on the length index: 2400 Hz at 0,
// 1200 Hz at 1 and 26 Hz at 10. Indices off either end give no taps.
TEST (GraphFilterResponse, TheShortestFirTakesTheFirstMinimumFrequency)
{
    GraphFirDesign::DesignSettings settings;
    settings.highPassOn = true;
    settings.highPassFrequency = 100;

    EXPECT_EQ (GraphFirDesign::tapsOfLengthIndex (0), 48);
    EXPECT_EQ (GraphFirDesign::limitedSettings (0, settings).highPassFrequency, 2400.0);
    EXPECT_EQ (GraphFirDesign::limitedSettings (1, settings).highPassFrequency, 1200.0);
    EXPECT_EQ (GraphFirDesign::limitedSettings (10, settings).highPassFrequency, 100.0) << "raised, never lowered";
    settings.highPassFrequency = 20;
    EXPECT_EQ (GraphFirDesign::limitedSettings (10, settings).highPassFrequency, 26.0);
    EXPECT_EQ (GraphFirDesign::tapsOfLengthIndex (12), 0);
    EXPECT_TRUE (GraphFirDesign::design (-1, settings).empty());
}

TEST (GraphFilterResponse, AStoredFirIsReadAsBigEndianFloatsAndNeverPastTheFilter)
{
    {
        // Two taps of 0.5 have the magnitude |cos (w / 2)| with w = 2πf / 48000. At 12000 Hz that
        // is cos 45° = 0.707 or -3.01 dB, at 20000 Hz cos 75° = 0.259 or -11.74 dB, and at 20 Hz
        // almost 1. Floats read in the wrong byte order would miss these figures.
        GraphBench bench;
        bench.addItem (GraphItems::fir (storedFir, 1));
        ASSERT_TRUE (bench.graph.XsetGraphPointBlock (storedFir, blockCell, 0, juce::var (bigEndianFloats ({ 0.5f, 0.5f }))));

        EXPECT_NEAR (bench.magnitudeAt (storedFir, 12000), -3.01, 0.01);
        EXPECT_NEAR (bench.magnitudeAt (storedFir, 20000), -11.74, 0.01);
        EXPECT_NEAR (bench.magnitudeAt (storedFir, 20), 0.0, 0.01);
    }

    // 127 + 1 taps at most: a longer block is cut short, its head drawn.
    std::vector<float> ones (200, 1.0f / 128.0f);
    juce::MemoryOutputStream out;

    for (const float v : ones)
        out.writeFloatBigEndian (v);

    out.writeByte (7);    // a trailing byte that makes no float
    const auto stored = GraphFirDesign::fromBlock (1, out.getMemoryBlock());
    ASSERT_EQ (stored.taps.size(), 128u);
    EXPECT_TRUE (stored.truncated);
    EXPECT_NEAR (GraphResponse::ofTaps (stored.taps, 0.0).magnitude, 0.0, 1e-4) << "128 taps of 1/128 sum to one";

    // A block shorter than the filter is accepted: the taps it lacks read as zero, and truncated
    // stays false.
    const auto short_ = GraphFirDesign::fromBlock (1, bigEndianFloats ({ 1.0f }));
    EXPECT_FALSE (short_.truncated);
    EXPECT_EQ (short_.taps[0], 1.0f);
    EXPECT_EQ (short_.taps[127], 0.0f);
}

// No frequency or bandwidth cell is set in this test, so the centres read back and the width of
// the bell have to follow from the band count.
TEST (GraphFilterResponse, AGraphicEqualiserStandsOnItsCentresAndWritesThemBack)
{
    struct Case
    {
        int bands;
        std::vector<double> centres;
        double bandwidth;
    };

    const Case cases[] {
        { 10, { 31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000 }, 1.0 },
        { 15, { 25, 40, 63, 100, 160, 250, 400, 630, 1000, 1600, 2500, 4000, 6300, 10000, 16000 }, 0.66 },
        { 31, { 20, 25, 31.5, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000,
                2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000 }, 0.33 },
    };

    for (const auto& c : cases)
    {
        GraphBench bench;
        // GRAPH_TYPE 7 is equaliser in the enum above; the band count is the one attribute that
        // varies between rows.
        bench.addItem ("GRAPH_TYPE=\"7\" GRAPH_MODULE_ID=\"12\" GRAPH_MODULE_DEF_NAME=\"PEQ____0\" GRAPH_GAIN_PARAM_ID=\"0\""
                       " GRAPH_BYPASS_PARAM_ID=\"5\" GRAPH_NUM_BAND=\"" + juce::String (c.bands) + "\"");
        ASSERT_EQ (bench.graph.getBandCount (equaliser), c.bands);

        const int boosted = c.bands / 2;
        bench.set (equaliser, gainCell, boosted, 6);
        const double centre = c.centres[(size_t) boosted];

        // One boosted band draws as a bell on its centre with the count's bandwidth.
        EXPECT_NEAR (bench.magnitudeAt (equaliser, centre), 6.0, 0.01) << c.bands;
        // Half the centre is an octave down the skirt of the bell, where the level depends on the
        // bandwidth; at the centre a wrong bandwidth would not show. The 1e-9 tolerance also means
        // that the bands left alone must add nothing.
        const auto expected = GraphResponse::ofSection (GraphFilterDesign::bell (6, centre, c.bandwidth), centre / 2,
                                                        GraphFilterDesign::bandRadiansPerHz);
        EXPECT_NEAR (bench.magnitudeAt (equaliser, centre / 2), expected.magnitude, 1e-9) << c.bands;

        for (int band = 0; band < c.bands; ++band)
            EXPECT_DOUBLE_EQ (bench.graph.getCellRealValue (equaliser, frequencyCell, band), c.centres[(size_t) band])
                << c.bands << " bands, band " << band;
    }
}
