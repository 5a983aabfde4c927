#pragma once

#include "gui/editors/XPropertyCatalogue.h"
#include "gui/widgets/XPropertyInputBox.h"
#include "model/XObjectPropertyTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

class XComponent;
class XGUIComponent;
class XGUIIO;
class XGUILink;
class XGUISizableComponent;
class XUndoableContainer;

/**
    The property sheet: the properties of what the active editor has
    selected (canvas components, else cables, else pins, else the editor's
    own object), one row per property in titled section boxes. A row shows
    when at least one object supplies its property, with "<-->" where their
    values differ; an edit goes to every shown object and, with an undoable
    container, is one undo step.

    Every row widget exists from construction on; showing a selection only
    refills the table and moves and loads widgets. The basic view hides the
    advanced rows (setting ADVANCE_PROPERTY).

    Nothing shown is owned: the component, cable and pin lists, the single
    object and the undo container are all held as weak references, so an
    edit never reaches an object deleted meanwhile (a row of a deleted
    object edits nothing, a deleted undo container records nothing). The
    editor that showed them clears the sheet when they go
    (hasLostShownObject). Message thread only.
*/
class XObjectPropertyDisplay : public juce::Component,
                               private juce::Button::Listener,
                               private XPropertyInputBoxListener
{
public:
    static constexpr int firstRowTop = 40;
    static constexpr int sectionGap = 30;
    static constexpr int rowGap = 2;
    static constexpr int labelHeight = 18;

    XObjectPropertyDisplay();
    ~XObjectPropertyDisplay() override;

    //==============================================================================
    /** Shows one of the three selections (a null array shows none) or a single
        object; the flags go unchanged to every XfillPropertyList. */
    void XshowComponentProperties (XUndoableContainer* undo, const juce::Array<XGUISizableComponent*>* components,
                                   bool editable, bool editor);
    void XshowLinkProperties (XUndoableContainer* undo, const juce::Array<XGUILink*>* links, bool editable, bool editor);
    void XshowIOProperties (XUndoableContainer* undo, const juce::Array<XGUIIO*>* pins, bool editable, bool editor);
    void XshowObjectProperties (XUndoableContainer* undo, XComponent* object, bool editable, bool editor);

    //==============================================================================
    /** The panel's height and the width to lay the rows out in, then the layout. */
    void XsetSheetSize (int width, int heightHint);

    /** Places the shown rows and sizes the sheet (y − 22 high, 0 below 20). */
    void xlayoutRows();

    void paint (juce::Graphics&) override;

    /** The single object shown, or null (also once it has been deleted). */
    XComponent* getShownObject() const noexcept                 { return singleObject.get(); }

    /** True when the single object or the undo container last given has been
        deleted since: the rows still show what it held. */
    bool hasLostShownObject() const noexcept;

    /** Whether the canvas object is among the shown components, cables or pins. */
    bool isShowing (const XGUIComponent* object) const;

    //==============================================================================
    // What tests and the screenshots read.
    const XObjectPropertyTable& getTable() const noexcept      { return table; }
    bool isRowShown (int property) const noexcept              { return rowShown[(size_t) property]; }
    bool isSectionShown (int section) const noexcept           { return sectionShown[(size_t) section]; }
    int getRowTop (int property) const noexcept                { return rowTop[(size_t) property]; }
    int getRowHeight (int property) const noexcept             { return rowHeight[(size_t) property]; }
    int getWidgetIndex (int property) const noexcept           { return widgetIndex[(size_t) property]; }
    int getPoolSize (int kind) const noexcept                  { return (int) pools[(size_t) kind].size(); }
    int getNumSectionRows (int section) const noexcept         { return sectionProperties[(size_t) section].size(); }
    XPropertyInputBox& getWidget (int property) noexcept       { return *widgets[(size_t) property]; }
    juce::Label& getLabel (int property) noexcept              { return labels[(size_t) property]; }
    juce::TextButton& getBasicButton() noexcept                { return basicButton; }
    juce::TextButton& getAdvancedButton() noexcept             { return advancedButton; }

private:
    void buttonClicked (juce::Button*) override;
    void XpropertyDataChangedHandler (int property, const juce::var& value) override;

    void setShownObject (XComponent* object, XUndoableContainer* undo);
    void xfillProperties();
    void xrefreshProperties();
    void xupdatePropertyEditor (int property, const XObjectPropertyEntry& entry);
    void xclearShownFlags();
    void xcolourViewButtons();
    void xsetRowHidden (int property);

    /** Saves each object for the undo, hands it the value and lets it refill the table. */
    void xwriteToList (int property, const juce::var& value);

    juce::TextButton basicButton, advancedButton;
    XObjectPropertyTable table;
    std::array<juce::Array<int>, XPropertyCatalogue::numSections> sectionProperties;
    std::array<bool, XPropertyCatalogue::numSections> sectionShown {};
    std::array<int, XPropertyCatalogue::numSections> sectionHeight {};
    std::array<juce::Label, XPropertyCatalogue::numProperties> labels;
    std::array<bool, XPropertyCatalogue::numProperties> rowShown {};
    std::array<int, XPropertyCatalogue::numProperties> widgetIndex {};
    std::array<int, XPropertyCatalogue::numProperties> rowTop {};
    std::array<int, XPropertyCatalogue::numProperties> rowHeight {};
    std::array<std::unique_ptr<XPropertyInputBox>, XPropertyCatalogue::numProperties> widgets;
    std::array<std::vector<XPropertyInputBox*>, XPropertyCatalogue::numKinds> pools;

    /** Which list an edit goes to; only one of the three holds entries. */
    enum class ListKind { components, links, pins };
    ListKind listKind = ListKind::components;
    juce::Array<juce::WeakReference<XGUIComponent>> shownObjects;
    juce::WeakReference<XComponent> singleObject;
    juce::WeakReference<XUndoableContainer> undoContainer;
    bool objectGiven = false, undoContainerGiven = false;
    bool editableFlag = false, editorFlag = false;

    /** Keeps the control list's items alive while its box shows them. */
    juce::var controlListItems;

    int sheetWidth = 0, heightHint = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XObjectPropertyDisplay)
};
