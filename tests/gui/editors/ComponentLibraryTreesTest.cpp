/*
 * Checks how the library trees and search lists come out of a small set of fixture documents when
 * edition, region and super user rights vary. Each test loads the documents first, builds the
 * trees for a scope and then looks up branches and leaves by text, path or definition number. The
 * last group covers which branches are open: the trees take that from the shared system settings
 * when they are built and write it back when asked to save, so the tests set the settings before
 * building and read them after saving.
 */
#include "LibraryFixtures.h"
#include "LibraryTreeReading.h"

#include "foundation/XSystemSettings.h"
#include "gui/editors/XComponentLibraryTrees.h"
#include "gui/editors/XLibraryTreeOrder.h"
#include "model/XDefinitionLibraryManager.h"

#include <gtest/gtest.h>

using namespace LibraryTreeReading;

namespace
{
    XLibraryScope scopeOf (int edition, int region = 0, bool superUser = false)
    {
        return { edition, region, superUser };
    }

    /** Every definition of the trees and of their search lists. */
    juce::Array<int> everyShownID (XComponentLibraryTrees& trees)
    {
        juce::Array<int> ids;

        // The by-type tree comes as a pointer that is null in some editions, while the others are
        // references, so the null test matters for that one entry.
        for (auto* root : { &trees.getSystemTreeByManufacturer(), trees.getSystemTreeByType(), &trees.getDSPTree(),
                            &trees.getControlLogicTree(), &trees.getPanelTree() })
            if (root != nullptr)
                ids.addArray (definitionIDs (*root));

        for (auto* list : { &trees.getSystemList(), &trees.getDSPList(), &trees.getControlLogicList(), &trees.getPanelList() })
            for (auto* copy : *list)
                ids.add (dynamic_cast<XDefinitionLeafItem&> (*copy).XgetDefinition().XgetID());

        return ids;
    }

    /** Which of the identifiers the library kind lists first. */
    int firstListed (int kind, const juce::Array<int>& candidates)
    {
        // The first match in library order wins, whatever the order of the candidates; 0 means
        // that the kind lists none of them.
        for (auto id : XDefinitionLibraryManager::XgetInstance().XgetLibraryDefinitionList (kind))
            if (candidates.contains (id))
                return id;

        return 0;
    }
}

//==============================================================================
TEST (ComponentLibraryTrees, BranchesSortByOrderThenTextAndLeavesByDisplayOrderWithTiesInLibraryOrder)
{
    LibraryFixtures::Documents documents;
    XComponentLibraryTrees trees (scopeOf (0));
    auto& dsp = trees.getDSPTree();

    // Mixers keeps the order of whichever of its two keys made it.
    const int mixersTag = firstListed (XDefinitionLibraryManager::XkindDSP, { 1008, 1009 }) == 1008 ? 111 : 207;
    auto* mixers = dynamic_cast<XTreeBranchItem*> (child (dsp, "Mixers"));
    ASSERT_NE (mixers, nullptr);
    EXPECT_EQ (mixers->XgetTag(), mixersTag);
    EXPECT_EQ (childTexts (*mixers), (juce::StringArray { "Mix Device", "Mixer Module" }));

    auto order = childTexts (dsp);
    // Where Mixers stands depends on its tag, so it is taken out to compare the fixed order of the
    // rest, and its position is checked on its own.
    order.removeString ("Mixers");
    EXPECT_EQ (order, (juce::StringArray { "Signals", "Delays", "Filters", "Alpha_KEY", "beta_KEY", "Lua Script", "Drawing Elements" }));
    // Tag 111 puts Mixers ahead of Signals at index 0, while 207 puts it after Signals, Delays and
    // Filters at index 3.
    EXPECT_EQ (childTexts (dsp).indexOf ("Mixers"), mixersTag == 111 ? 0 : 3);

    auto* unknown = dynamic_cast<XTreeBranchItem*> (child (dsp, "beta_KEY"));
    ASSERT_NE (unknown, nullptr);
    EXPECT_EQ (unknown->XgetTag(), 900);

    // Sorting by text would put Filter Three before filter two, with or without regard to case, so
    // this order shows that the display order decides.
    EXPECT_EQ (childTexts (*child (dsp, "Filters")), (juce::StringArray { "Filter One", "filter two", "Filter Three" }));

    juce::StringArray ties;
    // Builds the expected texts in the manager's own list order; identifier 1012, for example,
    // gives 'A' + 1 and so Tie B.
    for (auto id : XDefinitionLibraryManager::XgetInstance().XgetLibraryDefinitionList (XDefinitionLibraryManager::XkindDSP))
        if (id >= 1011 && id <= 1013)
            ties.add (juce::String ("Tie ") + juce::String::charToString ((juce::juce_wchar) ('A' + id - 1011)));

    ties.insert (0, "Delay First");
    EXPECT_EQ (childTexts (*child (dsp, "Delays")), ties);
}

TEST (ComponentLibraryTrees, HiddenAndObsoleteDefinitionsAreInNoTreeAndNoList)
{
    LibraryFixtures::Documents documents;

    // Super user rights reveal the SUPER_USER category in another test, but must not reveal hidden
    // or obsolete definitions.
    for (const bool superUser : { false, true })
    {
        XComponentLibraryTrees trees (scopeOf (0, 0, superUser));
        const auto shown = everyShownID (trees);

        for (auto id : { 70106, 70107, 70108, 1010 })
            EXPECT_FALSE (shown.contains (id)) << id << (superUser ? " super user" : "");

        // A definition known to be shown proves that the absences above do not come from an empty
        // catalogue.
        EXPECT_TRUE (shown.contains (1001));
    }
}

TEST (ComponentLibraryTrees, SuperUserCategoryShowsOnlyForTheSuperUser)
{
    LibraryFixtures::Documents documents;

    XComponentLibraryTrees plain (scopeOf (0));
    EXPECT_EQ (child (*child (plain.getSystemTreeByManufacturer(), "Devices"), "SUPER_USER"), nullptr);
    EXPECT_FALSE (everyShownID (plain).contains (70105));

    XComponentLibraryTrees super (scopeOf (0, 0, true));
    EXPECT_NE (at (super.getSystemTreeByManufacturer(), { "Devices", "SUPER_USER", "Super Box" }), nullptr);
}

TEST (ComponentLibraryTrees, RegionListsTheRegionsADefinitionShowsIn)
{
    LibraryFixtures::Documents documents;

    struct Case { int region; bool superUser; bool shown; };
    // Region 6 is the one case where Euro Amp is not shown, and being super user lifts that
    // restriction.
    const Case cases[] = { { 0, false, true }, { 1, false, true }, { 2, false, true }, { 6, false, false }, { 6, true, true } };

    for (const auto& c : cases)
    {
        XComponentLibraryTrees trees (scopeOf (0, c.region, c.superUser));
        const bool inTree = at (trees.getSystemTreeByManufacturer(), { "Devices", "Amplifiers", "Euro Amp" }) != nullptr;
        EXPECT_EQ (inTree, c.shown) << "region " << c.region;
        EXPECT_EQ (everyShownID (trees).contains (70100), c.shown) << "region " << c.region;
    }
}

TEST (ComponentLibraryTrees, OEMListsEditionsUnderDevicesButMustNameTheEditionElsewhere)
{
    LibraryFixtures::Documents documents;

    XComponentLibraryTrees maker (scopeOf (0));
    const auto& byMaker = maker.getSystemTreeByManufacturer();
    EXPECT_NE (at (byMaker, { "Devices", "Amplifiers", "Oem Amp" }), nullptr);
    EXPECT_EQ (leafPaths (*child (byMaker, "Other System Components")),
               (juce::StringArray { "Drawing Elements/Label" }));

    XComponentLibraryTrees brand (scopeOf (1));
    const auto& byBrand = brand.getSystemTreeByManufacturer();
    EXPECT_EQ (at (byBrand, { "Devices", "Amplifiers", "Oem Amp" }), nullptr);
    EXPECT_NE (at (byBrand, { "Devices", "Amplifiers", "Brenn Amp" }), nullptr);
    // Brenn Amp sits directly under Amplifiers here, so the brand must not appear as a level of
    // its own.
    EXPECT_EQ (child (*child (byBrand, "Devices"), "Brenn Sound"), nullptr);

    // Only edition 1 leaves its brand level out.
    EXPECT_NE (at (byMaker, { "Devices", "Brenn Sound", "Amplifiers", "Brenn Amp" }), nullptr);
}

TEST (ComponentLibraryTrees, SearchCopiesNameTheMakerAndFollowBuildOrder)
{
    LibraryFixtures::Documents documents;
    XComponentLibraryTrees trees (scopeOf (0));

    juce::StringArray texts;
    for (auto* copy : trees.getSystemList())
        texts.add (copy->XgetText());

    EXPECT_TRUE (texts.contains ("Tavrin - Maker Box"));
    EXPECT_TRUE (texts.contains ("Euro Amp"));
    // "Devices" first, then the drawing elements of "Other System Components".
    EXPECT_EQ (texts[texts.size() - 1], "Label");
    EXPECT_EQ (trees.getPresetsList().size(), 0);
}

TEST (ComponentLibraryTrees, TypeOrganisationOnlyInTheMakersEditions)
{
    LibraryFixtures::Documents documents;

    for (int edition = 0; edition < 8; ++edition)
    {
        XComponentLibraryTrees trees (scopeOf (edition));
        // One comparison covers both directions: the tree must exist in editions 0 and 7 and be
        // null in 1 to 6.
        EXPECT_EQ (trees.getSystemTreeByType() != nullptr, edition == 0 || edition == 7) << edition;
    }

    XComponentLibraryTrees trees (scopeOf (0));
    // Type first: the series above the maker.
    EXPECT_NE (at (*trees.getSystemTreeByType(), { "Halvoran Processors", "Tavrin", "Maker Box" }), nullptr);
}

//==============================================================================
TEST (ComponentLibraryTrees, AFirstRunOpensDevicesTheMakersBranchAndOtherComponents)
{
    LibraryFixtures::Documents documents;
    XComponentLibraryTrees trees (scopeOf (0));

    // Each open branch is written as its full path in brackets, with a child before its parent, so
    // Devices->Tavrin comes ahead of Devices.
    EXPECT_EQ (XLibraryTreeOrder::xgetOpenState (&trees.getSystemTreeByManufacturer()),
               "(Devices->Tavrin)(Devices)(Other System Components)");
}

TEST (ComponentLibraryTrees, SavingWritesAllFiveStatesChildPathsFirst)
{
    LibraryFixtures::Documents documents;
    auto& settings = XSystemSettings::XgetSystemSettings();
    settings.systemHalvoranBrandTree = "(Devices->Tavrin->Halvoran Processors)(Devices->Tavrin)(Devices)";
    settings.systemHalvoranTypeTree = "(Halvoran Processors)";
    // The second entry names no branch, so it is lost on restore and the save below writes
    // (Filters) alone.
    settings.dspTree = "(Filters)(Nothing here)";
    settings.ctlTree = "(Nothing)";
    settings.controlTree = "(Project Presets)";

    // The constructor reads the settings to open the branches, so they have to be set before this
    // line.
    XComponentLibraryTrees trees (scopeOf (0));
    EXPECT_FALSE (child (trees.getDSPTree(), "Delays")->isOpen());

    // Overwriting the settings after the trees have read them makes sure that the values checked
    // below were written by the save.
    settings.systemHalvoranBrandTree = settings.systemHalvoranTypeTree = settings.dspTree = "stale";
    settings.ctlTree = settings.controlTree = "stale";
    trees.XsaveTreeOpenStates();

    EXPECT_EQ (settings.systemHalvoranBrandTree, "(Devices->Tavrin->Halvoran Processors)(Devices->Tavrin)(Devices)");
    EXPECT_EQ (settings.systemHalvoranTypeTree, "(Halvoran Processors)");
    EXPECT_EQ (settings.dspTree, "(Filters)");
    // A text that names no branch opens nothing; the control-logic tree's drawing elements close.
    EXPECT_EQ (settings.ctlTree, "");
    // "Project Presets" exists before the restore, so it is restored too.
    EXPECT_EQ (settings.controlTree, "(Project Presets)");
}

TEST (ComponentLibraryTrees, EditionsWithoutTheTypeTreeSaveItsStateEmpty)
{
    LibraryFixtures::Documents documents;
    auto& settings = XSystemSettings::XgetSystemSettings();
    settings.systemHalvoranTypeTree = "(Halvoran Processors)";

    XComponentLibraryTrees trees (scopeOf (1));
    // With no by-type tree to read, the save replaces the earlier text with an empty one instead
    // of leaving it.
    trees.XsaveTreeOpenStates();
    EXPECT_EQ (settings.systemHalvoranTypeTree, "");
}
