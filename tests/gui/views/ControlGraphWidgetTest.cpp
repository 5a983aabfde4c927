/*
 * Checks the graph widget from outside: values go into the control or its module, the widget is
 * built, and its curve, thumbs, lists, pixels, log and written values are read back. A test adds
 * items and values to a bench first and calls makeWidget afterwards, because that call reads the
 * model. The plain bench serves drawing, mouse and online tests; the offline bench adds a real
 * module whose editing attributes hold the scale and the shown curves. Expected positions rest on
 * one geometry: the plot starts at (30, 20) in the widget and is 150 pixels narrower and 50 lower
 * than it.
 */
#include "schematic/XDSPComponentEditingAttributes.h"
#include "schematic/XDSPModuleComponent.h"

#include "ControlGraphTestObjects.h"
#include "../widgets/WidgetTestHelpers.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"

namespace
{
    // Each number serves both as the GRAPH_TYPE of an item and as the item index passed to the
    // control and the widget, so the values must stay as they are.
    enum Kind { bell = 0, highShelf = 1, lowShelf = 2, allPass1 = 3, allPass2 = 4, lowPass = 6, designedFir = 8, storedFir = 9 };

    /** A bench whose control edits module 12 offline, so that the view is
        kept in the module's editing attributes. */
    struct OfflineGraphBench : GraphBench
    {
        // The base bench is complete before the module is created, so the definition library that
        // describes id 71 is already loaded.
        OfflineGraphBench()
        {
            EXPECT_NE (module, nullptr);
            // Must equal the GRAPH_MODULE_ID of 12 that the item attributes name.
            module->XsetComponentID (12);
            module->xreGenerateCurrentValueList (true, false, 0);
        }

        // The cast is to a reference, so attributes of another type raise std::bad_cast rather
        // than give a null.
        XDSPComponentEditingAttributes& attributes()
        {
            return dynamic_cast<XDSPComponentEditingAttributes&> (*module->XgetEditingAttributes());
        }

        // Lends the module to the control while the bench keeps ownership. The tests call it
        // before makeWidget, so the widget's first reading of the model already finds the module.
        void editOffline()       { graph.XenterOfflineMode (module.get()); }

        std::unique_ptr<XDSPModuleComponent> module = createObjectAs<XDSPModuleComponent> (71);
    };

    // Values are in real units, which set converts to the parameter's integers: 6.0 dB is 60 in
    // tenths and 1.0 octave is 100 in hundredths. The item is loaded before its values, since the
    // conversion depends on the item and cell.
    void addBell (GraphBench& bench, double gain = 6.0, double frequency = 1000.0, double width = 1.0)
    {
        bench.addItem (GraphItems::bands (bell, 1));
        bench.set (bell, gainCell, 0, gain);
        bench.set (bell, frequencyCell, 0, frequency);
        bench.set (bell, bandwidthCell, 0, width);
    }

    // Asks for each item and band slot in turn; a null thumb means that the slot has none. Thumbs
    // of unexpected items are therefore counted too.
    int countThumbs (const XGUIControlGraphComponent& widget)
    {
        int count = 0;

        for (int item = 0; item < XGUIControlGraphComponent::numItems; ++item)
            for (int band = 0; band < XGUIControlGraphComponent::maxBands; ++band)
                count += widget.getThumb (item, band) != nullptr ? 1 : 0;

        return count;
    }

    // Compares only the beginning, so a message may end in details that the test does not spell
    // out.
    int countMessagesStartingWith (const XLogCapture& log, const juce::String& start)
    {
        int count = 0;

        for (const auto& message : log.getMessages())
            count += message.startsWith (start) ? 1 : 0;

        return count;
    }
}

//==============================================================================
TEST (ControlGraphWidget, APointPerPixelOverThreeDecades)
{
    GraphBench bench;
    addBell (bench);
    auto& widget = bench.makeWidget (750, 150);
    const auto& plot = widget.getPlot();

    ASSERT_EQ (plot.points, 600);
    EXPECT_EQ (plot.height, 100);
    ASSERT_EQ (widget.getTotalMagnitude().size(), 600u);
    // The 600 points cover 20 Hz to 20 kHz, 200 to a decade: 20 * 10^(340 / 200) is about 1002.4
    // Hz, the point nearest to the bell's 1000 Hz.
    EXPECT_NEAR (plot.frequencyOfPoint (340), 1002.4, 0.05);
    EXPECT_NEAR (widget.getTotalMagnitude()[340], 6.00, 0.01);
    // The first and last points, 20 Hz and about 19.8 kHz, lie several octaves from the one-octave
    // bell, so it adds nothing there.
    EXPECT_NEAR (widget.getTotalMagnitude()[0], 0.0, 0.01);
    EXPECT_NEAR (widget.getTotalMagnitude()[599], 0.0, 0.01);

    EXPECT_EQ (widget.getMagnitudeToggle().getBounds(), juce::Rectangle<int> (670, 30, 70, 20));
    EXPECT_EQ (widget.getMaximumList().getBounds(), juce::Rectangle<int> (670, 70, 70, 20));
    EXPECT_EQ (widget.getMinimumList().getBounds(), juce::Rectangle<int> (670, 110, 70, 20));
    EXPECT_EQ (widget.getPhaseToggle().getBounds(), juce::Rectangle<int> (670, 145, 70, 20));
    EXPECT_EQ (widget.getMagnitudeToggle().getButtonText(), "Magnitude");
    EXPECT_EQ (widget.getPhaseToggle().getButtonText(), "Phase");

    // The band's thumb stands on its frequency and gain.
    auto* thumb = widget.getThumb (bell, 0);
    ASSERT_NE (thumb, nullptr);
    EXPECT_EQ (thumb->getThumbType(), 3);
    EXPECT_EQ (countThumbs (widget), 1);
    EXPECT_NEAR (thumb->getBounds().getCentreX(), plot.xOfFrequency (1000), 1.0);
    EXPECT_NEAR (thumb->getBounds().getCentreY(), plot.yOfGain (6.0), 1.0);

    // The curve is filled between the 0 dB line (y 70) and the peak (y 62.5).
    const auto image = widget.createComponentSnapshot (widget.getLocalBounds());
    // Snapshot x is the point index plus the plot's left edge of 30. Row 67 lies between the peak
    // and the 0 dB line, so it is filled at 1000 Hz but not at point 150, about 112 Hz, where the
    // curve is flat.
    const auto underPeak = image.getPixelAt (30 + 340, 67);
    const auto underFlat = image.getPixelAt (30 + 150, 67);
    EXPECT_FALSE (closeColours (underPeak, underFlat, 10)) << "filled only where the curve rises";
    EXPECT_GT (underPeak.getRed(), underPeak.getGreen() + 10) << "pink over the background";
}

TEST (ControlGraphWidget, TotalsAboveTheScaleAreDrawnAtTheTop)
{
    GraphBench bench;
    bench.addItem (GraphItems::bands (lowShelf, 1));
    addBell (bench, 30.0, 100.0, 2.0);
    bench.set (lowShelf, gainCell, 0, 30.0);
    bench.set (lowShelf, frequencyCell, 0, 300.0);
    bench.set (lowShelf, bandwidthCell, 0, 1.0);
    auto& widget = bench.makeWidget();

    const auto& plot = widget.getPlot();
    const int at100Hz = 140;    // f(140) = 100 Hz
    // The exact comparison works because the sum is cut to the scale's end, not merely close to
    // it; the bell's centre lies well inside the shelf's boosted range below 300 Hz.
    EXPECT_DOUBLE_EQ (widget.getTotalMagnitude()[at100Hz], 40.0) << "30 + 30 dB, limited to the maximum";
    EXPECT_DOUBLE_EQ (plot.yOfGain (widget.getTotalMagnitude()[at100Hz]), 20.0);

    const auto image = widget.createComponentSnapshot (widget.getLocalBounds());
    // Row 23 is three pixels below the plot's top, about 37.6 dB, so only a curve near the maximum
    // fills it. Point 530 is about 8.9 kHz, far above both filters.
    const auto top = image.getPixelAt (30 + at100Hz, 23);
    const auto clear = image.getPixelAt (30 + 530, 23);
    EXPECT_FALSE (closeColours (top, clear, 10)) << "the fill reaches the top of the plot";
}

TEST (ControlGraphWidget, APressOnABandsThumbTellsTheListenersUnlessCtrlHeldSelects)
{
    // The display ends a selection of other components when told; the thumb takes the press first.
    for (const bool ctrl : { false, true })
    {
        GraphBench bench;
        addBell (bench);
        auto& widget = bench.makeWidget();
        juce::StringArray journal;
        XRecordingGUIComponentListener editor ("editor", journal);
        widget.XaddGUIComponentListener (&editor);

        auto* thumb = widget.getThumb (bell, 0);
        ASSERT_NE (thumb, nullptr);
        const auto buttons = ctrl ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)
                                  : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        // The click goes in at window level at the thumb's centre, in widget coordinates, so the
        // normal mouse routing decides who gets it. This needs the display on the desktop, as
        // makeWidget leaves it.
        clickThroughWindow (widget, widget.getLocalPoint (thumb, thumb->getLocalBounds().getCentre()), buttons);

        EXPECT_EQ (journal.contains ("editor operate press"), ! ctrl) << (ctrl ? "with Ctrl" : "plain") << ": "
                                                                      << journal.joinIntoString (", ");
        // The listener is a local that dies before the bench and its widget, so it has to be taken
        // off first.
        widget.XremoveGUIComponentListener (&editor);
    }

    XMouseMoveEventFilter::XdeleteInstance();
}

TEST (ControlGraphWidget, DraggedThumbsSendGainFrequencyAndBandwidthThroughTheControl)
{
    GraphBench bench;
    addBell (bench);
    auto& widget = bench.makeWidget();
    // Device 11 is the one the bench bound the control to, and the proxies are looked up under the
    // same number below.
    bench.graph.XenterOnlineMode (11, nullptr);

    auto* thumb = widget.getThumb (bell, 0);
    ASSERT_NE (thumb, nullptr);
    const auto origin = thumb->getBounds().getCentre();

    // Pressed, then dragged to plot (200, 25): 20 dB at scale 40 / -40, and 200 Hz.
    widget.XgraphThumbAction (0, 3, bell, 0, origin.x, origin.y);
    EXPECT_TRUE (thumb->isEnlarged());
    // The drag is given as an offset from the press. The target (230, 45) is plot point (200, 25)
    // plus the plot's corner (30, 20); 100 pixels span 80 dB, so 25 pixels down from 40 dB is 20
    // dB.
    widget.XgraphThumbAction (2, 3, bell, 0, 230 - origin.x, 45 - origin.y);

    const struct
    {
        const char* name;
        int parameter;
        int sent;
    } expected[] { { "gain 20.0 dB in tenths", 0, 200 }, { "frequency 200 Hz", 1, 200 } };

    for (const auto& e : expected)
    {
        auto* proxy = bench.proxies.find (11, graphCellKey (e.parameter, 0));
        ASSERT_NE (proxy, nullptr) << e.name;
        ASSERT_FALSE (proxy->writes.empty()) << e.name;
        // Only the last write counts, so a drag may send intermediate values as well.
        EXPECT_EQ ((int) proxy->writes.back().value, e.sent) << e.name;
    }

    EXPECT_NEAR (widget.getTotalMagnitude()[200], 20.0, 0.01) << "the curve follows the thumb";

    // The right-hand handle at its end: 4.0 octaves, in hundredths.
    widget.XgraphThumbValueChanged (3, bell, 0, 1.0);
    auto* width = bench.proxies.find (11, graphCellKey (2, 0));
    ASSERT_NE (width, nullptr);
    ASSERT_FALSE (width->writes.empty());
    EXPECT_EQ ((int) width->writes.back().value, 400);
    EXPECT_NEAR (bench.graph.getCellRealValue (bell, bandwidthCell, 0), 4.0, 1e-9);

    widget.XgraphThumbAction (1, 3, bell, 0, 0, 0);
    // The point (100, 50) is on the plot but well away from the thumb, which now stands near (230,
    // 45).
    widget.mouseDown (ControlWidgetBench::mouseEvent (widget, { 100.0f, 50.0f }));
    EXPECT_FALSE (thumb->isEnlarged()) << "a click on the plot lets the thumb go";
}

TEST (ControlGraphWidget, TheScaleListsSelectTheNearestEndAtOrAbove)
{
    struct Case
    {
        const char* name;
        double maximum, minimum;
        const char* maximumText;
        const char* minimumText;
    };

    // For 45 the next entry up is +50 dB, and for -35 it is -30 dB. Nothing in the minimum list is
    // at or above -5, and the list then falls back to -30 dB.
    for (const auto& c : { Case { "the default scale", 40, -40, "+40dB", "-40dB" },
                           Case { "ends between entries", 45, -35, "+50dB", "-30dB" },
                           Case { "no minimum entry fits", 45, -5, "+50dB", "-30dB" } })
    {
        OfflineGraphBench bench;
        addBell (bench);
        // The minimum comes first here, the reverse of the order in Case.
        bench.attributes().setGraphRange (c.minimum, c.maximum);
        bench.editOffline();
        auto& widget = bench.makeWidget();

        EXPECT_EQ (widget.getMaximumList().getText(), c.maximumText) << c.name;
        EXPECT_EQ (widget.getMinimumList().getText(), c.minimumText) << c.name;
        EXPECT_EQ (widget.getMaximumList().getNumItems(), 9) << c.name;
        EXPECT_EQ (widget.getMinimumList().getNumItems(), 8) << c.name;
    }
}

TEST (ControlGraphWidget, AStoredScaleThePlotCannotDrawGivesTheDefault)
{
    // The ranges are an empty span, one reaching up to 90 dB and one reaching down to -95 dB.
    for (const auto& range : { juce::Range<double> (10, 10), juce::Range<double> (-40, 90), juce::Range<double> (-95, 0) })
    {
        OfflineGraphBench bench;
        bench.attributes().setGraphRange (range.getStart(), range.getEnd());
        bench.editOffline();
        addBell (bench);

        // Capture starts before the widget exists because building it already reads the scale. The
        // second reading below meets the same bad scale and must not log it again.
        XLogCapture log (2);
        auto& widget = bench.makeWidget();
        widget.XobtainDataFromModel();

        EXPECT_EQ (widget.getPlot().maximum, 40.0) << range.getStart() << " .. " << range.getEnd();
        EXPECT_EQ (widget.getPlot().minimum, -40.0) << range.getStart() << " .. " << range.getEnd();
        EXPECT_EQ (countMessagesStartingWith (log, "XGUIControlGraphComponent::XobtainDataFromModel: invalid graph scale"), 1)
            << "logged once";
        EXPECT_NEAR (widget.getTotalMagnitude()[340], 6.0, 0.01);
    }
}

TEST (ControlGraphWidget, HidingTheMagnitudeOfAnAllPassGraphKeepsThePhaseAndStoresTheView)
{
    OfflineGraphBench bench;
    bench.addItem (GraphItems::bands (allPass1, 1));
    bench.addItem (GraphItems::bands (allPass2, 1));
    bench.editOffline();
    auto& widget = bench.makeWidget();
    dispatchPendingMessages();

    EXPECT_FALSE (widget.isMagnitudeShown()) << "all-pass items alone show the phase only";
    EXPECT_TRUE (widget.isPhaseShown());
    EXPECT_EQ (countThumbs (widget), 2);
    EXPECT_EQ (widget.getThumb (allPass1, 0)->getThumbType(), 4);
    EXPECT_EQ (widget.getThumb (allPass2, 0)->getThumbType(), 5);

    // JUCE notifies only when a toggle changes, so the hidden magnitude is switched on before it
    // can be switched off. The synchronous notification lets the stored value be checked on the
    // next line.
    widget.getMagnitudeToggle().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (bench.attributes().getShowMagnitude(), 2);
    widget.getMagnitudeToggle().setToggleState (false, juce::sendNotificationSync);

    EXPECT_FALSE (widget.isMagnitudeShown());
    EXPECT_TRUE (widget.isPhaseShown());
    // In the attributes 1 means hidden and 2 shown. One click stores the whole view, so the phase
    // and both scale ends are written along with the magnitude.
    EXPECT_EQ (bench.attributes().getShowMagnitude(), 1);
    EXPECT_EQ (bench.attributes().getShowPhase(), 2);
    EXPECT_EQ (bench.attributes().getGraphMinimum(), -40.0);
    EXPECT_EQ (bench.attributes().getGraphMaximum(), 40.0);

    // Choosing a scale end stores it too.
    widget.getMaximumList().setSelectedId (7, juce::sendNotificationSync);
    EXPECT_EQ (bench.attributes().getGraphMaximum(), 20.0);
    EXPECT_EQ (widget.getPlot().maximum, 20.0);
}

TEST (ControlGraphWidget, TheCurveFollowsTheModulesValuesOffline)
{
    OfflineGraphBench bench;
    bench.addItem (GraphItems::bands (bell, 4));
    bench.editOffline();
    auto& widget = bench.makeWidget();
    EXPECT_EQ (countThumbs (widget), 4);

    // Band 0 at its defaults (1000 Hz, 1 octave) raised to +6 dB in the module.
    ASSERT_TRUE (bench.module->XsetCurrentValue ((juce::uint32) graphCellKey (0, 0), 60));
    EXPECT_NEAR (widget.getTotalMagnitude()[340], 6.0, 0.01);

    bench.graph.XsetGraphBandCount (2);
    // After the band count changes, the test itself tells the widget to refresh all curves, and
    // the thumbs of bands 2 and 3 must go.
    widget.XgraphValuesChanged (&bench.graph, XControlGraphComponent::allCurves);
    EXPECT_EQ (countThumbs (widget), 2);
}

TEST (ControlGraphWidget, AResizedGraphDrawsItsCurvesForTheNewWidth)
{
    GraphBench bench;
    addBell (bench);
    auto& widget = bench.makeWidget (750, 150);
    widget.setSize (650, 200);

    EXPECT_EQ (widget.getPlot().points, 500);
    EXPECT_EQ (widget.getPlot().height, 150);
    ASSERT_EQ (widget.getTotalMagnitude().size(), 500u);
    // Searches for the peak instead of using a fixed index, because with 500 points 1000 Hz moves
    // from about point 340 to 283. The tolerance allows for no point falling exactly on the
    // centre.
    EXPECT_NEAR (*std::max_element (widget.getTotalMagnitude().begin(), widget.getTotalMagnitude().end()), 6.0, 0.05);
}

TEST (ControlGraphWidget, BadFirInputIsDrawnSafelyAndLoggedOnce)
{
    {
        // This scope ends the first bench and its log capture before the second pair is made.
        GraphBench bench;
        bench.addItem (GraphItems::fir (designedFir, 14));
        // The low-pass is switched on so that a valid length would give a curve; the flat result
        // below then comes from the rejected index 14 alone.
        bench.set (designedFir, lowPassOnCell, 0, 1);
        bench.set (designedFir, lowPassFrequencyCell, 0, 2000);

        XLogCapture log (2);
        auto& widget = bench.makeWidget();
        // A second calculation of the same bad item, which must not repeat the message.
        widget.XgraphValuesChanged (&bench.graph, designedFir);

        EXPECT_EQ (countMessagesStartingWith (log, "XGUIControlGraphComponent::computeItem: FIR length index out of range: 14"), 1);
        EXPECT_EQ (countThumbs (widget), 0) << "FIR items have no thumbs";

        for (const double v : widget.getTotalMagnitude())
            ASSERT_EQ (v, 0.0) << "no FIR curve";
    }

    GraphBench bench;
    bench.addItem (GraphItems::fir (storedFir, 1));
    juce::MemoryOutputStream out;

    // The block holds 1000 big-endian floats, more than length index 1 takes. The only nonzero one
    // comes first, so it survives when just the head is used.
    for (int k = 0; k < 1000; ++k)
        out.writeFloatBigEndian (k == 0 ? 0.5f : 0.0f);

    ASSERT_TRUE (bench.graph.XsetGraphPointBlock (storedFir, blockCell, 0, juce::var (out.getMemoryBlock())));

    XLogCapture log (2);
    auto& widget = bench.makeWidget();
    widget.XgraphValuesChanged (&bench.graph, storedFir);

    EXPECT_EQ (countMessagesStartingWith (log, "XGUIControlGraphComponent::computeItem: FIR coefficient block longer than the filter"), 1);
    // A single tap has the same gain at each frequency, 20 * log10(0.5) = -6.02 dB, so point 300
    // is an arbitrary choice.
    EXPECT_NEAR (widget.getTotalMagnitude()[300], -6.02, 0.01) << "its head, a single tap of 0.5";
}
