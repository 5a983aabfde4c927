#pragma once

#include "gui/editors/XLibraryScope.h"

#include <juce_gui_basics/juce_gui_basics.h>

class XObjectDefinition;
class XTreeBranchItem;
class XTreeLeafItem;

/**
    Fills library trees from the definition libraries: a leaf per shown
    definition (text DESC), hung under branches of its categories (CAT1,
    CAT2) named and ordered by the category table; a key the table does not
    know makes a branch of its own text with order 900. A first-level branch
    has level 1 and its category's order as tag, a second-level branch level 2.

    Left out everywhere: missing and HIDDEN definitions, those with a
    "HIDDEN" category, and obsolete DSP modules. Manufacturer definitions must
    fit the scope's region and edition (OEM) unless the scope is a super
    user's.

    Beside a tree, each shown definition can get a search copy: a leaf made
    like the tree's but kept in a list (text "<MANUFACTURER> - <DESC>" when
    the definition names a maker). The lists own the copies; the trees own
    their items. Message thread only.
*/
class XLibraryTreeBuilder
{
public:
    explicit XLibraryTreeBuilder (const XLibraryScope& scope);

    /** The category build: every definition of the library kind, under
        (CAT1, CAT2) when category-first, else under (CAT2, CAT1). Also left
        out: a "SUPER_USER" category unless the scope is a super user's, and a
        first key that is one of the exclusions. In edition 1 the brand key
        "Brenn Sound" as first key gives way to the second. OEM lists the
        editions it is shown in. Search copies go to the list when one is given. */
    void xaddDefinitionsByCategory (XTreeBranchItem& target, int libraryKind, int dragKind, bool categoryFirst,
                                    const juce::StringArray& exclusions, juce::OwnedArray<XTreeLeafItem>* searchList) const;

    /** The one-category build: the definitions of the library kind whose CAT1
        is exactly the key, under (CAT1, CAT2), each with a search copy. OEM
        must be the running edition's key exactly; no other rules apply. */
    void xaddDefinitionsOfCategory (XTreeBranchItem& target, int libraryKind, int dragKind, const juce::String& key,
                                    juce::OwnedArray<XTreeLeafItem>& searchList) const;

private:
    enum class OEMTest { listsEdition, isEdition };

    bool xisShown (const XObjectDefinition& definition, int libraryKind, OEMTest oemTest) const;
    bool xfitsScope (const XObjectDefinition& definition, OEMTest oemTest) const;
    static void xplaceLeaf (XTreeBranchItem& target, const juce::String& first, const juce::String& second,
                            int dragKind, XObjectDefinition& definition);
    static XTreeLeafItem* xcreateSearchCopy (int dragKind, XObjectDefinition& definition);

    const XLibraryScope scope;
    const juce::String editionKey;
    const juce::String regionName;
};
