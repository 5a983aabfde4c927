/*
 * Fills a property table from a control, reads its rows by number, and edits them through
 * XsetPropertyValue. ProjectBench adds a parent project that supplies names for device, module and
 * parameters, and a fake presenter that records message boxes. A table shows the state at the time
 * of filling, so tests fill it again after an edit that changes the rows. XsetPropertyValue also
 * returns true when it turns a value down with a warning; false means that the row does not belong
 * to this control or that the choice is out of range.
 */
#include "foundation/XSystemSettings.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XObjectPropertyTable.h"
#include "panels/XControlBaseComponent.h"

#include "XFakeMessageBoxPresenter.h"
#include "XPanelsTestObjects.h"

#include <gtest/gtest.h>

namespace
{
    /** A bench whose control sits in a project that knows device 7, its
        module 12 "Gain block" and the module's parameters. */
    struct ProjectBench : ControlBench
    {
        // The names are found by device 7, then by module 12 within it, then by parameter, so
        // these keys must match the address that bind() gives the control. The project becomes the
        // parent last, once its names are in place.
        explicit ProjectBench (int typeID = dialTypeID) : ControlBench (typeID)
        {
            project.deviceNames[7] = "Rack 1";
            project.moduleNames[{ 7, 12 }] = "Gain block";
            project.parameterNames[{ 7, 12, 1 }] = "Gain";
            project.parameterNames[{ 7, 12, 2 }] = "Level";
            control->XsetParentObject (&project);
        }

        // The control belongs to the base class and is destroyed after the members of this one.
        // Without this line it would still point to a project that no longer exists.
        ~ProjectBench()
        {
            control->XsetParentObject (nullptr);
        }

        // The reset removes the rows of an earlier fill. Otherwise hasRow() could find a row that
        // the control no longer supplies. The table is shared, so a reference returned by an
        // earlier call shows the new contents.
        XObjectPropertyTable& fill (bool permission1 = true, bool permission2 = true)
        {
            table.Xreset();
            EXPECT_TRUE (control->XfillPropertyList (table, permission1, permission2));
            return table;
        }

        const XObjectPropertyEntry& row (int number) const   { return *table.XgetEntry (number); }
        // An entry object is expected for each number asked for, filled or not, so a missing row
        // shows by having no value. The pointer is not tested for null.
        bool hasRow (int number) const                        { return table.XgetEntry (number)->XhasValue(); }

        XDSP3rdPartyParameterID& bindThirdParty()
        {
            control->XaddThirdPartyParameterID();
            return *control->getThirdPartyView();
        }

        XTestDeviceProject project;
        XObjectPropertyTable table;
        XFakeMessageBoxPresenter boxes;
    };

    // Reduces the boxes to their texts so that a whole list can be compared at once. An empty list
    // proves that no box appeared, which a search for one message would not.
    juce::StringArray shownMessages (const XFakeMessageBoxPresenter& boxes)
    {
        juce::StringArray messages;

        for (const auto& box : boxes.shown)
            messages.add (box.message);

        return messages;
    }
}

//==============================================================================
TEST (ControlBaseProperties, APresetButtonShowsItsWholeAddressReadOnly)
{
    ProjectBench bench (presetButtonTypeID);
    // The arguments are parameter 1, channel 2 and aux 4. Channel and aux count from 0 inside and
    // from 1 on screen, so rows 17 and 18 show 3 and 5. Names are followed by their number, as in
    // "Gain block (12)".
    bench.bind (1, 2, 4);
    bench.fill();

    struct Case { int row; juce::var value; };
    const Case cases[] =
    {
        { 16, 3 }, { 15, "Gain (1)" }, { 13, "Rack 1" }, { 14, "Gain block (12)" }, { 17, 3 }, { 18, 5 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (bench.row (c.row).XgetValue(), c.value) << "row " << c.row;
        EXPECT_TRUE (bench.row (c.row).XisReadOnly()) << "row " << c.row;
    }

    // The address is spelled out in rows of its own, so the list of bindings is left empty.
    EXPECT_FALSE (bench.hasRow (19));
}

TEST (ControlBaseProperties, OtherOwnDeviceControlsListTheirBindings)
{
    ProjectBench bench;
    // With two bindings, rows 15 and 16 describe the first one. Row 19 lists both: channel 0 and
    // aux 1 appear as "Ch 1 Aux 2", channel 3 and aux 0 as "Ch 4 Aux 1".
    bench.bind (1, 0, 1);
    bench.bind (2, 3, 0);
    bench.fill();

    EXPECT_EQ (bench.row (16).XgetValue(), juce::var (3));
    EXPECT_EQ (bench.row (15).XgetValue(), juce::var ("Gain (1)"));
    EXPECT_FALSE (bench.hasRow (13));
    EXPECT_FALSE (bench.hasRow (17));
    EXPECT_EQ (bench.row (19).XgetChoiceTexts(),
               juce::StringArray ({ "Rack 1\n  Gain block (12): Ch 1 Aux 2", "Rack 1\n  Gain block (12): Ch 4 Aux 1" }));
    EXPECT_FALSE (bench.row (19).XisReadOnly());

    // Choosing an entry of row 19 removes that binding. The value is the position in the list,
    // counted from 0, so the binding to parameter 2 moves up to position 0.
    EXPECT_TRUE (bench.control->XsetPropertyValue (19, 0));
    ASSERT_EQ (bench.control->getParameterIDs().size(), 1);
    EXPECT_EQ (bench.control->getParameterIDs()[0]->XgetParamID(), 2);
    EXPECT_TRUE (bench.control->XisModified());

    EXPECT_TRUE (bench.control->XsetPropertyValue (19, 0)) << "the last binding stays";
    EXPECT_EQ (bench.control->getParameterIDs().size(), 1);
}

TEST (ControlBaseProperties, TheRangeRowsFollowThePermissionsOnly)
{
    ProjectBench bench;
    bench.bind (1);
    // The override is a raw number: 50 with one decimal reads 5.0dB. The minimum -200 and the step
    // 1 still come from the parameter and read -20.0dB and 0.1dB.
    bench.control->XsetMaximumValue (50);
    bench.fill();

    EXPECT_EQ (bench.row (23).XgetValue(), juce::var ("5.0dB"));
    EXPECT_EQ (bench.row (24).XgetValue(), juce::var ("-20.0dB"));
    EXPECT_EQ (bench.row (25).XgetValue(), juce::var ("0.1dB"));
    EXPECT_FALSE (bench.row (23).XisReadOnly());
    EXPECT_EQ (bench.row (95).XgetValue(), juce::var (true));

    bench.fill (true, false);
    EXPECT_TRUE (bench.row (23).XisReadOnly());
    EXPECT_TRUE (bench.row (95).XisReadOnly());

    // NON_EDITABLE locks the rows of the box, such as row 3, but not the range or the unit, which
    // depend on the permissions passed to the fill.
    auto locked = bench.load (" NON_EDITABLE=\"TRUE\"");
    XObjectPropertyTable table;
    ASSERT_TRUE (locked->XfillPropertyList (table, true, true));
    EXPECT_TRUE (table.XgetEntry (3)->XisReadOnly()) << "the box rows follow the lock";
    EXPECT_FALSE (table.XgetEntry (23)->XisReadOnly());
    EXPECT_FALSE (table.XgetEntry (95)->XisReadOnly());
}

TEST (ControlBaseProperties, RangeEditsAreCheckedAgainstTheOtherBound)
{
    ProjectBench bench;
    bench.bind (2);
    bench.control->XsetMinimumValue (20);
    bench.control->XsetMaximumValue (80);
    bench.control->XsetModified (false);

    struct Case { const char* name; int row; const char* text; int maximum; int minimum; int step; const char* warning; };
    // The cases run in this order on one control, and each states the full range after its edit.
    // The maximum must be 60 before the minimum drops to 10. A bound equal to the other is refused
    // with a warning, and text that is not a number is ignored without one. 2147483647 is the step
    // while it is unset.
    const Case cases[] =
    {
        { "a maximum equal to the minimum", 23, "20", 80, 20, 2147483647, "Max value cannot be smaller than the min value" },
        { "a minimum equal to the maximum", 24, "80", 80, 20, 2147483647, "Min value cannot be larger than the max value" },
        { "no number", 23, "12a", 80, 20, 2147483647, nullptr },
        { "a new maximum", 23, "60", 60, 20, 2147483647, nullptr },
        { "a new minimum", 24, "10", 60, 10, 2147483647, nullptr },
        { "a step", 25, "10", 60, 10, 10, nullptr },
    };

    for (const auto& c : cases)
    {
        bench.boxes.shown.clear();
        EXPECT_TRUE (bench.control->XsetPropertyValue (c.row, c.text)) << c.name;
        EXPECT_EQ (bench.control->getMaximumOverride(), c.maximum) << c.name;
        EXPECT_EQ (bench.control->getMinimumOverride(), c.minimum) << c.name;
        EXPECT_EQ (bench.control->getStepOverride(), c.step) << c.name;
        EXPECT_EQ (shownMessages (bench.boxes), c.warning != nullptr ? juce::StringArray (c.warning) : juce::StringArray())
            << c.name;
    }

    bench.control->XsetModified (false);
    EXPECT_TRUE (bench.control->XsetPropertyValue (23, "60"));
    EXPECT_FALSE (bench.control->XisModified()) << "the current maximum again changes nothing";
}

//==============================================================================
TEST (ControlBaseProperties, AThirdPartyControlShowsAndEditsItsConnection)
{
    ProjectBench bench;
    auto& id = bench.bindThirdParty();
    bool changed = false;
    // Transports count from 0 inside and from 1 in row 140, so transport 1 shows as 2, and
    // entering 1 below selects transport 0.
    id.setTransport (1, changed);
    bench.fill();

    EXPECT_EQ (bench.row (140).XgetValue(), juce::var (2));
    EXPECT_FALSE (bench.hasRow (141)) << "keep connected belongs to transport 0";

    EXPECT_TRUE (bench.control->XsetPropertyValue (140, 1));
    EXPECT_EQ (id.getTransport(), 0);
    // Row 141 exists for transport 0 only, and the table does not follow an edit by itself, so it
    // is filled again before the check.
    bench.fill();
    EXPECT_TRUE (bench.hasRow (141));

    struct Case { const char* name; int row; juce::var value; const char* warning; };
    const Case cases[] =
    {
        { "address 0", 138, "0.0.0.0", "Invalid IP address format. Please retry!" },
        { "no address", 138, "ten", "Invalid IP address format. Please retry!" },
        { "port above the range", 139, 70000, "Invalid TCP/UDP port: must be between 1 - 65535. Please retry!" },
        { "port 0", 139, 0, "Invalid TCP/UDP port: must be between 1 - 65535. Please retry!" },
        { "an address", 138, "10.1.2.3", nullptr },
        { "a port", 139, 5000, nullptr },
    };

    for (const auto& c : cases)
    {
        bench.boxes.shown.clear();
        EXPECT_TRUE (bench.control->XsetPropertyValue (c.row, c.value)) << c.name;
        EXPECT_EQ (shownMessages (bench.boxes), c.warning != nullptr ? juce::StringArray (c.warning) : juce::StringArray())
            << c.name;
    }

    EXPECT_EQ (id.getIP(), "10.1.2.3");
    EXPECT_EQ (id.getPort(), 5000);

    // The choice is one more than the number of decimals: 3 gives two decimals, and choices 1 to 5
    // cover none to four. Choices 0 and 6 return false, show no warning here to check, and leave
    // the count at 2.
    EXPECT_TRUE (bench.control->XsetPropertyValue (143, 3));
    EXPECT_EQ (id.getDecimalCount(), 2);
    EXPECT_FALSE (bench.control->XsetPropertyValue (143, 6)) << "five decimals are refused";
    EXPECT_FALSE (bench.control->XsetPropertyValue (143, 0)) << "so is a count below none";
    EXPECT_EQ (id.getDecimalCount(), 2);

    EXPECT_TRUE (bench.control->XsetPropertyValue (144, "V"));
    EXPECT_EQ (id.getUnit(), "V");
    // The new unit must be in the display text at once, without another fill or a new value.
    EXPECT_TRUE (bench.control->XgetDisplayText().endsWith ("V"));

    EXPECT_FALSE (bench.control->XsetPropertyValue (162, "text")) << "the control description is the generic kind's";
    EXPECT_FALSE (bench.control->XsetPropertyValue (200, 1));
}

TEST (ControlBaseProperties, AGenericControlShowsItsRowsBySuperUserMode)
{
    ProjectBench bench;
    bench.control->XaddGenericParameterID();
    auto& id = *bench.control->getGenericView();
    id.XsetDevicePermID (7);
    bench.fill();

    EXPECT_EQ (bench.row (13).XgetValue(), juce::var ("Rack 1"));
    EXPECT_TRUE (bench.row (143).XisReadOnly());
    EXPECT_TRUE (bench.row (162).XisReadOnly());
    EXPECT_FALSE (bench.hasRow (138));

    // The setting is global, so it is put back right after the fill and before any check. The
    // table keeps the rows as they were built in super-user mode.
    XSystemSettings::XgetSystemSettings().superUser = true;
    bench.fill();
    XSystemSettings::XgetSystemSettings().superUser = false;

    EXPECT_FALSE (bench.row (143).XisReadOnly());
    EXPECT_TRUE (bench.hasRow (138));
    EXPECT_TRUE (bench.hasRow (159));

    // Super-user mode is off again at this point, yet the edits are accepted. The mode decides how
    // the rows are shown, not what XsetPropertyValue takes.
    EXPECT_TRUE (bench.control->XsetPropertyValue (162, "Amp"));
    EXPECT_EQ (bench.control->getControlDescription(), "Amp");
    EXPECT_TRUE (bench.control->XsetPropertyValue (142, false));
    EXPECT_FALSE (id.isPeriodicRead());
    EXPECT_TRUE (bench.control->XsetPropertyValue (143, 5));
    EXPECT_EQ (id.getDecimals(), 4);
    EXPECT_FALSE (bench.control->XsetPropertyValue (139, 80)) << "the port is the third-party kind's";
}

TEST (ControlBaseProperties, TheCommonRowsChangeOnlyWhatDiffers)
{
    ProjectBench bench;
    bench.bind (1);

    EXPECT_TRUE (bench.control->XsetPropertyValue (159, 250));
    EXPECT_EQ (bench.control->getNetworkDelay(), 250);
    EXPECT_TRUE (bench.control->XsetPropertyValue (160, true));
    EXPECT_TRUE (bench.control->XisNonControllable());

    EXPECT_TRUE (bench.control->XsetPropertyValue (95, false));
    EXPECT_FALSE (bench.control->XisShowUnit());
    EXPECT_EQ (bench.control->XgetDisplayText(), "-1.5") << "the value text drops its unit";

    // The flag is cleared first so that it can show whether the repeated value counts as a change.
    // It does not, though the row still reports that it was handled.
    bench.control->XsetModified (false);
    EXPECT_TRUE (bench.control->XsetPropertyValue (95, false));
    EXPECT_FALSE (bench.control->XisModified());

    EXPECT_FALSE (bench.control->XsetPropertyValue (140, 1)) << "no third-party binding";
    EXPECT_FALSE (bench.control->XsetPropertyValue (18, 1)) << "below the control's rows";
}
