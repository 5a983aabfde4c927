/*
 * Shows the properties of the selected objects as a sheet of labels and widgets, one pair per
 * catalogue property, built once and then shown, hidden and refilled. The show methods store the
 * objects and flags; xfillProperties lets the objects write into a shared table,
 * xrefreshProperties picks the visible rows and loads their widgets, and xlayoutRows places them
 * and leaves the section heights for paint. An edit arrives in XpropertyDataChangedHandler, is
 * written to the objects, and the table is filled again from them. Objects and undo container are
 * held by references that turn null when the target is deleted, so they are tested before use.
 */
#include "gui/editors/XObjectPropertyDisplay.h"
#include "gui/widgets/TextFitting.h"

#include "containers/XUndoEntry.h"
#include "containers/XUndoableContainer.h"
#include "foundation/XSystemSettings.h"
#include "gui/canvas/XGUIIO.h"
#include "gui/canvas/XGUILink.h"
#include "gui/canvas/XGUISizableComponent.h"
#include "gui/widgets/XBaseActionButton.h"
#include "gui/widgets/XBaseActionList.h"
#include "gui/widgets/XBasePercentageBar.h"
#include "gui/widgets/XBooleanCheckBox.h"
#include "gui/widgets/XChoiceComboBoxes.h"
#include "gui/widgets/XColorComboBox.h"
#include "gui/widgets/XFileSelectionBox.h"
#include "gui/widgets/XNumberInputTextBox.h"
#include "gui/widgets/XStringInputTextBox.h"
#include "model/XIO.h"
#include "text/XTextTables.h"

using namespace XPropertyCatalogue;

namespace
{
    constexpr int basicButtonRow = 776;      // "Show Basic Properties"
    constexpr int advancedButtonRow = 777;   // "Show Advance Properties"
    constexpr int basicHintRow = 54;
    constexpr int advancedHintRow = 55;

    const juce::Colour sheetBackground { 0xffbfc6cd };
    const juce::Colour labelText { 0xff4d4d4d };
    const juce::Colour sectionOutline { 0xffdddddd };
    const juce::Colour sectionTitle { 0xff323232 };
    const juce::Colour otherViewBackground { 0xffd3d3d3 };
    const juce::Colour otherViewText { 0xff555555 };

    constexpr int imageFileProperty = 31;
    constexpr juce::juce_wchar passwordBullet = 0x2022;

    // The kind fixes the widget class, and the static_casts in the constructor and in
    // xupdatePropertyEditor rely on this mapping without a check, so they have to change together.
    // A kind not listed, usageBar among them, becomes a percentage bar.
    std::unique_ptr<XPropertyInputBox> makeWidget (int kind)
    {
        switch (kind)
        {
            case stringText:     return std::make_unique<XStringInputTextBox>();
            case multilineText:  return std::make_unique<XMultilineInputTextBox>();
            case int32Number:    return std::make_unique<XInt32InputTextBox>();
            case int64Number:    return std::make_unique<XInt64InputTextBox>();
            case colour:         return std::make_unique<XColorComboBox>();
            case numberChoice:   return std::make_unique<XNumberComboBox>();
            case textChoice:     return std::make_unique<XStringComboBox>();
            case booleanChoice:  return std::make_unique<XBooleanComboBox>();
            case checkBox:       return std::make_unique<XBooleanCheckBox>();
            case dateText:           return std::make_unique<XDateSelectorBox>();
            case timeText:           return std::make_unique<XTimeSelectorBox>();
            case file:           return std::make_unique<XFileSelectionBox>();
            case actionButton:   return std::make_unique<XBaseActionButton>();
            case actionList:     return std::make_unique<XBaseActionList>();
            default:             return std::make_unique<XBasePercentageBar>();
        }
    }

    // The on and off colours are set alike, so the button's toggle state does not change how it
    // looks.
    void setViewColours (juce::TextButton& button, juce::Colour background, juce::Colour text)
    {
        button.setColour (juce::TextButton::buttonColourId, background);
        button.setColour (juce::TextButton::buttonOnColourId, background);
        button.setColour (juce::TextButton::textColourOffId, text);
        button.setColour (juce::TextButton::textColourOnId, text);
    }

    bool showsAdvanced()
    {
        return XSystemSettings::XgetSystemSettings().advancedProperties;
    }
}

//==============================================================================
XObjectPropertyDisplay::XObjectPropertyDisplay()
{
    basicButton.setButtonText (XUtility::XgetGUIText (basicButtonRow));
    basicButton.setTooltip (XUtility::XgetHintText (basicHintRow));
    basicButton.addListener (this);
    addAndMakeVisible (basicButton);
    advancedButton.setButtonText (XUtility::XgetGUIText (advancedButtonRow));
    advancedButton.setTooltip (XUtility::XgetHintText (advancedHintRow));
    advancedButton.addListener (this);
    addAndMakeVisible (advancedButton);
    xcolourViewButtons();

    // Each property gets its label and widget here, shown or not. The index into these arrays is
    // the property ID, and later updates only change widgets that already exist.
    for (int p = 0; p < numProperties; ++p)
    {
        const auto& descriptor = get (p);
        auto& label = labels[(size_t) p];
        label.setFont (juce::Font (12.0f, juce::Font::plain));
        label.setJustificationType (juce::Justification::centredRight);
        label.setColour (juce::Label::textColourId, labelText);
        label.setText (XPropertyCatalogue::getLabel (p), juce::dontSendNotification);
        label.setTooltip (XPropertyCatalogue::getTooltip (p));
        addChildComponent (label);

        auto widget = makeWidget (descriptor.kind);
        // The pool groups plain pointers by kind, and widgetIndex is the place within the group:
        // the third widget of a kind gets 2. Ownership moves into widgets at the end of the loop,
        // which leaves the pooled pointer valid.
        auto& pool = pools[(size_t) descriptor.kind];
        widgetIndex[(size_t) p] = (int) pool.size();
        pool.push_back (widget.get());
        // -1 marks a row that has no place in the layout. The initial height stays, except for an
        // action list, whose height follows its items.
        rowTop[(size_t) p] = -1;
        rowHeight[(size_t) p] = getInitialRowHeight (descriptor.kind);

        // A fixed list does not depend on the shown object and is loaded once. For the choice
        // kinds, 0 means that the choices come with the table entry and are set again on each
        // update.
        if (descriptor.fixedList != 0)
        {
            const auto& list = getFixedList (descriptor.fixedList);
            static_cast<XBaseComboBox&> (*widget).XsetItemList (list.texts, list.values);
        }

        // The password test comes last and its cast needs a text box, so a property that
        // isPassword accepts has to be of a kind that makeWidget builds as one.
        if (descriptor.kind == file && p == imageFileProperty)
            static_cast<XFileSelectionBox&> (*widget).XsetFilePattern (".png");
        else if (descriptor.kind == actionList)
            static_cast<XBaseActionList&> (*widget).XsetKeepLastItem();
        else if (descriptor.kind == usageBar)
            static_cast<XBasePercentageBar&> (*widget).XsetThresholds (0.9, 0.999);
        else if (isPassword (p))
            static_cast<XStringInputTextBox&> (*widget).XsetPasswordCharacter (passwordBullet);

        // Properties are added in ascending ID, which is therefore the order of the rows within a
        // section.
        sectionProperties[(size_t) descriptor.section].add (p);
        widget->XaddListener (this);
        widget->XsetPropertyID (p);
        addAndMakeVisible (widget->XgetComponent());
        widget->XsetVisible (false);
        widgets[(size_t) p] = std::move (widget);
    }
}

XObjectPropertyDisplay::~XObjectPropertyDisplay()
{
    // Done before the members are destroyed, so no widget calls back into a sheet that is half
    // gone.
    for (auto& widget : widgets)
        widget->XremoveListener (this);
}

//==============================================================================
void XObjectPropertyDisplay::XshowComponentProperties (XUndoableContainer* undo,
                                                       const juce::Array<XGUISizableComponent*>* components,
                                                       bool editable, bool editor)
{
    // A null list leaves the sheet empty. The single object is cleared as well, so that only one
    // of the two sources is in use, and the flags are set before xfillProperties because it passes
    // them to the objects.
    shownObjects.clearQuick();

    if (components != nullptr)
        for (auto* component : *components)
            shownObjects.add (component);

    listKind = ListKind::components;
    setShownObject (nullptr, undo);
    editableFlag = editable;
    editorFlag = editor;
    xfillProperties();
}

void XObjectPropertyDisplay::XshowLinkProperties (XUndoableContainer* undo, const juce::Array<XGUILink*>* links,
                                                  bool editable, bool editor)
{
    shownObjects.clearQuick();

    if (links != nullptr)
        for (auto* link : *links)
            shownObjects.add (link);

    // For undo, xwriteToList treats links like components: it saves the data model of each.
    listKind = ListKind::links;
    setShownObject (nullptr, undo);
    editableFlag = editable;
    editorFlag = editor;
    xfillProperties();
}

void XObjectPropertyDisplay::XshowIOProperties (XUndoableContainer* undo, const juce::Array<XGUIIO*>* pins,
                                                bool editable, bool editor)
{
    shownObjects.clearQuick();

    if (pins != nullptr)
        for (auto* pin : *pins)
            shownObjects.add (pin);

    // This kind is what allows xwriteToList to cast the entries back to XGUIIO, so it has to
    // change together with the contents of the list.
    listKind = ListKind::pins;
    setShownObject (nullptr, undo);
    editableFlag = editable;
    editorFlag = editor;
    xfillProperties();
}

void XObjectPropertyDisplay::XshowObjectProperties (XUndoableContainer* undo, XComponent* object,
                                                    bool editable, bool editor)
{
    shownObjects.clearQuick();
    // listKind keeps its old value here, which has no effect: xwriteToList reads it, and that runs
    // only for a list with entries.
    setShownObject (object, undo);
    editableFlag = editable;
    editorFlag = editor;
    xfillProperties();
}

void XObjectPropertyDisplay::setShownObject (XComponent* object, XUndoableContainer* undo)
{
    singleObject = object;
    undoContainer = undo;
    // Remembers that a pointer was given, because the reference itself turns null once its target
    // is deleted.
    objectGiven = object != nullptr;
    undoContainerGiven = undo != nullptr;
}

bool XObjectPropertyDisplay::hasLostShownObject() const noexcept
{
    // Tells a deleted target from one that was never given. With an object and no undo container
    // this stays false until the object is deleted; the absent container does not count. Entries
    // of shownObjects are not looked at.
    return (objectGiven && singleObject == nullptr) || (undoContainerGiven && undoContainer == nullptr);
}

bool XObjectPropertyDisplay::isShowing (const XGUIComponent* object) const
{
    for (const auto& shown : shownObjects)
        if (shown.get() == object)
            return true;

    return false;
}

void XObjectPropertyDisplay::xfillProperties()
{
    // The live objects all write into the same emptied table, so one entry can stand for several
    // of them; XisMultiple and XisEqual tell later whether it does and whether their values agree.
    table.Xreset();
    xclearShownFlags();

    for (auto& object : shownObjects)
        if (auto* live = object.get())
            live->XfillPropertyList (table, editableFlag, editorFlag);

    if (auto* object = singleObject.get())
        object->XfillPropertyList (table, editableFlag, editorFlag);

    xrefreshProperties();
}

void XObjectPropertyDisplay::xclearShownFlags()
{
    // xrefreshProperties only sets section flags to true, so without this reset a section that
    // lost its last row would stay visible.
    sectionShown.fill (false);
    rowShown.fill (false);
}

void XObjectPropertyDisplay::xrefreshProperties()
{
    const auto advanced = showsAdvanced();

    for (int p = 0; p < numProperties; ++p)
    {
        const auto& entry = *table.XgetEntry (p);
        const auto& descriptor = get (p);
        // The table itself is not filtered, so a switch between basic and advanced view needs no
        // new values from the objects. Widgets of rows that stay hidden are not updated.
        rowShown[(size_t) p] = entry.XhasValue() && (advanced || ! descriptor.advancedOnly);

        if (rowShown[(size_t) p])
        {
            sectionShown[(size_t) descriptor.section] = true;
            xupdatePropertyEditor (p, entry);
        }
    }

    // Comes after the loop because loading an action list changes its row height.
    xlayoutRows();
    repaint();
}

void XObjectPropertyDisplay::xupdatePropertyEditor (int property, const XObjectPropertyEntry& entry)
{
    const auto& descriptor = get (property);
    auto& widget = *widgets[(size_t) property];
    const auto& value = entry.XgetValue();

    // The choices are set before the value below, which is picked from them.
    if ((descriptor.kind == numberChoice || descriptor.kind == textChoice) && descriptor.fixedList == 0)
        static_cast<XBaseComboBox&> (widget).XsetItemList (entry.XgetChoiceTexts(), entry.XgetChoiceValues());

    // A writable entry can be edited when it comes from one object; when it comes from several,
    // only if the property has multiEdit set.
    widget.XsetEnabled (! entry.XisReadOnly() && (! entry.XisMultiple() || descriptor.multiEdit));
    widget.XsetMultiSelection (entry.XisMultiple(), entry.XisEqual());

    // The multiline, date and time boxes are set through XStringInputTextBox, so their classes
    // have to derive from it.
    switch (descriptor.kind)
    {
        case stringText:
        case multilineText:
        case dateText:
        case timeText:          static_cast<XStringInputTextBox&> (widget).XsetValue (value.toString()); break;
        case int32Number:   static_cast<XInt32InputTextBox&> (widget).XsetValue ((int) value); break;
        case int64Number:   static_cast<XInt64InputTextBox&> (widget).XsetValue ((juce::int64) value); break;
        case colour:        static_cast<XColorComboBox&> (widget).XsetValue (value.toString()); break;
        case numberChoice:  static_cast<XNumberComboBox&> (widget).XsetValue ((int) value); break;
        case textChoice:    static_cast<XStringComboBox&> (widget).XsetSelectedText (value.toString()); break;
        case booleanChoice: static_cast<XBooleanComboBox&> (widget).XsetValue ((bool) value); break;
        case checkBox:      static_cast<XBooleanCheckBox&> (widget).XsetValue ((bool) value); break;
        case file:          static_cast<XFileSelectionBox&> (widget).XsetFileName (value.toString()); break;
        case actionButton:  static_cast<XBaseActionButton&> (widget).XsetText (value.toString()); break;
        case usageBar:      static_cast<XBasePercentageBar&> (widget).XsetValue ((double) value); break;
        case actionList:
        {
            // The copy in the member keeps the array alive after the table is reset; items points
            // into that copy. Each item adds 35 pixels, up to maxItems, to a base of 18: two items
            // give 88, and an empty list or a value that is no array gives 18.
            controlListItems = value;
            const auto* items = controlListItems.getArray();
            static_cast<XBaseActionList&> (widget).XsetItems (items);
            rowHeight[(size_t) property] = 35 * (items != nullptr ? juce::jmin (items->size(), XBaseActionList::maxItems) : 0) + 18;
            break;
        }
        default: break;
    }
}

//==============================================================================
void XObjectPropertyDisplay::XsetSheetSize (int width, int newHeightHint)
{
    // Both are kept because each refresh runs the layout again without being given a size.
    sheetWidth = width;
    heightHint = newHeightHint;
    xlayoutRows();
}

void XObjectPropertyDisplay::xsetRowHidden (int property)
{
    rowTop[(size_t) property] = -1;
    widgets[(size_t) property]->XsetVisible (false);
    labels[(size_t) property].setVisible (false);
}

void XObjectPropertyDisplay::xlayoutRows()
{
    const auto width = sheetWidth;
    // With width 300 the label column is 288 / 3 = 96, widgets start at 121 and are 157 wide,
    // ending at 278. In general they end at width - 22, and the label, starting at 5, ends where
    // the widget begins. From width 312 on, the column stays at 100.
    const auto labelColumn = juce::jlimit (40, 100, (width - 12) / 3);
    const auto widgetX = labelColumn + 25;
    const auto widgetWidth = width - labelColumn - 47;

    basicButton.setBounds (0, 0, width / 2, 20);
    advancedButton.setBounds (width / 2, 0, width / 2, 20);

    auto y = firstRowTop;

    for (int s = 0; s < numSections; ++s)
    {
        sectionHeight[(size_t) s] = 0;

        // A hidden section takes no room, not even sectionGap. Its rows are hidden one by one
        // because they may still be visible from the last layout.
        if (! sectionShown[(size_t) s])
        {
            for (auto p : sectionProperties[(size_t) s])
                xsetRowHidden (p);

            continue;
        }

        for (auto p : sectionProperties[(size_t) s])
        {
            if (! rowShown[(size_t) p])
            {
                xsetRowHidden (p);
                continue;
            }

            auto& widget = *widgets[(size_t) p];
            const auto height = rowHeight[(size_t) p];
            widget.XsetVisible (true);

            // An action list starts at 10 rather than beside its label, and ends at width - 22
            // like the other widgets.
            if (get (p).kind == actionList)
                widget.XsetBounds (10, y, width - 32, height);
            else
                widget.XsetBounds (widgetX, y, widgetWidth, height);

            rowTop[(size_t) p] = y;
            labels[(size_t) p].setBounds (5, y, labelColumn + 20, labelHeight);
            labels[(size_t) p].setVisible (true);
            y += height + rowGap;
            // Adds the same step as y, because paint works out the section positions from these
            // sums.
            sectionHeight[(size_t) s] += height + rowGap;
        }

        y += sectionGap;
    }

    auto height = y - 22;

    // Less than 20 pixels counts as nothing to show: the height becomes 0 and the view buttons
    // disappear with the rows.
    if (height < 20)
        height = 0;

    // A sheet taller than the hint is 12 pixels narrower. With width 300 and hint 400, a height of
    // 401 gives 288 and a height of 400 gives 300; the widgets, ending at 278, fit both.
    setBounds (0, 0, height > heightHint ? width - 12 : width, height);
}

void XObjectPropertyDisplay::paint (juce::Graphics& g)
{
    g.fillAll (sheetBackground);
    g.setFont (11.0f);
    // Not getWidth(), which may be 12 pixels less than the width the rows were laid out for.
    const auto width = sheetWidth;
    // Has to advance exactly as xlayoutRows does, by section height plus sectionGap and for shown
    // sections only, or the boxes drift away from their rows. After a first section of height 60
    // the next box starts at 83 + sectionGap.
    auto y = 23;

    for (int s = 0; s < numSections; ++s)
    {
        if (! sectionShown[(size_t) s])
            continue;

        g.setColour (sectionOutline);
        // The box is 24 pixels taller than its rows, which leaves room for the title line at its
        // top.
        g.drawRoundedRectangle (5.0f, (float) y, (float) (width - 10), (float) (sectionHeight[(size_t) s] + 24), 5.0f, 2.0f);
        g.setColour (sectionTitle);
        TextFitting::draw (g, getSectionTitle (s), { 10, y + 3, width - 20, 15 }, juce::Justification::centredLeft);
        y += sectionHeight[(size_t) s] + sectionGap;
    }
}

//==============================================================================
void XObjectPropertyDisplay::xcolourViewButtons()
{
    // Reads the stored setting, so a change has to be stored before this is called. The button of
    // the current view takes the sheet's own background colour.
    const auto advanced = showsAdvanced();
    auto& current = advanced ? advancedButton : basicButton;
    auto& other = advanced ? basicButton : advancedButton;
    setViewColours (current, sheetBackground, juce::Colours::black);
    setViewColours (other, otherViewBackground, otherViewText);
}

void XObjectPropertyDisplay::buttonClicked (juce::Button* button)
{
    if (button != &basicButton && button != &advancedButton)
        return;

    // Stored first, because the colours and the refresh below both read it. The choice belongs to
    // the system settings and not to this sheet.
    XSystemSettings::XgetSystemSettings().advancedProperties = (button == &advancedButton);
    xcolourViewButtons();
    xclearShownFlags();
    xrefreshProperties();
}

//==============================================================================
void XObjectPropertyDisplay::XpropertyDataChangedHandler (int property, const juce::var& value)
{
    // The value may live in the table that the edit refills.
    const auto newValue = value;

    auto* undo = undoContainer.get();

    // The undo container is optional: without one the edit is still made, but not recorded.
    if (undo != nullptr)
    {
        undo->xpushUndoGroupStart();
        undo->XstartMultiObjectUndo();
    }

    // Emptied before the write, because each object fills the table again right after its own
    // write and old entries would mix with the new ones.
    table.Xreset();
    xclearShownFlags();

    // The list takes precedence if it has entries, even when their objects are all gone; then
    // nothing is written.
    if (! shownObjects.isEmpty())
        xwriteToList (property, newValue);
    else if (auto* object = singleObject.get())
    {
        object->XsetPropertyValue (property, newValue);
        object->XfillPropertyList (table, editableFlag, editorFlag);
    }

    // Read again: what the edit ran may have deleted the container.
    if (auto* stillThere = undoContainer.get())
        stillThere->XendMultiObjectUndo();

    // Shows what the objects now report, which need not be the value that was typed.
    xrefreshProperties();
}

void XObjectPropertyDisplay::xwriteToList (int property, const juce::var& value)
{
    for (auto& object : shownObjects)
    {
        // Looked up only when its turn comes, since writing to an earlier object may have deleted
        // this one. The undo container is read again for the same reason.
        auto* live = object.get();

        if (live == nullptr)
            continue;

        if (auto* undo = undoContainer.get())
        {
            XBaseObject* saved = live->XgetDataModel();

            // A pin is saved through the parent object of its model, not through its own data
            // model.
            if (listKind == ListKind::pins)
            {
                auto* point = static_cast<XGUIIO*> (live)->getModelIO();
                saved = point != nullptr ? point->XgetParentObject() : nullptr;
            }

            // Pushed before the write, so that undo gets the old state. Without an object to save,
            // the value is still written, only without an undo entry.
            if (saved != nullptr)
                undo->XpushUndoBuffer (XUndoEntry::modify, saved);
        }

        live->XsetPropertyValue (property, value);
        live->XfillPropertyList (table, editableFlag, editorFlag);
    }
}
