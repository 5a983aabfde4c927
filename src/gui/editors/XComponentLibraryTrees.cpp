/*
 * Builds the component library's trees from the definitions a scope offers, keeps their preset
 * entries current and carries their open branches to and from the settings record. The constructor
 * fills the system trees, then the editor trees, and restores the open states last, once there are
 * branches to open. A builder adds definitions to a branch and copies to a search list, after
 * which the tree is sorted. Both places for preset entries stay empty until
 * XrebuildPresetEntries() is first called.
 */
#include "gui/editors/XComponentLibraryTrees.h"

#include "containers/XProjectPresetContainer.h"
#include "foundation/XSystemSettings.h"
#include "gui/editors/XLibraryTreeBuilder.h"
#include "gui/editors/XLibraryTreeOrder.h"
#include "gui/editors/XTreeColours.h"
#include "model/XDefinitionLibraryManager.h"
#include "text/XTextTables.h"

namespace
{
    namespace GUIRow
    {
        constexpr int systemComponents = 39;
        constexpr int dspModules = 61;
        constexpr int panelControls = 71;
        constexpr int controlLogicModules = 716;
        constexpr int devices = 644;
        constexpr int otherSystemComponents = 645;
        constexpr int projectPresets = 625;
        constexpr int presetButton = 626;
        constexpr int noPreset = 316;
        constexpr int makerCategory = 583;
    }

    namespace HintRow
    {
        constexpr int noPreset = 13;
        constexpr int presetToControl = 14;
        constexpr int presetToScheduler = 33;
    }

    namespace DragKind
    {
        constexpr int notDroppable = 0;
        constexpr int device = 1;
        constexpr int systemComponent = 2;
        constexpr int dspModule = 4;
        constexpr int controlLogicModule = 5;
        constexpr int panelControl = 6;
        constexpr int thirdPartyControl = 11;
        constexpr int genericControl = 12;
        constexpr int preset = 13;
    }

    using Manager = XDefinitionLibraryManager;

    const juce::String drawingElements { "DRAWING_ELEMENTS" };
    const juce::StringArray otherComponentKeys { "DRAWING_ELEMENTS", "IMAGE_ELEMENTS", "USER_DEFINED" };
    const juce::String deviceExclusions { "GENERIC DRAWING_ELEMENTS USER_DEFINED" };
    const juce::Colour noPresetsColour { 0xffff0000 };

    juce::String guiText (int row)  { return XUtility::XgetGUIText (row); }

    void makeRoot (XTreeBranchItem& root, int textRow)
    {
        root.XsetText (guiText (textRow));
    }

    // The parent takes ownership of the branch, as JUCE tree items do with their sub-items. The
    // returned pointer is for filling it and is good only while the parent keeps the branch.
    XTreeBranchItem* addTopBranch (XTreeBranchItem& parent, int textRow)
    {
        auto* branch = new XTreeBranchItem();
        branch->XsetText (guiText (textRow));
        parent.addSubItem (branch);
        return branch;
    }

    // The leaf has no owner until the caller passes it to addSubItem(). The object is only pointed
    // at and is null for the placeholder entry.
    XTreeLeafItem* makePresetLeaf (int dragKind, int hintRow, const juce::String& text, juce::Colour colour, void* object)
    {
        auto* leaf = new XTreeLeafItem (dragKind, hintRow);
        leaf->XsetText (text);
        leaf->XsetTextColour (colour);
        leaf->XsetObject (object);
        return leaf;
    }
}

XComponentLibraryTrees::XComponentLibraryTrees (const XLibraryScope& scope)
{
    XTreeColours::applyBranchColours();
    xbuildSystemTrees (scope);
    xbuildEditorTrees (scope);
    xrestoreOpenStates();
}

XComponentLibraryTrees::~XComponentLibraryTrees() = default;

void XComponentLibraryTrees::xbuildSystemTrees (const XLibraryScope& scope)
{
    const XLibraryTreeBuilder builder (scope);

    makeRoot (systemByManufacturer, GUIRow::systemComponents);
    otherComponents = addTopBranch (systemByManufacturer, GUIRow::otherSystemComponents);
    devices = addTopBranch (systemByManufacturer, GUIRow::devices);

    // Splits into GENERIC, DRAWING_ELEMENTS and USER_DEFINED. The last two are asked for by key
    // for the other branch below.
    const auto exclusions = juce::StringArray::fromTokens (deviceExclusions, " \n\t", {});
    builder.xaddDefinitionsByCategory (*devices, Manager::XkindDravikDevice, DragKind::device, true, exclusions, &systemList);
    builder.xaddDefinitionsByCategory (*devices, Manager::XkindSystemComponent, DragKind::systemComponent, true, exclusions, &systemList);

    for (const auto& key : otherComponentKeys)
        builder.xaddDefinitionsOfCategory (*otherComponents, Manager::XkindDravikDevice, DragKind::device, key, systemList);

    for (const auto& key : otherComponentKeys)
        builder.xaddDefinitionsOfCategory (*otherComponents, Manager::XkindSystemComponent, DragKind::systemComponent, key, systemList);

    XLibraryTreeOrder::xsortTree (*devices, false);
    XLibraryTreeOrder::xsortTree (*otherComponents, false);
    XLibraryTreeOrder::xsortTree (systemByManufacturer, false);
    devices->setOpen (true);
    otherComponents->setOpen (true);

    // Without this arrangement systemByType stays null, and users of getSystemTreeByType() have to
    // check for that.
    if (! scope.offersTypeOrganisation())
        return;

    systemByType = std::make_unique<XTreeBranchItem>();
    makeRoot (*systemByType, GUIRow::systemComponents);
    // No list is passed here: the manufacturer tree has already filled systemList, and copies from
    // this tree could put the same component in a search twice.
    builder.xaddDefinitionsByCategory (*systemByType, Manager::XkindDravikDevice, DragKind::device, false, {}, nullptr);
    builder.xaddDefinitionsByCategory (*systemByType, Manager::XkindSystemComponent, DragKind::systemComponent, false, {}, nullptr);
    XLibraryTreeOrder::xsortTree (*systemByType, false);
}

void XComponentLibraryTrees::xbuildEditorTrees (const XLibraryScope& scope)
{
    const XLibraryTreeBuilder builder (scope);

    makeRoot (dspTree, GUIRow::dspModules);
    builder.xaddDefinitionsByCategory (dspTree, Manager::XkindDSP, DragKind::dspModule, true, {}, &dspList);
    // Drawing elements are system components by kind, so they take a second call with their own
    // drag kind. It is given the same list, so that one search covers them along with the modules.
    builder.xaddDefinitionsOfCategory (dspTree, Manager::XkindSystemComponent, DragKind::systemComponent, drawingElements, dspList);
    XLibraryTreeOrder::xsortTree (dspTree, true);

    makeRoot (controlLogicTree, GUIRow::controlLogicModules);
    builder.xaddDefinitionsByCategory (controlLogicTree, Manager::XkindCTL, DragKind::controlLogicModule, true, {}, &controlLogicList);
    builder.xaddDefinitionsOfCategory (controlLogicTree, Manager::XkindSystemComponent, DragKind::systemComponent, drawingElements, controlLogicList);
    XLibraryTreeOrder::xsortTree (controlLogicTree, true);

    makeRoot (panelTree, GUIRow::panelControls);
    builder.xaddDefinitionsByCategory (panelTree, Manager::XkindControl, DragKind::panelControl, true, {}, &panelList);
    builder.xaddDefinitionsByCategory (panelTree, Manager::XkindThirdPartyControl, DragKind::thirdPartyControl, true, {}, &panelList);
    builder.xaddDefinitionsByCategory (panelTree, Manager::XkindGenericControl, DragKind::genericControl, true, {}, &panelList);
    XLibraryTreeOrder::xsortTree (panelTree, true);

    // Appended after sorting, so it stays the last branch.
    projectPresets = addTopBranch (panelTree, GUIRow::projectPresets);
    makeRoot (presetsTree, GUIRow::projectPresets);
}

void XComponentLibraryTrees::xrestoreOpenStates()
{
    const auto& settings = XSystemSettings::XgetSystemSettings();

    auto brandState = settings.systemHalvoranBrandTree;

    if (brandState.isEmpty())
    {
        // Each branch to open is one bracketed path from below the root, with -> between levels.
        // For the texts Devices, Maker and Other System Components this gives
        // (Devices->Maker)(Devices)(Other System Components). The names come from the text table
        // because the branch titles do too; a fixed text would fail to match in another language.
        const auto devicesText = guiText (GUIRow::devices);
        brandState = "(" + devicesText + "->" + guiText (GUIRow::makerCategory) + ")"
                   + "(" + devicesText + ")"
                   + "(" + guiText (GUIRow::otherSystemComponents) + ")";
    }

    XLibraryTreeOrder::xrestoreOpenState (&systemByManufacturer, brandState);
    // The pointer is null in editions without the type tree, so a null root has to be accepted
    // here and when saving.
    XLibraryTreeOrder::xrestoreOpenState (systemByType.get(), settings.systemHalvoranTypeTree);
    XLibraryTreeOrder::xrestoreOpenState (&dspTree, settings.dspTree);
    XLibraryTreeOrder::xrestoreOpenState (&panelTree, settings.controlTree);
    XLibraryTreeOrder::xrestoreOpenState (&controlLogicTree, settings.ctlTree);
}

void XComponentLibraryTrees::XsaveTreeOpenStates() const
{
    auto& settings = XSystemSettings::XgetSystemSettings();
    // Each tree must use the same field here as in xrestoreOpenStates(), or it would be given
    // another tree's branches. Names differ in places: panelTree goes with controlTree.
    settings.systemHalvoranBrandTree = XLibraryTreeOrder::xgetOpenState (&systemByManufacturer);
    settings.systemHalvoranTypeTree = XLibraryTreeOrder::xgetOpenState (systemByType.get());
    settings.dspTree = XLibraryTreeOrder::xgetOpenState (&dspTree);
    settings.controlTree = XLibraryTreeOrder::xgetOpenState (&panelTree);
    settings.ctlTree = XLibraryTreeOrder::xgetOpenState (&controlLogicTree);
}

void XComponentLibraryTrees::XrebuildPresetEntries (XProjectPresetContainer* container)
{
    // Deletes the old leaves along with the preset pointers they hold. The branch itself stays in
    // panelTree, so projectPresets remains valid.
    projectPresets->clearSubItems();
    presetsTree.clearSubItems();

    bool anyNamed = false;

    if (container != nullptr)
    {
        for (int number = 0; number < XProjectPresetContainer::numPresets; ++number)
        {
            const auto name = container->getTableName (number);

            // Unnamed numbers are skipped without renumbering: with only number 3 named, each tree
            // gets one leaf, and it stands for preset 3.
            if (name.isEmpty())
                continue;

            auto* preset = container->XgetProjectPreset ((juce::uint16) number);
            // Each preset needs two leaves, since an item has one parent. The first puts the
            // button text before the name, the second shows the name alone.
            projectPresets->addSubItem (makePresetLeaf (DragKind::preset, HintRow::presetToControl,
                                                        guiText (GUIRow::presetButton) + name, XTreeColours::leafText, preset));
            presetsTree.addSubItem (makePresetLeaf (DragKind::preset, HintRow::presetToScheduler, name, XTreeColours::leafText, preset));
            anyNamed = true;
        }
    }

    if (! anyNamed)
    {
        // Red while a project is attached: it has presets to define.
        const auto colour = container != nullptr ? noPresetsColour : XTreeColours::leafText;

        // Reached with a null container as well as with one whose names are all empty. The leaf
        // carries a null object, as it stands for no preset.
        for (auto* branch : { projectPresets, &presetsTree })
            branch->addSubItem (makePresetLeaf (DragKind::notDroppable, HintRow::noPreset, guiText (GUIRow::noPreset), colour, nullptr));
    }

    // Opened on each rebuild, so a closed state restored or chosen earlier does not outlast it.
    projectPresets->setOpen (true);
    presetsTree.setOpen (true);
}
