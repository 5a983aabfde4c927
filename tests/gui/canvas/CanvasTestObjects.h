#pragma once

#include "gui/canvas/XGUIComponent.h"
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

    void resized() override   { label.setBounds (getLocalBounds()); }

    /** A change the object makes to its model by itself in design mode. */
    void recolourModelInDesignMode (const juce::String& colour)
    {
        applyUndoableModelEdit ([this, colour]
        {
            if (auto* model = XgetDataModel())
                model->XsetPropertyValue (componentColourRow, colour);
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
