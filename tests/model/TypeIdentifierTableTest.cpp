/*
 * Checks the type identifier table in two ways: chosen identifiers are compared with expected rows
 * written out here, and two sweeps walk the table row by row to test rules that hold whatever its
 * contents. A lookup turns an identifier into a pointer to the row whose range holds it, or null,
 * and the row gives the kind, class name, GUI type, flags and family. The GUI type is itself an
 * identifier that leads back into the same table. The last two tests cover the family filter for
 * saved objects and the lookup by class name. The tests share only constants, so they can run in
 * any order.
 */
#include "model/XTypeIdentifiers.h"

#include <gtest/gtest.h>

namespace
{
    using XTypeIdentifiers::XfindTypeIdentifier;
    using XTypeIdentifiers::XnoTypeID;

    // Short names that keep the rows below readable. They are joined with | in a row and tested
    // one by one with &, so each must stay a separate bit.
    constexpr int T = XTypeIdentifierRange::XtakesContext;
    constexpr int N = XTypeIdentifierRange::XuniqueNames;
    constexpr int K = XTypeIdentifierRange::XuniqueKeys;

    // One expected lookup result. The rows are filled by position, so changing the order of the
    // fields means changing each row of classCases too.
    struct ClassCase
    {
        // Can be any identifier inside a range, not just its first or last one.
        int typeID;
        const char* className;
        // XnoTypeID states that the class has no GUI type, and this is checked like any other
        // value.
        int guiTypeID;
        // The complete set of flags, not a minimum: a flag left out here is expected to be off in
        // the table, so 0 asserts that all three are off.
        int flags;
        XObjectFamily family;
    };

    // Chosen where a slip is likeliest: range ends, identifiers that break their
    // range's pattern, shared GUI types and the flags of devices and containers.
    const ClassCase classCases[] =
    {
        { 1,       "XDSPCompilableComponent",                   500000, 0,     XObjectFamily::dspModule },
        { 3,       "XDSPAudioIOModuleComponent",                500001, 0,     XObjectFamily::dspModule },
        { 36,      "XDSPCompilableComponent",                   500000, 0,     XObjectFamily::dspModule },
        { 63,      "XDSPNetworkIOModuleComponent",              500001, 0,     XObjectFamily::dspModule },
        { 121,     "XDSPLogicIOModuleComponent",                500001, 0,     XObjectFamily::dspModule },
        { 123,     "XDSPControlIOModuleComponent",              500001, 0,     XObjectFamily::dspModule },
        { 137,     "XDSPCompilableComponent",                   500002, 0,     XObjectFamily::dspModule },
        { 138,     "XDSPCompilableComponent",                   500002, 0,     XObjectFamily::dspModule },
        { 1006,    "XDSPCompilableComponent",                   500000, 0,     XObjectFamily::dspModule },
        { 65505,   "XDSPRelayPhysicalOutputCardComponent",      500002, 0,     XObjectFamily::dspModule },
        { 65516,   "XDSPCompilableComponent",                   500000, 0,     XObjectFamily::dspModule },
        { 65517,   "XDSPActionTriggerCompilableComponent",      500000, 0,     XObjectFamily::dspModule },
        { 65520,   "XDSPTriggerActionIOCardComponent",          500003, 0,     XObjectFamily::dspModule },
        { 65527,   "XDSPAudioPhysicalIOCardComponent",          500002, 0,     XObjectFamily::dspModule },
        { 65531,   "XDSPCompilableComponent",                   500000, 0,     XObjectFamily::dspModule },
        { 65532,   "XSystemComponent",                          501000, 0,     XObjectFamily::systemComponent },
        { 70010,   "XDrawingLabelComponent",                    501304, 0,     XObjectFamily::drawingItem },
        { 112100,  "XDrawingLabelComponent",                    501304, 0,     XObjectFamily::drawingItem },
        { 78000,   "XSystemComponent",                          501000, 0,     XObjectFamily::systemComponent },
        { 78100,   "XProjectPresetContainer",                   XnoTypeID, 0,  XObjectFamily::container },
        { 78101,   "XProjectPreset",                            XnoTypeID, 0,  XObjectFamily::projectRecord },
        { 78102,   "XProjectScheduleContainer",                 XnoTypeID, N,  XObjectFamily::container },
        { 114001,  "XProjectScheduleComponent",                 XnoTypeID, 0,  XObjectFamily::projectRecord },
        { 80003,   "XCompilableIO",                             500150, 0,     XObjectFamily::ioPoint },
        { 90003,   "XCompilableLink",                           500250, 0,     XObjectFamily::link },
        { 112021,  "XControlDialComponent",                     501301, 0,     XObjectFamily::panelControl },
        { 113002,  "XControlMeterComponent",                    501302, 0,     XObjectFamily::panelControl },
        { 112016,  "XDrawingPageButtonComponent",               501307, 0,     XObjectFamily::drawingItem },
        { 116006,  "XControlCTLTextEditorComponent",            501322, 0,     XObjectFamily::panelControl },
        { 130001,  "XProjectContainer",                         XnoTypeID, N | K, XObjectFamily::container },
        { 130005,  "XSchematicContainer",                       XnoTypeID, N | K, XObjectFamily::container },
        { 130012,  "XHalvoranTouchDevice",                      400004, T | N, XObjectFamily::projectDevice },
        { 130014,  "XProjectWebServerContainer",                XnoTypeID, N,  XObjectFamily::container },
        { 130022,  "XControlSchematicContainer",                XnoTypeID, 0,  XObjectFamily::container },
        { 130025,  "XCANControllerContainer",                   XnoTypeID, 0,  XObjectFamily::container },
        { 200238,  "XPlexconDevice",                            400001, T | N, XObjectFamily::projectDevice },
        { 210005,  "XControlPanelMiniContainer",                XnoTypeID, 0,  XObjectFamily::container },
        { 215000,  "XControlDisplay",                           XnoTypeID, T,  XObjectFamily::editorOrDisplay },
        { 220019,  "XMiniControlPanelEditor",                   XnoTypeID, T,  XObjectFamily::editorOrDisplay },
        { 231002,  "XDSPComponentEditingAttributes",            XnoTypeID, 0,  XObjectFamily::editingAttributes },
        { 230003,  "XDSP3rdPartyControlList",                   XnoTypeID, 0,  XObjectFamily::moduleRecord },
        { 280013,  "XSystemDanteConnectionDetailIO",            501112, 0,     XObjectFamily::ioPoint },
        { 290016,  "XCtlByteStreamLink",                        500253, 0,     XObjectFamily::link },
        { 300012,  "XPelmaDeviceProxy",                         XnoTypeID, T,  XObjectFamily::deviceProxy },
        { 310001,  "XDSPTavrinProxy",                           XnoTypeID, 0,  XObjectFamily::deviceProxy },
        { 320006,  "XHalvoranSMPhysicalDevice",                 400005, T,     XObjectFamily::physicalDevice },
        { 320011,  "XLumoraPhysicalDevice",                     400009, T,     XObjectFamily::physicalDevice },
        { 410011,  "XNVPelmaDeviceGUIComponent",                XnoTypeID, T,  XObjectFamily::canvasObject },
        { 501212,  "XGUISystemDanteConnectionDetailLink",       XnoTypeID, T,  XObjectFamily::canvasObject },
        { 600029,  "XDeviceIOCard",                             XnoTypeID, T,  XObjectFamily::deviceIOCard },
        { 601095,  "XDeviceIOCard",                             XnoTypeID, T,  XObjectFamily::deviceIOCard },
        { 700056,  "XHalvoranDSPDevice",                        400002, T,     XObjectFamily::projectDevice },
        { 700057,  "XDanteDevice",                              400007, T,     XObjectFamily::projectDevice },
        { 700104,  "XHalvoranTouchDevice",                      400004, T | N, XObjectFamily::projectDevice },
        { 700165,  "XDravikControlDevice",                      400009, T | N, XObjectFamily::projectDevice },
        { 700700,  "XDravikDSPDevice",                          400008, T,     XObjectFamily::projectDevice },
        { 701008,  "XDravikDSPDevice",                          400008, T | N, XObjectFamily::projectDevice },
        { 701021,  "XPelmaDevice",                              400013, T | N, XObjectFamily::projectDevice },
        { 702000,  "XDanteConnectionDetailDevice",              420001, T,     XObjectFamily::projectDevice },
        { 702102,  "XDravikDSPDevice",                          400008, T,     XObjectFamily::projectDevice },
        { 800006,  "XCTLBinaryIOModuleComponent",               500005, 0,     XObjectFamily::controlLogicBlock },
        { 800602,  "XCTLBFB____CComponent",                     500006, 0,     XObjectFamily::controlLogicBlock },
        { 800800,  "XCTLULUA___CComponent",                     500004, 0,     XObjectFamily::controlLogicBlock },
        { 900001,  "XDanteDevice",                              400007, T,     XObjectFamily::projectDevice },
        { 900006,  "XDanteDevice",                              400007, T,     XObjectFamily::projectDevice },
        { 950000,  "XDanteDevice",                              400007, T,     XObjectFamily::projectDevice },
        { 1500000, "XDanteDevice",                              400007, T,     XObjectFamily::projectDevice },
        { 1999999, "XDanteDevice",                              400007, T,     XObjectFamily::projectDevice },
    };

    // Not in the table at all: gaps inside the ranges, their neighbours, "none"
    // and negative numbers.
    const int unknownIDs[] = { -5, 37, 38, 40, 43, 50, 115, 126, 136, 1007, 65504, 130026, 241000, 243021,
                               600030, 610017, 900000, 900007, 949999, 4000000, XnoTypeID };

    // These do have a row, unlike unknownIDs, but the row builds no class. A non-null lookup
    // result is therefore not enough to conclude that an object can be created; the kind has to be
    // looked at as well.
    const int reservedIDs[] = { 0, 120000, 130000, 130002, 130006, 130011, 130018, 220016, 230001, 230002,
                                240000, 240040, 243000, 243020, 245000, 245001, 245010, 310000, 2000000, 3999999 };
}

//==============================================================================
TEST (TypeIdentifierTable, ClassesCarryTheirGUITypeFlagsAndFamily)
{
    for (const auto& expected : classCases)
    {
        // Adds the identifier to any failure reported in this pass of the loop, since the checks
        // below do not name it themselves.
        SCOPED_TRACE ("type identifier " + std::to_string (expected.typeID));
        const auto* row = XfindTypeIdentifier (expected.typeID);
        // An ASSERT leaves the test at once, which is needed because row is dereferenced below.
        // The price is that the cases after a missing identifier are not run.
        ASSERT_NE (row, nullptr);

        EXPECT_EQ (row->kind, XTypeIdentifierKind::object);
        // Compares the characters. EXPECT_EQ on two const char* would compare addresses, and equal
        // names stored in different places would fail.
        EXPECT_STREQ (row->className, expected.className);
        EXPECT_EQ (row->guiTypeID, expected.guiTypeID);
        // Each flag is masked out and checked on its own. For 130001 the flags are N | K, so the
        // context argument is expected to be false and both unique tables true; for 130012, with T
        // | N, only the key table is expected to be false.
        EXPECT_EQ (row->XtakesContextArgument(), (expected.flags & T) != 0);
        EXPECT_EQ (row->XhasUniqueNameTable(), (expected.flags & N) != 0);
        EXPECT_EQ (row->XhasUniqueKeyTable(), (expected.flags & K) != 0);
        EXPECT_EQ (row->family, expected.family);
    }
}

TEST (TypeIdentifierTable, GapsNoneAndNegativeIdentifiersAreUnknown)
{
    for (auto typeID : unknownIDs)
    {
        // XnoTypeID is in the list too, so the value that means "no GUI type" can never be given a
        // row of its own.
        EXPECT_EQ (XfindTypeIdentifier (typeID), nullptr) << "type identifier " << typeID;
        // Asking for the family of an unknown identifier gives none, so a caller needs no null
        // check first. Reserved rows also have the family none, so that answer alone does not tell
        // the two apart.
        EXPECT_EQ (XTypeIdentifiers::XgetObjectFamily (typeID), XObjectFamily::none) << "type identifier " << typeID;
    }
}

TEST (TypeIdentifierTable, ReservedAndProcessorIdentifiersBuildNoClass)
{
    for (auto typeID : reservedIDs)
    {
        const auto* row = XfindTypeIdentifier (typeID);
        ASSERT_NE (row, nullptr) << "type identifier " << typeID;
        EXPECT_EQ (row->kind, XTypeIdentifierKind::reserved) << "type identifier " << typeID;
        // The name is a null pointer, not an empty string, so code that prints or compares
        // className must check the kind first.
        EXPECT_EQ (row->className, nullptr) << "type identifier " << typeID;
        EXPECT_EQ (row->family, XObjectFamily::none) << "type identifier " << typeID;
    }

    // Processor identifiers have a kind of their own but, like reserved ones, no class name. Their
    // upper neighbour 610017 is in unknownIDs, so a range stretched by one would fail there.
    for (auto typeID : { 610000, 610008, 610016 })
    {
        const auto* row = XfindTypeIdentifier (typeID);
        ASSERT_NE (row, nullptr) << "type identifier " << typeID;
        EXPECT_EQ (row->kind, XTypeIdentifierKind::dspProcessor) << "type identifier " << typeID;
        EXPECT_EQ (row->className, nullptr) << "type identifier " << typeID;
    }
}

TEST (TypeIdentifierTable, RowsAreSortedAndNeverOverlap)
{
    const int count = XTypeIdentifiers::XgetNumTypeIdentifierRanges();
    // With an empty table the loop would run zero times and the test would pass without checking
    // anything.
    ASSERT_GT (count, 0);

    for (int i = 0; i < count; ++i)
    {
        // Has to be a reference to the stored row, because its address is compared with the lookup
        // result below; a copy would have a different address.
        const auto& row = XTypeIdentifiers::XgetTypeIdentifierRange (i);
        // Both ends belong to the range, so equal ends are valid and mean a row for a single
        // identifier.
        EXPECT_LE (row.first, row.last) << "row " << i << " from " << row.first;

        if (i > 0)
        {
            // Strictly greater, because last still belongs to the row before. A row that ends at
            // 36 needs the next one to start at 37 or later, and a gap between them is allowed.
            // Together with first <= last, comparing neighbours is enough to prove order and
            // separation for the whole table.
            EXPECT_GT (row.first, XTypeIdentifiers::XgetTypeIdentifierRange (i - 1).last)
                << "row " << i << " from " << row.first << " overlaps the row before";
        }

        // The lookup must find every row at both of its ends.
        EXPECT_EQ (XfindTypeIdentifier (row.first), &row) << "row " << i << " from " << row.first;
        // Comparing addresses proves that this very row was found; class names could not, since
        // several identifiers share one, such as XDanteDevice. Testing the last identifier catches
        // a search that treats the upper end as excluded.
        EXPECT_EQ (XfindTypeIdentifier (row.last), &row) << "row " << i << " to " << row.last;
    }
}

TEST (TypeIdentifierTable, EveryGUITypeNamesACanvasClassOfTheTable)
{
    // Passes without a check if the table is empty; the count check in the previous test covers
    // that case.
    for (int i = 0; i < XTypeIdentifiers::XgetNumTypeIdentifierRanges(); ++i)
    {
        const auto& row = XTypeIdentifiers::XgetTypeIdentifierRange (i);

        // Reserved and processor rows must carry neither a family nor a GUI type. The continue is
        // needed because their class name is null and the object checks below would fail.
        if (row.kind != XTypeIdentifierKind::object)
        {
            EXPECT_EQ (row.family, XObjectFamily::none) << "row from " << row.first;
            EXPECT_EQ (row.guiTypeID, XnoTypeID) << "row from " << row.first;
            continue;
        }

        EXPECT_NE (row.className, nullptr) << "row from " << row.first;
        EXPECT_NE (row.family, XObjectFamily::none) << "row from " << row.first;

        // A canvas class ends the chain: it is what a GUI type points to and has no GUI type of
        // its own, so following guiTypeID takes one step at most.
        if (row.family == XObjectFamily::canvasObject)
        {
            EXPECT_EQ (row.guiTypeID, XnoTypeID) << "canvas class " << row.className << " at " << row.first;
        }
        else if (row.guiTypeID != XnoTypeID)
        {
            // Looks the GUI type up in the same table. For 280013 that is 501112, which must
            // belong to a canvas row. A GUI type without any row fails here too, because its
            // family comes back as none.
            EXPECT_EQ (XTypeIdentifiers::XgetObjectFamily (row.guiTypeID), XObjectFamily::canvasObject)
                << row.className << " at " << row.first << " has GUI type " << row.guiTypeID;
        }
    }
}

TEST (TypeIdentifierTable, OnlyModelFamiliesMayComeFromAFile)
{
    // Written out by hand, so a new family is not tested until it is added here with its expected
    // answer. Since none is expected to be false, identifiers that are unknown or reserved are
    // turned down by the same check as the families that are not saved.
    const std::pair<XObjectFamily, bool> cases[] =
    {
        { XObjectFamily::dspModule, true },       { XObjectFamily::controlLogicBlock, true },
        { XObjectFamily::systemComponent, true }, { XObjectFamily::drawingItem, true },
        { XObjectFamily::panelControl, true },    { XObjectFamily::projectRecord, true },
        { XObjectFamily::container, true },       { XObjectFamily::projectDevice, true },
        { XObjectFamily::ioPoint, true },         { XObjectFamily::link, true },
        { XObjectFamily::moduleRecord, true },    { XObjectFamily::editingAttributes, true },
        { XObjectFamily::deviceIOCard, true },    { XObjectFamily::none, false },
        { XObjectFamily::editorOrDisplay, false },{ XObjectFamily::deviceProxy, false },
        { XObjectFamily::physicalDevice, false }, { XObjectFamily::canvasObject, false },
    };

    // The message shows the family as its enum number, which has to be matched with the
    // declaration of XObjectFamily.
    for (const auto& [family, saved] : cases)
        EXPECT_EQ (XisSavedObjectFamily (family), saved) << "family " << (int) family;
}

TEST (TypeIdentifierTable, KnowsClassNamesExactly)
{
    EXPECT_TRUE (XTypeIdentifiers::XisKnownClassName ("XProjectContainer"));
    // The run of four underscores is part of the name and has to match character for character.
    EXPECT_TRUE (XTypeIdentifiers::XisKnownClassName ("XCTLNOT____CComponent"));
    // Differs from the first name only in upper and lower case, so a comparison that ignores case
    // would fail here.
    EXPECT_FALSE (XTypeIdentifiers::XisKnownClassName ("xprojectcontainer"));
    EXPECT_FALSE (XTypeIdentifiers::XisKnownClassName ("XBaseObject"));
    EXPECT_FALSE (XTypeIdentifiers::XisKnownClassName (""));
}
