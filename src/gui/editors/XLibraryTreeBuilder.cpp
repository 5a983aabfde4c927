/*
 * Turns the identifiers of a definition library into branches and leaves below a given tree item.
 * Both builds fetch each definition, filter it through xisShown and xfitsScope, and hand its two
 * category keys to xplaceLeaf, which finds or makes the branches. They differ in how keys are
 * chosen and how strictly the edition is matched. Branches carry their category's order as tag,
 * but nothing is sorted here: items stay in the order they were added until the tree is sorted.
 */
#include "gui/editors/XLibraryTreeBuilder.h"

#include "foundation/XEditions.h"
#include "gui/canvas/XComponentCategoryTable.h"
#include "gui/editors/XDefinitionLeafItem.h"
#include "gui/widgets/XTreeBranchItem.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDefinitionLibraryManager.h"
#include "text/XTextTables.h"

namespace
{
    const juce::String hiddenKey { "HIDDEN" };
    const juce::String superUserKey { "SUPER_USER" };
    const juce::String allRegions { "All" };
    const juce::String allEditions { "OEM_ALL" };

    // In edition 1 the brand is no level of its own.
    constexpr int brandEdition = 1;
    const juce::String brandKey { "Brenn Sound" };

    // An edition outside the table gives an empty key instead of an access past its end.
    juce::String editionKeyOf (int edition)
    {
        const auto& table = XUtility::XgetEditionTable();
        return juce::isPositiveAndBelow (edition, (int) table.size()) ? table[(size_t) edition].key : juce::String();
    }

    juce::String regionNameOf (int region)
    {
        const auto& names = XUtility::XgetRegionNames();
        return juce::isPositiveAndBelow (region, (int) names.size()) ? names[(size_t) region] : juce::String();
    }

    /** The display text and order of a category key; no text for an empty key. */
    std::pair<juce::String, int> categoryOf (const juce::String& key)
    {
        if (key.isEmpty())
            return { {}, 0 };

        // A negative text row means there is no display text for the key, so the key itself
        // becomes the branch text.
        const auto category = XComponentCategoryTable::find (key);
        const auto text = category.textRow < 0 ? key : XUtility::XgetGUIText (category.textRow);
        return { text, category.order };
    }

    /** The first branch below the parent with exactly this text, made (level, tag) when there is none. */
    XTreeBranchItem& branchOf (XTreeBranchItem& parent, const juce::String& text, int level, int tag)
    {
        // The cast skips leaves, so a leaf with the same text is not mistaken for a branch. A
        // branch that is found keeps the level and tag it was made with; the arguments matter only
        // for a new one.
        for (int i = 0; i < parent.getNumSubItems(); ++i)
            if (auto* branch = dynamic_cast<XTreeBranchItem*> (parent.getSubItem (i)); branch != nullptr && branch->XgetText() == text)
                return *branch;

        auto* branch = new XTreeBranchItem();
        branch->XsetText (text);
        branch->XsetLevel (level);
        branch->XsetTag (tag);
        parent.addSubItem (branch);
        return *branch;
    }
}

XLibraryTreeBuilder::XLibraryTreeBuilder (const XLibraryScope& libraryScope)
    : scope (libraryScope), editionKey (editionKeyOf (libraryScope.edition)), regionName (regionNameOf (libraryScope.region))
{
}

void XLibraryTreeBuilder::xaddDefinitionsByCategory (XTreeBranchItem& target, int libraryKind, int dragKind, bool categoryFirst,
                                                     const juce::StringArray& exclusions,
                                                     juce::OwnedArray<XTreeLeafItem>* searchList) const
{
    const auto& manager = XDefinitionLibraryManager::XgetInstance();

    for (const int identifier : manager.XgetLibraryDefinitionList (libraryKind))
    {
        auto* definition = manager.XgetDefinition (identifier);

        if (definition == nullptr || ! xisShown (*definition, libraryKind, OEMTest::listsEdition))
            continue;

        auto first = categoryFirst ? definition->XgetCategory1() : definition->XgetCategory2();
        auto second = categoryFirst ? definition->XgetCategory2() : definition->XgetCategory1();

        // Both keys are tested, and before the brand step below can drop one of them.
        if ((first == superUserKey || second == superUserKey) && ! scope.superUser)
            continue;

        // With the keys ("Brenn Sound", "Mixers") the leaf ends up directly under "Mixers", with
        // no second level. This has to come before the exclusion test, which then judges "Mixers"
        // and not the brand.
        if (scope.edition == brandEdition && first == brandKey)
        {
            first = second;
            second = {};
        }

        if (exclusions.contains (first))
            continue;

        xplaceLeaf (target, first, second, dragKind, *definition);

        if (searchList != nullptr)
            searchList->add (xcreateSearchCopy (dragKind, *definition));
    }
}

void XLibraryTreeBuilder::xaddDefinitionsOfCategory (XTreeBranchItem& target, int libraryKind, int dragKind, const juce::String& key,
                                                     juce::OwnedArray<XTreeLeafItem>& searchList) const
{
    const auto& manager = XDefinitionLibraryManager::XgetInstance();

    for (const int identifier : manager.XgetLibraryDefinitionList (libraryKind))
    {
        auto* definition = manager.XgetDefinition (identifier);

        // The same filter as the category build, except that the OEM text must equal the edition
        // key instead of containing it.
        if (definition == nullptr || ! xisShown (*definition, libraryKind, OEMTest::isEdition))
            continue;

        if (definition->XgetCategory1() != key)
            continue;

        // CAT1 equals the key for whatever gets this far, so the leaves share one first-level
        // branch and spread out by CAT2 below it.
        xplaceLeaf (target, definition->XgetCategory1(), definition->XgetCategory2(), dragKind, *definition);
        searchList.add (xcreateSearchCopy (dragKind, *definition));
    }
}

//==============================================================================
bool XLibraryTreeBuilder::xisShown (const XObjectDefinition& definition, int libraryKind, OEMTest oemTest) const
{
    if (definition.XisHidden() || definition.XgetCategory1() == hiddenKey || definition.XgetCategory2() == hiddenKey)
        return false;

    if (libraryKind == XDefinitionLibraryManager::XkindDSP)
        if (auto* module = dynamic_cast<const XDSPModuleDefinition*> (&definition); module != nullptr && module->XisObsolete())
            return false;

    return xfitsScope (definition, oemTest);
}

bool XLibraryTreeBuilder::xfitsScope (const XObjectDefinition& definition, OEMTest oemTest) const
{
    // Region and OEM exist only on manufacturer definitions; other kinds pass unchecked, as does
    // everything for a super user.
    const auto* made = dynamic_cast<const XManufacturerDefinition*> (&definition);

    if (made == nullptr || scope.superUser)
        return true;

    const auto& region = made->XgetRegion();

    // Region 0, an empty region text and "All" each switch this test off. Otherwise a substring
    // match is enough, so a text naming several regions fits each of them.
    if (scope.region != 0 && region.isNotEmpty() && region != allRegions && ! region.contains (regionName))
        return false;

    const auto& oem = made->XgetOEM();

    // Passes under both OEM tests, the exact one included.
    if (oem.isEmpty() || oem == allEditions)
        return true;

    // With the edition key "OEM_A", the text "OEM_A,OEM_B" passes listsEdition but fails
    // isEdition.
    return oemTest == OEMTest::listsEdition ? oem.contains (editionKey) : oem == editionKey;
}

void XLibraryTreeBuilder::xplaceLeaf (XTreeBranchItem& target, const juce::String& first, const juce::String& second,
                                      int dragKind, XObjectDefinition& definition)
{
    const auto [firstText, firstOrder] = categoryOf (first);
    const auto [secondText, secondOrder] = categoryOf (second);

    // An empty key adds no level: without a first key the search for the second starts at the
    // target, and without a second the leaf hangs from the first branch. With neither, it goes
    // straight into the target.
    auto& firstBranch = firstText.isEmpty() ? target : branchOf (target, firstText, 1, firstOrder);
    auto& secondBranch = secondText.isEmpty() ? firstBranch : branchOf (firstBranch, secondText, 2, secondOrder);

    secondBranch.addSubItem (new XDefinitionLeafItem (dragKind, definition, definition.XgetDescription()));
}

// Returns a new leaf that the caller must own; both builds add it to their search list at once. It
// is separate from the tree's leaf because a tree item can hang in one place only. Maker "Tavrin"
// and description "Amp" give "Tavrin - Amp", so a search also finds the maker.
XTreeLeafItem* XLibraryTreeBuilder::xcreateSearchCopy (int dragKind, XObjectDefinition& definition)
{
    auto text = definition.XgetDescription();

    if (auto* made = dynamic_cast<const XManufacturerDefinition*> (&definition); made != nullptr && made->XgetManufacturer().isNotEmpty())
        text = made->XgetManufacturer() + " - " + text;

    return new XDefinitionLeafItem (dragKind, definition, text);
}
