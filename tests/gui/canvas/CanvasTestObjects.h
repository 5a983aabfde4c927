#pragma once

#include "XRecordingGUIComponentListener.h"

#include "containers/XUndoEntry.h"
#include "containers/XUndoableContainer.h"
#include "gui/canvas/XGUIComponent.h"
#include "gui/canvas/XGUIDragableComponent.h"
#include "gui/canvas/XGUINamedComponent.h"
#include "model/XSizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The smallest whole canvas object: a component that shows the component
    colour of its sizable model in a label, relays its requests to its listeners as a
    component does (bare requests), offers the popup items a test gives it,
    and writes what it is asked to do into a journal that outlives it.
*/
class XTestCanvasObject final : public juce::Component,
                                public XGUIComponent
{
public:
    XTestCanvasObject (XComponent* dataModel, juce::StringArray& journalToUse)
        : XGUIComponent (dataModel), journal (journalToUse)
    {
        addAndMakeVisible (label);
        label.setColour (juce::Label::backgroundColourId, juce::Colours::white);
    }

    void XtriggerContainerAutoSelectNewComponent (bool select) override
    {
        callListeners ([select] (XGUIComponentListener& l) { l.XguiAutoSelectNewComponentRequestHandler (select); });
    }
    void XtriggerContainerMultiObjectUndo (bool open) override
    {
        callListeners ([open] (XGUIComponentListener& l) { l.XguiMultiObjectUndoRequestHandler (open); });
    }
    void XtriggerSelectRequest() override
    {
        callListeners ([this] (XGUIComponentListener& l) { l.XguiComponentSelectRequestHandler (this); });
    }
    void XtriggerToggleSelectRequest() override
    {
        callListeners ([this] (XGUIComponentListener& l) { l.XguiComponentToggleSelectRequestHandler (this); });
    }
    void XtriggerSelectionChangeBegin() override
    {
        callListeners ([] (XGUIComponentListener& l) { l.XguiSelectionChangeBeginHandler(); });
    }
    void XtriggerMultipleSelectRequest() override
    {
        callListeners ([this] (XGUIComponentListener& l) { l.XguiComponentMultipleSelectRequestHandler (this); });
    }
    void XtriggerSelectionChangeEnd() override
    {
        callListeners ([] (XGUIComponentListener& l) { l.XguiSelectionChangeEndHandler(); });
    }
    void XtriggerDeSelectRequest() override
    {
        callListeners ([this] (XGUIComponentListener& l) { l.XguiComponentDeSelectRequestHandler (this); });
    }

    void XrefreshFromDataModel() override
    {
        XobtainDataFromModel();
        XrefreshDisplay();
    }

    void XhideThumbs() override {}

    void XrefreshDisplay() override
    {
        journal.add ("refresh");
        label.setText (shownColour, juce::dontSendNotification);
        repaint();
    }

    void XobtainDataFromModel() override
    {
        journal.add ("obtain");

        if (auto* sizable = dynamic_cast<XSizableComponent*> (XgetDataModel()))
            shownColour = sizable->getComponentColour();
    }

    bool XbuildPopupMenu (juce::PopupMenu& menu) override
    {
        for (const auto& item : popupItems)
            menu.addItem (item.first, item.second);

        return offersPopup;
    }

    void XperformPopupAction (int itemID) override
    {
        journal.add ("popup " + juce::String (itemID));
        XGUIComponent::XperformPopupAction (itemID);
    }

    void XperformThumbAction (int type, int action, double dx, double dy, int tag) override
    {
        journal.add ("thumb " + juce::StringArray { juce::String (type), juce::String (action), juce::String (dx),
                                                    juce::String (dy), juce::String (tag) }.joinIntoString (" "));
    }

    void resized() override   { label.setBounds (getLocalBounds()); }

    /** A change the object makes to its model by itself in design mode. */
    void recolourModelInDesignMode (const juce::String& colour)
    {
        applyUndoableModelEdit ([this, colour]
        {
            if (auto* dataModel = XgetDataModel())
                dataModel->XsetPropertyValue (componentColourRow, colour);
        });
    }

    static constexpr int componentColourRow = 7;

    using XGUIComponent::cacheOwningContainer;

    bool offersPopup = true;
    std::vector<std::pair<int, juce::String>> popupItems;
    juce::String shownColour;
    juce::Label label;

private:
    juce::StringArray& journal;
};

//==============================================================================
/** A named canvas object whose body fill, radial fill and name placement a
    test sets, and whose text top after painting it reads. */
class XTestNamedComponent final : public XGUINamedComponent
{
public:
    using XGUINamedComponent::XGUINamedComponent;
    using XGUINamedComponent::setFillColour;
    using XGUINamedComponent::setNamePlacement;
    using XGUINamedComponent::setRadialFill;

    int getTextTop() const noexcept     { return textTop; }
};

/** A draggable canvas object that notes its own gestures in the journal
    ("control down", ...). */
class XTestDragableComponent final : public XGUIDragableComponent
{
public:
    XTestDragableComponent (XComponent* dataModel, juce::StringArray& journalToUse)
        : XGUIDragableComponent (dataModel), journal (journalToUse) {}

    void xcontrolMouseDown (const juce::MouseEvent&) override           { journal.add ("control down"); }
    void xcontrolMouseUp (const juce::MouseEvent&) override             { journal.add ("control up"); }
    void xcontrolMouseDoubleClick (const juce::MouseEvent&) override    { journal.add ("control double click"); }
    void xcontrolMouseDrag (const juce::MouseEvent&) override           { journal.add ("control drag"); }
    void XchildDoubleClickInDesign (const juce::MouseEvent&) override   { journal.add ("child double click"); }

private:
    juce::StringArray& journal;
};

/** An editor's listener that carries the component requests out as the
    editors do: it keeps the selection, moves the selected components with
    the gestures and, given an undoable container, saves a modify entry of
    each selected model when a move begins. It notes every call as the
    recording listener does. */
class XMovingTestEditor final : public XRecordingGUIComponentListener
{
public:
    XMovingTestEditor (juce::StringArray& journalToUse, XUndoableContainer* undoContainer = nullptr)
        : XRecordingGUIComponentListener ("editor", journalToUse), container (undoContainer) {}

    void XguiComponentSelectRequestHandler (XGUIComponent* object) override
    {
        XRecordingGUIComponentListener::XguiComponentSelectRequestHandler (object);

        if (object->XisSelected())
            return;

        for (auto* other : selection)
            other->XsetSelected (false);

        selection.clearQuick();
        selection.add (object);
        object->XsetSelected (true);
    }

    void XguiComponentDeSelectRequestHandler (XGUIComponent* object) override
    {
        XRecordingGUIComponentListener::XguiComponentDeSelectRequestHandler (object);
        selection.removeFirstMatchingValue (object);
        object->XsetSelected (false);
    }

    void XguiMoveBeginHandler() override
    {
        XRecordingGUIComponentListener::XguiMoveBeginHandler();

        if (container != nullptr)
            container->xpushUndoGroupStart();

        for (auto* object : selection)
        {
            if (container != nullptr)
                container->XpushUndoBuffer (XUndoEntry::modify, object->XgetDataModel());

            object->XbeginMove();
        }
    }

    void XguiMoveByHandler (int dx, int dy, int dw, int dh) override
    {
        XRecordingGUIComponentListener::XguiMoveByHandler (dx, dy, dw, dh);

        for (auto* object : selection)
            object->XmoveBy (dx, dy, dw, dh, true);
    }

    void XguiMoveEndHandler() override
    {
        XRecordingGUIComponentListener::XguiMoveEndHandler();

        for (auto* object : selection)
            object->XendMove();
    }

private:
    XUndoableContainer* container;
};
