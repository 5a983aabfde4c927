/*
 * Checks the library trees and search lists built from the shipped definitions for one fixed
 * scope. The fixture loads the definitions, builds the trees from them and offers helpers that
 * reduce a tree to branch tags or definition numbers. The tests compare texts, tag ranges and
 * numbers with fixed values, or with what the definition manager itself says about a definition.
 * They read the trees without changing them, so no test relies on another.
 */
#include "LibraryTreeReading.h"
#include "XScopedShippedDefinitions.h"

#include "gui/editors/XComponentLibraryTrees.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDefinitionLibraryManager.h"

#include <gtest/gtest.h>

using namespace LibraryTreeReading;

namespace
{
    /** The shipped catalogue as edition 1 in region 2 shows it. */
    struct ShippedLibrary : public ::testing::Test
    {
        // Members are constructed in this order, so the definitions are in place before the trees
        // are built from them, and they outlive the trees on destruction.
        XScopedShippedDefinitions definitions;
        XComponentLibraryTrees trees { XLibraryScope { 1, 2, false } };

        // Children that are not branches are skipped, so a tag's index matches the index in
        // childTexts just when every child is a branch.
        static juce::Array<int> tagsOf (const juce::TreeViewItem& root)
        {
            juce::Array<int> tags;

            for (int i = 0; i < root.getNumSubItems(); ++i)
                if (auto* branch = dynamic_cast<const XTreeBranchItem*> (root.getSubItem (i)))
                    tags.add (branch->XgetTag());

            return tags;
        }

        // Both bounds are inclusive. An empty array fails, so a tree without categories cannot
        // pass the range checks by having nothing to compare.
        static bool tagsWithin (const juce::Array<int>& tags, int lowest, int highest)
        {
            for (auto tag : tags)
                if (tag < lowest || tag > highest)
                    return false;

            return ! tags.isEmpty();
        }

        // A definition shown in a tree and in its list appears here more than once, which does not
        // matter to callers that ask for contains. The by-type tree is left out because it is null
        // for this edition.
        juce::Array<int> everyShownID()
        {
            juce::Array<int> ids;

            for (auto* root : { &trees.getSystemTreeByManufacturer(), &trees.getDSPTree(), &trees.getControlLogicTree(), &trees.getPanelTree() })
                ids.addArray (definitionIDs (*root));

            // The reference cast throws std::bad_cast on an entry that is not a definition leaf,
            // so a wrong kind of entry fails the test instead of being passed over.
            for (auto* list : { &trees.getSystemList(), &trees.getDSPList(), &trees.getControlLogicList(), &trees.getPanelList() })
                for (auto* copy : *list)
                    ids.add (dynamic_cast<XDefinitionLeafItem&> (*copy).XgetDefinition().XgetID());

            return ids;
        }
    };
}

TEST_F (ShippedLibrary, SystemTreeHasTheMakersDevicesFirstAndThirdPartyDevicesByFunction)
{
    ASSERT_TRUE (definitions.isLoaded());
    const auto& root = trees.getSystemTreeByManufacturer();
    EXPECT_EQ (childTexts (root), (juce::StringArray { "Devices", "Other System Components" }));

    const auto& devices = *child (root, "Devices");
    EXPECT_EQ (childTexts (devices)[0], "Tavrin");

    for (auto* function : { "Amplifiers", "Microphones", "Speakers" })
        EXPECT_NE (child (devices, function), nullptr) << function;

    // Devices that name their maker are found by maker and description; hidden ones are never listed.
    auto& manager = XDefinitionLibraryManager::XgetInstance();
    juce::StringArray copies;
    for (auto* copy : trees.getSystemList())
        copies.add (copy->XgetText());

    int named = 0;
    for (auto id : manager.XgetLibraryDefinitionList (XDefinitionLibraryManager::XkindDravikDevice))
        if (auto* made = dynamic_cast<XManufacturerDefinition*> (manager.XgetDefinition (id));
            made != nullptr && made->XgetManufacturer().isNotEmpty() && ! made->XisHidden())
        {
            EXPECT_TRUE (copies.contains (made->XgetManufacturer() + " - " + made->XgetDescription())) << id;
            ++named;
        }

    // Without this the loop could pass by meeting no device with a maker.
    EXPECT_GT (named, 0);
    EXPECT_EQ (trees.getSystemTreeByType(), nullptr);
}

TEST_F (ShippedLibrary, OtherSystemComponentsHoldUserDefinedDevicesAndDrawingElements)
{
    const auto& others = *child (trees.getSystemTreeByManufacturer(), "Other System Components");
    EXPECT_EQ (childTexts (others), (juce::StringArray { "User Defined Devices", "Drawing Elements" }));

    auto userDefined = definitionIDs (*child (others, "User Defined Devices"));
    // Sorting leaves the tree order of these two open, while the drawing elements below are
    // compared unsorted and so must come in exactly this order.
    userDefined.sort();
    EXPECT_EQ (userDefined, (juce::Array<int> { 70018, 701004 }));
    EXPECT_EQ (definitionIDs (*child (others, "Drawing Elements")), (juce::Array<int> { 70010, 70011, 70015, 70016, 70017 }));
}

TEST_F (ShippedLibrary, EditorTreesHaveTheirCategoriesThenTheFixedBranches)
{
    auto dsp = tagsOf (trees.getDSPTree());
    EXPECT_EQ (childTexts (trees.getDSPTree()).strings.getLast(), "Drawing Elements");
    // The last tag belongs to the fixed Drawing Elements branch and is dropped so that the range
    // is checked on the categories alone.
    dsp.removeLast();
    EXPECT_TRUE (tagsWithin (dsp, 201, 210)) << childTexts (trees.getDSPTree()).joinIntoString (", ");

    auto ctl = tagsOf (trees.getControlLogicTree());
    const auto ctlTexts = childTexts (trees.getControlLogicTree());
    EXPECT_EQ (ctlTexts[ctlTexts.size() - 2], "Lua Script");
    EXPECT_EQ (ctlTexts[ctlTexts.size() - 1], "Drawing Elements");
    ctl.removeRange (ctl.size() - 2, 2);
    EXPECT_TRUE (tagsWithin (ctl, 401, 408)) << ctlTexts.joinIntoString (", ");

    const auto& panel = trees.getPanelTree();
    const auto panelTexts = childTexts (panel);
    ASSERT_GE (panelTexts.size(), 3);
    EXPECT_EQ (panelTexts.strings.getLast(), "Project Presets");
    EXPECT_EQ (panelTexts[panelTexts.size() - 3], "Drawing Elements");
    EXPECT_EQ (panelTexts[panelTexts.size() - 2], "Others");
    auto controls = tagsOf (panel);
    controls.removeRange (controls.size() - 3, 3);
    EXPECT_TRUE (tagsWithin (controls, 300, 400)) << panelTexts.joinIntoString (", ");

    EXPECT_EQ (definitionIDs (*child (panel, "Drawing Elements")), (juce::Array<int> { 112100, 112101, 112102, 112103, 112104 }));
    auto others = definitionIDs (*child (panel, "Others"));
    others.sort();
    EXPECT_EQ (others, (juce::Array<int> { 112016, 112105 }));
}

TEST_F (ShippedLibrary, HiddenFixedCardAndObsoleteDefinitionsAreNowhere)
{
    const auto shown = everyShownID();

    for (auto id : { 113000, 113001, 113002, 113003, 113004, 113005, 800000, 800001, 800006, 850000, 701005, 701012, 702000, 130012 })
        EXPECT_FALSE (shown.contains (id)) << id;

    auto& manager = XDefinitionLibraryManager::XgetInstance();

    for (auto id : manager.XgetLibraryDefinitionList (XDefinitionLibraryManager::XkindDSP))
    {
        auto* module = dynamic_cast<XDSPModuleDefinition*> (manager.XgetDefinition (id));
        ASSERT_NE (module, nullptr);
        // Comparing for equality checks both ways: an offered module has to be shown, and one that
        // is hidden, obsolete or in the HIDDEN category has to be absent.
        const bool offered = ! module->XisHidden() && ! module->XisObsolete() && module->XgetCategory1() != "HIDDEN";
        EXPECT_EQ (shown.contains (id), offered) << id;
    }

    juce::Array<const XTreeBranchItem*> branches;
    for (auto* root : { &trees.getSystemTreeByManufacturer(), &trees.getDSPTree(), &trees.getControlLogicTree(), &trees.getPanelTree() })
        collectBranches (*root, branches);

    // Tag 900 is what ComponentLibraryTreesTest expects on the branch of the unknown key beta_KEY,
    // so a shipped category falling back to it fails here with its text.
    for (auto* branch : branches)
        EXPECT_NE (branch->XgetTag(), 900) << branch->XgetText();
}
