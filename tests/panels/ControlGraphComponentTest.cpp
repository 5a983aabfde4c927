/*
 * Drives XControlGraphComponent through a fixture that supplies a one-module definition library, a
 * fake proxy manager and a listener recording reported curves. Most tests follow the same path:
 * bind a device parameter, add a curve description, expand it into one identifier per band and
 * kind, then enter online or offline mode. Online, cell values travel through proxies; offline,
 * they travel through a module's current value list. The expansion needs the bound parameter
 * first, and the cells get proxies only after the expansion. Curve, kind and band together address
 * a cell, and cellKey builds the matching key for proxies and modules.
 */
#include "model/XDSPTavrinParameterID.h"
#include "panels/XControlGraphComponent.h"
#include "schematic/XCompilableComponent.h"

#include "XFakeDSPProxy.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"
#include "XPanelsTestObjects.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <thread>

namespace
{
    // Module PEQ____0: one value per aux index (band) of P 0 "Gain" -10.0..10.0
    // dB, P 1 "Freq", P 2 "Width", P 5 "Bypass"; all MT 1.
    const juce::String moduleLibrary =
        "<DEFINITION ID=\"71\" NAME=\"PEQ____0\" DESC=\"Parametric\">"
        "<IO G_1_T_0_IN=\"1\" G_1_T_0_IN_0=\"In\" IN_1=\"TRUE\"/>"
        "<DSP_PARAMETER ID=\"0\" NAME=\"Gain\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"-100\" D_MAX=\"100\" PRECISION=\"1\""
        " UNIT=\"dB\" MODTYPE=\"1\" DUPLICATE_POLICY=\"AUX\"/>"
        "<DSP_PARAMETER ID=\"1\" NAME=\"Freq\" VT=\"0\" DEFAULT=\"1000\" D_MIN=\"20\" D_MAX=\"20000\" MODTYPE=\"1\""
        " DUPLICATE_POLICY=\"AUX\"/>"
        "<DSP_PARAMETER ID=\"2\" NAME=\"Width\" VT=\"0\" DEFAULT=\"10\" D_MIN=\"1\" D_MAX=\"100\" MODTYPE=\"1\""
        " DUPLICATE_POLICY=\"AUX\"/>"
        "<DSP_PARAMETER ID=\"5\" NAME=\"Bypass\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"1\" MODTYPE=\"1\""
        " DUPLICATE_POLICY=\"AUX\"/>"
        "</DEFINITION>";

    // Kinds index a curve's identifier lists and are not parameter numbers in general. They
    // coincide for parametricCurve, but on curve 8 the kinds 7 to 10 carry parameters 0, 1, 3 and
    // 4.
    constexpr int gainKind = 0, bypassKind = 5;

    // Packs modification type 1, channel 255, the aux index and the parameter number into one byte
    // each, highest first. Band 2 of parameter 0 gives 0x01FF0200. Both arguments must lie in
    // 0..255, or their bits spill into the neighbouring fields.
    juce::int32 cellKey (int parameter, int aux)
    {
        return (juce::int32) ((1u << 24) | (255u << 16) | ((juce::uint32) aux << 8) | (juce::uint32) parameter);
    }

    // Fills slot 0 with four bands of the module defined above. The four parameter numbers match
    // its DSP_PARAMETER IDs, so an expansion yields 4 bands x 4 kinds = 16 identifiers.
    const juce::String parametricCurve ("GRAPH_TYPE=\"0\" GRAPH_MODULE_ID=\"12\" GRAPH_MODULE_DEF_NAME=\"PEQ____0\""
                                        " GRAPH_GAIN_PARAM_ID=\"0\" GRAPH_FREQ_PARAM_ID=\"1\" GRAPH_BAND_PARAM_ID=\"2\""
                                        " GRAPH_BYPASS_PARAM_ID=\"5\" GRAPH_NUM_BAND=\"4\"");

    /** Records which curves the graph reported. */
    struct CurveLog : public XControlGraphComponentListener
    {
        // Appends on every call, keeping order and repeats, so a test can compare the exact
        // sequence of reports and not just which curves were touched.
        void XgraphValuesChanged (XControlGraphComponent*, int curve) override    { curves.push_back (curve); }
        std::vector<int> curves;
    };

    struct GraphFixture
    {
        // The listener is added after XobjectInitialize, so the log holds nothing that
        // initialisation might report.
        GraphFixture()
        {
            graph.XobjectInitialize();
            graph.XaddGraphListener (&curves);
        }

        // The body runs before any member is destroyed, so the graph and the log both still exist
        // when they are detached from each other.
        ~GraphFixture()
        {
            graph.XremoveGraphListener (&curves);
        }

        // Gives the graph the module name, type and device numbers that the expansion copies into
        // its identifiers. A failed ASSERT_TRUE leaves just this helper, and the calling test
        // carries on with an unbound graph.
        void bind()
        {
            auto id = std::make_unique<XDSPTavrinParameterID>();
            id->XsetModuleName ("PEQ____0");
            id->XsetModType (1);
            id->XsetDeviceID (11);
            id->XsetDevicePermID (7);
            std::unique_ptr<XDSPParameterID> held (id.release());
            ASSERT_TRUE (graph.XupdateDSPParameterCache (held));
        }

        // Wraps the attributes in a GRAPH_CONTROL element, loads an item from it and hands that to
        // the graph, which files it under its GRAPH_TYPE. It creates no identifiers by itself; the
        // tests call xexpandDSPParameterBasedOnBand or XsetGraphBandCount afterwards. As in bind,
        // a failed assertion does not stop the caller.
        void addCurve (const juce::String& attributes)
        {
            auto element = juce::parseXML ("<GRAPH_CONTROL " + attributes + "/>");
            ASSERT_NE (element, nullptr);
            auto item = std::make_unique<XControlGraphItem>();
            item->XloadGraphItem (*element);
            ASSERT_TRUE (graph.setGraphItem (item)) << attributes;
        }

        // Sums the list sizes over every kind, so identifiers created under an unexpected kind
        // also change the total. Every list pointer is dereferenced, so getIdentifiers has to
        // return a list even where nothing was expanded.
        int countIdentifiers (int curve) const
        {
            int count = 0;

            for (int kind = 0; kind < XControlGraphComponent::numKinds; ++kind)
                count += graph.getIdentifiers (curve, kind)->size();

            return count;
        }

        // Declaration order matters: the libraries, the proxy manager and the log are built before
        // the graph and destroyed after it, so the graph never outlives what it works with.
        XScopedDefinitionLibraries libraries { "TavrinDSPComponentConf_xml", moduleLibrary };
        XFakeDSPProxyManager manager;
        CurveLog curves;
        XControlGraphComponent graph;
    };
}

//==============================================================================
TEST (ControlGraphComponent, AParametricCurveIsLimitedToEightBandsOfFourKinds)
{
    GraphFixture f;
    f.bind();
    f.addCurve (parametricCurve);
    // Asks for more bands than the curve may have: 12 becomes 8, both in the graph and in the item
    // loaded with 4. The call also rebuilds the identifiers, so no separate expansion is needed,
    // and 8 bands x 4 kinds gives 32.
    f.graph.XsetGraphBandCount (12);

    EXPECT_EQ (f.graph.getBandCount (0), 8);
    EXPECT_EQ (f.graph.getGraphItem (0)->numBands, 8);
    EXPECT_EQ (f.countIdentifiers (0), 32);

    // Asserts the sizes first because the loop below indexes the list up to band 7.
    for (const int kind : { 0, 1, 2, 5 })
        ASSERT_EQ (f.graph.getIdentifiers (0, kind)->size(), 8) << kind;

    const auto& gains = *f.graph.getIdentifiers (0, gainKind);

    for (int band = 0; band < 8; ++band)
    {
        // Device numbers, name and type come from bind, the component number 12 from
        // GRAPH_MODULE_ID. The aux index is the band, and channel 255 is the value cellKey packs.
        auto& id = *gains[band];
        EXPECT_EQ (id.XgetAuxID(), band);
        EXPECT_EQ (id.XgetChannelID(), 255);
        EXPECT_EQ (id.XgetParamID(), 0);
        EXPECT_EQ (id.XgetModType(), 1);
        EXPECT_EQ (id.XgetDeviceID(), 11u);
        EXPECT_EQ (id.XgetDevicePermID(), 7);
        EXPECT_EQ (id.XgetComponentID(), 12);
        EXPECT_EQ (id.XgetModuleName(), "PEQ____0");
        EXPECT_TRUE (f.graph.curveHasKey (0, cellKey (0, band)));
    }

    EXPECT_NE (f.graph.getCellDefinition (0, gainKind), nullptr);
}

TEST (ControlGraphComponent, BandCountsFollowEachGraphTypesLimits)
{
    {
        GraphFixture f;
        f.bind();
        f.addCurve ("GRAPH_TYPE=\"7\" GRAPH_MODULE_ID=\"12\" GRAPH_MODULE_DEF_NAME=\"GEQ____0\""
                    " GRAPH_GAIN_PARAM_ID=\"0\" GRAPH_BYPASS_PARAM_ID=\"5\" GRAPH_NUM_BAND=\"31\"");
        // Type 7 has a lower limit: a request for 5 bands is raised to 10, replacing the 31 that
        // were loaded. The inner block ends this fixture before the next one is built.
        f.graph.XsetGraphBandCount (5);
        EXPECT_EQ (f.graph.getBandCount (7), 10);
        EXPECT_EQ (f.graph.getIdentifiers (7, gainKind)->size(), 10);
        EXPECT_EQ (f.graph.getIdentifiers (7, bypassKind)->size(), 10);
    }

    GraphFixture f;
    f.bind();
    f.addCurve ("GRAPH_TYPE=\"8\" GRAPH_MODULE_ID=\"12\" GRAPH_MODULE_DEF_NAME=\"XOV____0\" GRAPH_NUM_BAND=\"3\"");
    f.graph.xexpandDSPParameterBasedOnBand();

    // The curve 8 description names no parameter numbers, so they come from the graph itself: kind
    // 7 uses 0, kind 8 uses 1, kind 9 uses 3 and kind 10 uses 4. The three entries of a kind share
    // aux index 0, unlike the bands of a parametric curve, and 4 kinds x 3 entries gives 12.
    const int fixedNumbers[] = { 0, 1, 3, 4 };

    for (int kind = 7; kind <= 10; ++kind)
    {
        const auto& ids = *f.graph.getIdentifiers (8, kind);
        ASSERT_EQ (ids.size(), 3) << kind;

        for (auto* id : ids)
        {
            EXPECT_EQ (id->XgetAuxID(), 0) << kind;
            EXPECT_EQ (id->XgetParamID(), fixedNumbers[kind - 7]) << kind;
        }
    }

    EXPECT_EQ (f.countIdentifiers (8), 12);
}

TEST (ControlGraphComponent, ACurveWhoseTypeDoesNotMatchItsSlotIsSkipped)
{
    GraphFixture f;
    f.bind();
    f.addCurve (parametricCurve);
    f.addCurve ("GRAPH_TYPE=\"4\" GRAPH_MODULE_ID=\"12\" GRAPH_FREQ_PARAM_ID=\"1\" GRAPH_BAND_PARAM_ID=\"2\""
                " GRAPH_BYPASS_PARAM_ID=\"5\" GRAPH_NUM_BAND=\"1\"");
    // The item was filed in slot 4 by its type, so changing the type afterwards creates the
    // mismatch. The expansion must log it, leave slot 4 empty and still expand slot 0 into its 16
    // identifiers.
    f.graph.getGraphItem (4)->graphType = 3;

    XLogCapture log (1);
    f.graph.xexpandDSPParameterBasedOnBand();
    EXPECT_TRUE (log.hasMessage ("XControlGraphComponent->xexpandDSPParameterBasedOnBand: Invalid mismatch graphType:3"));
    EXPECT_EQ (f.countIdentifiers (4), 0);
    EXPECT_EQ (f.countIdentifiers (0), 16);
}

TEST (ControlGraphComponent, NothingBoundLeavesTheGraphUncontrolled)
{
    // Leaves out bind, so there is no device or module to copy into identifiers. The expansion
    // logs this and creates none, although a valid curve is present.
    GraphFixture f;
    f.addCurve (parametricCurve);

    XLogCapture log (1);
    f.graph.xexpandDSPParameterBasedOnBand();
    EXPECT_TRUE (log.hasMessage ("XControlGraphComponent::xexpandDSPParameterBasedOnBand: NO Control Parameter detected! ignore controlling of graph"));
    EXPECT_EQ (f.countIdentifiers (0), 0);
}

TEST (ControlGraphComponent, RealsBecomeParameterValuesRoundedClampedAndSaturated)
{
    GraphFixture f;
    f.bind();
    f.addCurve (parametricCurve);
    f.graph.xexpandDSPParameterBasedOnBand();
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    struct Case { const char* name; double real; int curve; int kind; int expected; };
    // Curve 3 was never added, so its cells have no definition and the real is just rounded: -2.5
    // goes to -3, away from zero. Gain has PRECISION 1, so its reals are multiplied by 10: -2.54
    // becomes -25.4 and then -25, while -20.0 becomes -200 and is clamped to -100. NaN has to give
    // 0 in both cases, and 1.0e300 must saturate instead of overflowing the int.
    const Case cases[] = {
        { "no definition, half away from zero", -2.5, 3, 0, -3 },
        { "no definition, positive half", 2.5, 3, 0, 3 },
        { "no definition, huge", 1.0e300, 3, 0, std::numeric_limits<int>::max() },
        { "no definition, NaN", nan, 3, 0, 0 },
        { "scaled by the precision", -2.54, 0, gainKind, -25 },
        { "clamped to D_MIN", -20.0, 0, gainKind, -100 },
        { "huge clamped to D_MAX", 1.0e300, 0, gainKind, 100 },
        { "NaN with a definition", nan, 0, gainKind, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (f.graph.XconvertRealToParameterValue (c.real, c.curve, c.kind), c.expected) << c.name;
}

//==============================================================================
TEST (ControlGraphComponent, AProxyChangeUpdatesItsCellAndARefreshReportsEveryCurve)
{
    GraphFixture f;
    f.bind();
    f.addCurve (parametricCurve);
    f.graph.xexpandDSPParameterBasedOnBand();
    f.graph.XenterOnlineMode (11, nullptr);

    ASSERT_EQ (f.graph.getCellProxies (0, gainKind)->size(), 4);
    EXPECT_FALSE (f.graph.isAvailable());

    auto* proxy = f.manager.find (11, cellKey (0, 2));
    ASSERT_NE (proxy, nullptr);
    // Drops anything reported while going online, so that the comparison below sees just the
    // effect of the proxy change.
    f.curves.curves.clear();

    // The change is made on another thread, and the graph picks it up when messages are
    // dispatched. Joining first ensures that the change is complete before the dispatch.
    std::thread worker ([proxy] { proxy->setState (true, true); proxy->receiveValue (-35); });
    worker.join();
    dispatchPendingMessages();

    // The raw -35 is divided by 10 for PRECISION 1, giving -3.5, and the text adds the unit. The
    // state change and the value together lead to a single report of curve 0.
    EXPECT_EQ (f.graph.getCellValue (0, gainKind, 2), -35);
    EXPECT_DOUBLE_EQ (f.graph.getCellRealValue (0, gainKind, 2), -3.5);
    EXPECT_EQ (f.graph.getCellText (0, gainKind, 2), "-3.5dB");
    EXPECT_EQ (f.curves.curves, (std::vector<int> { 0 }));
    EXPECT_FALSE (f.graph.isAvailable()) << "the other cells are not ready yet";

    // A refresh goes through the curves up to the last slot, 10, although slot 0 alone holds an
    // item.
    f.graph.XrefreshFromProxy();
    ASSERT_FALSE (f.curves.curves.empty());
    EXPECT_EQ (f.curves.curves.back(), 10);
}

TEST (ControlGraphComponent, TheGraphRoadWritesTheCellsProxyOrModuleValue)
{
    GraphFixture f;
    f.bind();
    f.addCurve (parametricCurve);
    f.graph.xexpandDSPParameterBasedOnBand();
    f.graph.XenterOnlineMode (11, nullptr);
    // The delay set here must not reach the write below, which carries -1 instead of 500.
    f.graph.setNetworkDelay (500);

    EXPECT_TRUE (f.graph.XupdateNetworkDSPValue (0, gainKind, 1, 20));
    auto* proxy = f.manager.find (11, cellKey (0, 1));
    ASSERT_NE (proxy, nullptr);
    ASSERT_EQ (proxy->writes.size(), 1u);
    EXPECT_EQ ((int) proxy->writes[0].value, 20);
    EXPECT_EQ (proxy->writes[0].networkDelay, -1);
    EXPECT_EQ (f.graph.getCellText (0, gainKind, 1), "2.0dB");

    // Offline without a module there is nowhere to store the value. The update logs an error but
    // still changes the cell and returns true. It returns false for curve 10, which has no item.
    f.graph.XenterOfflineMode (nullptr);
    XLogCapture log (1);
    EXPECT_TRUE (f.graph.XupdateNetworkDSPValue (0, gainKind, 1, 30));
    EXPECT_TRUE (log.hasMessage ("XControlGraphComponent->XupdateNetworkDSPValue: Error DSP module object null under offline edit mode"));
    EXPECT_EQ (f.graph.getCellValue (0, gainKind, 1), 30);
    EXPECT_FALSE (f.graph.XupdateNetworkDSPValue (10, gainKind, 1, 30));
}

TEST (ControlGraphComponent, BlockCellsChangeOnlyForANewBlock)
{
    GraphFixture f;
    const char bytes[] = { 1, 2, 3 };
    const juce::var block (juce::MemoryBlock (bytes, sizeof (bytes)));

    // A var that holds no binary data is refused. The first real block is a change, and the same
    // block again is not.
    EXPECT_FALSE (f.graph.XsetGraphPointBlock (9, 11, 0, juce::var (5)));
    EXPECT_TRUE (f.graph.XsetGraphPointBlock (9, 11, 0, block));
    EXPECT_FALSE (f.graph.XsetGraphPointBlock (9, 11, 0, block));
    EXPECT_EQ (f.graph.getCellBlock (9, 11, 0)->getSize(), 3u);

    // Plain cells follow the same rule, and band index 32 is refused. Neither kind of cell needs a
    // bound parameter or a loaded curve.
    EXPECT_TRUE (f.graph.XsetGraphPointValue (0, 0, 0, 4));
    EXPECT_FALSE (f.graph.XsetGraphPointValue (0, 0, 0, 4));
    EXPECT_FALSE (f.graph.XsetGraphPointValue (0, 0, 32, 4));

    std::array<bool, XControlGraphComponent::numCurves> flags {};
    EXPECT_FALSE (f.graph.XgetGraphItemFlags (flags));
}

TEST (ControlGraphComponent, OfflineTheCellsFollowTheModulesCurrentValues)
{
    GraphFixture f;
    // The module keeps band 0 of each parameter.
    auto module = createObjectAs<XCompilableComponent> (71);
    ASSERT_NE (module, nullptr);
    // Fills the module's value list before the graph reads it, so that the defaults 1000 for Freq
    // and 10 for Width can be found below.
    module->xreGenerateCurrentValueList (true, false, 0);

    f.bind();
    f.addCurve (parametricCurve);
    f.graph.xexpandDSPParameterBasedOnBand();
    f.graph.XenterOfflineMode (module.get());

    EXPECT_EQ (f.graph.getCellValue (0, 1, 0), 1000);
    EXPECT_EQ (f.graph.getCellValue (0, 2, 0), 10);
    ASSERT_FALSE (f.curves.curves.empty());
    EXPECT_EQ (f.curves.curves.back(), 10);

    // Offline, the graph's write lands in the module under the key of parameter 1, band 0, which
    // is 0x01FF0001.
    EXPECT_TRUE (f.graph.XupdateNetworkDSPValue (0, 1, 0, 50));
    juce::var stored;
    ASSERT_TRUE (module->XgetCurrentValue ((juce::uint32) cellKey (1, 0), stored));
    EXPECT_EQ ((int) stored, 50);

    f.curves.curves.clear();
    // The opposite direction: a change made on the module itself reaches the cell and reports
    // curve 0 once, with no message dispatch in between.
    ASSERT_TRUE (module->XsetCurrentValue ((juce::uint32) cellKey (0, 0), -20));
    EXPECT_EQ (f.graph.getCellValue (0, gainKind, 0), -20);
    EXPECT_EQ (f.curves.curves, (std::vector<int> { 0 }));

    // Rebuilds the curve with 6 bands x 4 kinds = 24 identifiers. The cell must show 50 again, the
    // value stored in the module, and not the default 1000.
    f.graph.frequencyCountChanged (6);
    EXPECT_EQ (f.graph.getBandCount (0), 6);
    EXPECT_EQ (f.countIdentifiers (0), 24);
    EXPECT_EQ (f.graph.getCellValue (0, 1, 0), 50);
    EXPECT_EQ (f.curves.curves.back(), 10);

    {
        // The two value sources exclude each other. A module update arriving online is logged, as
        // is a proxy change arriving offline further down. The block ends this capture before the
        // next one starts.
        XLogCapture log (1);
        f.graph.XenterOnlineMode (11, nullptr);
        f.graph.XcurrentValueUpdatedHandler ((juce::uint32) cellKey (0, 1), false);
        EXPECT_TRUE (log.hasMessage ("XControlGraphComponent::XcurrentValueUpdatedHandler: Received data update while NOT in offline mode!"));
    }

    f.graph.XenterOfflineMode (module.get());
    XLogCapture log (1);
    f.graph.changeListenerCallback (f.manager.find (11, cellKey (0, 1)));
    EXPECT_TRUE (log.hasMessage ("XControlGraphComponent::changeListenerCallback: Received DSP proxy update while NOT in online mode!"));
}

TEST (ControlGraphComponent, ADerivedRealValueIsKeptAsItIsBesideItsRawValue)
{
    GraphFixture f;
    f.bind();
    f.addCurve (parametricCurve);
    f.graph.xexpandDSPParameterBasedOnBand();

    // With a definition: the raw value scaled and clamped, the real kept.
    EXPECT_TRUE (f.graph.XsetGraphPointRealValue (0, gainKind, 1, 2.54));
    EXPECT_EQ (f.graph.getCellValue (0, gainKind, 1), 25);
    EXPECT_DOUBLE_EQ (f.graph.getCellRealValue (0, gainKind, 1), 2.54);

    // Without one (a graphic equaliser's centre): rounded raw, real and scaled as given.
    EXPECT_TRUE (f.graph.XsetGraphPointRealValue (7, 1, 2, 31.5));
    EXPECT_EQ (f.graph.getCellValue (7, 1, 2), 32);
    EXPECT_DOUBLE_EQ (f.graph.getCellRealValue (7, 1, 2), 31.5);
    EXPECT_DOUBLE_EQ (f.graph.getCellScaledValue (7, 1, 2), 31.5);

    // Band index 32 is out of range here too, just as for the raw values.
    EXPECT_FALSE (f.graph.XsetGraphPointRealValue (7, 1, 32, 20.0));
}
