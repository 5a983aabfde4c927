#pragma once

#include "containers/XProjectPresetContainerListener.h"
#include "gui/editors/XComponentLibraryTrees.h"
#include "gui/editors/XLibrarySearchResult.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The inside of the component library: the tree of the open editor's
    library context, a search box over that tree's entries and, in the
    maker's own editions, two buttons that organise the system tree by
    manufacturer or by component type. It is the drag container of the
    entries the user drags into an editor.

    Contexts: 0 nothing, 1 system tree, 2 DSP tree, 3 control-logic tree,
    4 panel tree, 5 presets tree; other values leave the shown tree alone.
    Setting another context ends a running search.

    A search starts with Return in the box or any text typed into it, and
    lists the context's search copies that contain the text in any letter
    case; it ends with Escape, "Done" or an empty box.

    The preset entries follow the attached preset container, whose listener
    the display is while attached. The trees are built when the display is
    made (see XComponentLibraryTrees). Message thread only.
*/
class XComponentSelectionDisplay : public juce::Component,
                                   public juce::DragAndDropContainer,
                                   private XProjectPresetContainerListener,
                                   private juce::Button::Listener,
                                   private juce::TextEditor::Listener
{
public:
    /** Builds the trees for the running edition and the settings. */
    XComponentSelectionDisplay();
    explicit XComponentSelectionDisplay (const XLibraryScope& scope);
    ~XComponentSelectionDisplay() override;

    /** Shows the tree of the context; the context already set does nothing. */
    void XsetLibraryContext (int context);

    /** Leaves the attached container's listeners; then attaches the new one
        (joining its listeners and rebuilding the preset entries from it).
        Null rebuilds them as "No Preset Defined", so no entry keeps pointing
        into a project that is closing. */
    void XsetPresetContainer (XProjectPresetContainer* container);

    /** 0 shows the tree, 1 hides it; other values do nothing. */
    void XsetOnlineMode (int mode);

    /** Writes the trees' open states into the settings record. */
    void XsaveTreeOpenStates() const  { trees.XsaveTreeOpenStates(); }

    int XgetLibraryContext() const noexcept  { return context; }
    bool XisSearchActive() const noexcept    { return searchActive; }

    XComponentLibraryTrees& getTrees() noexcept  { return trees; }
    juce::TreeView& getTreeView() noexcept       { return tree; }

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void XpresetsChanged (XProjectPresetContainer* container) override;
    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    void xshowContextTree();
    void xstartSearch();
    void xendSearch();
    void xsearch (const juce::String& text);
    void xorganise (bool byManufacturer);
    void xupdateOrganiseButtons();
    bool xshowsOrganiseButtons() const noexcept;

    const XLibraryScope scope;
    XProjectPresetContainer* presetContainer = nullptr;
    juce::TreeView tree;
    XComponentLibraryTrees trees;
    XLibrarySearchResult searchResult;
    bool organiseByManufacturer = true;
    bool searchActive = false;
    int context = 0;
    const juce::OwnedArray<XTreeLeafItem>* searchList = nullptr;
    juce::Label searchLabel;
    juce::TextButton doneButton;
    juce::TextEditor searchEditor;
    juce::TextButton manufacturerButton, typeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XComponentSelectionDisplay)
};
