#pragma once

#include "gui/editors/XLibraryScope.h"
#include "gui/widgets/XTreeBranchItem.h"
#include "gui/widgets/XTreeLeafItem.h"

#include <memory>

class XProjectPresetContainer;

/**
    The trees of the component library, built once from the definition
    libraries as they are when it is made, each with the list of search copies
    of its entries:

    - the system tree by manufacturer (devices and system components of a
      project's system view): "Devices" and "Other System Components";
    - the system tree by component type, in editions 0 and 7 only (it shares
      the system list);
    - the DSP tree, the control-logic tree and the panel tree, each with the
      "Drawing Elements" the editor takes (the panel tree's last branch is
      "Project Presets");
    - the presets tree of schedules and wall panels (its list stays empty).

    The open branches of every tree but the presets tree are restored from the
    settings record when the trees are made and written back by
    XsaveTreeOpenStates (a first run opens "Devices", the maker's branch in it
    and "Other System Components").

    Preset entries follow XrebuildPresetEntries. Owns every root, item, list
    and copy; the definitions and presets the entries stand for are not
    owned. Message thread only.
*/
class XComponentLibraryTrees
{
public:
    explicit XComponentLibraryTrees (const XLibraryScope& scope);
    ~XComponentLibraryTrees();

    XTreeBranchItem& getSystemTreeByManufacturer() noexcept  { return systemByManufacturer; }
    XTreeBranchItem* getSystemTreeByType() noexcept          { return systemByType.get(); }
    XTreeBranchItem& getDSPTree() noexcept                   { return dspTree; }
    XTreeBranchItem& getControlLogicTree() noexcept          { return controlLogicTree; }
    XTreeBranchItem& getPanelTree() noexcept                 { return panelTree; }
    XTreeBranchItem& getPresetsTree() noexcept               { return presetsTree; }
    XTreeBranchItem& getProjectPresetsBranch() noexcept      { return *projectPresets; }

    const juce::OwnedArray<XTreeLeafItem>& getSystemList() const noexcept        { return systemList; }
    const juce::OwnedArray<XTreeLeafItem>& getDSPList() const noexcept           { return dspList; }
    const juce::OwnedArray<XTreeLeafItem>& getControlLogicList() const noexcept  { return controlLogicList; }
    const juce::OwnedArray<XTreeLeafItem>& getPanelList() const noexcept         { return panelList; }
    const juce::OwnedArray<XTreeLeafItem>& getPresetsList() const noexcept       { return presetsList; }

    /** Writes the open-state texts of the five kept trees into the settings
        record (the type tree's is empty in editions without it). */
    void XsaveTreeOpenStates() const;

    /** Replaces the entries of "Project Presets" and of the presets tree: one
        per named preset of the container, in number order; "No Preset
        Defined" when it names none (red) or there is no container. Both are
        opened. */
    void XrebuildPresetEntries (XProjectPresetContainer* container);

private:
    void xbuildSystemTrees (const XLibraryScope& scope);
    void xbuildEditorTrees (const XLibraryScope& scope);
    void xrestoreOpenStates();

    juce::OwnedArray<XTreeLeafItem> systemList, dspList, controlLogicList, panelList, presetsList;
    XTreeBranchItem systemByManufacturer;
    XTreeBranchItem* devices = nullptr;
    XTreeBranchItem* otherComponents = nullptr;
    std::unique_ptr<XTreeBranchItem> systemByType;
    XTreeBranchItem dspTree, controlLogicTree, panelTree, presetsTree;
    XTreeBranchItem* projectPresets = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XComponentLibraryTrees)
};
