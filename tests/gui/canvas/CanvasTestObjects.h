#pragma once

#include "gui/canvas/XGUIComponent.h"
#include "model/XNamedComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The smallest whole canvas object: a component that shows the name of its
    named model in a label, relays its requests to its listeners as a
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
        addAndMakeVisible (nameLabel);
        nameLabel.setColour (juce::Label::backgroundColourId, juce::Colours::white);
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
        nameLabel.setText (shownName, juce::dontSendNotification);
        repaint();
    }

    void XobtainDataFromModel() override
    {
        journal.add ("obtain");

        if (auto* named = dynamic_cast<XNamedComponent*> (XgetDataModel()))
            shownName = named->XgetName();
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

    void resized() override   { nameLabel.setBounds (getLocalBounds()); }

    /** A name change the object makes to its model by itself in design mode. */
    void renameModelInDesignMode (const juce::String& newName)
    {
        applyUndoableModelEdit ([this, newName]
        {
            if (auto* named = dynamic_cast<XNamedComponent*> (XgetDataModel()))
            {
                named->XreplaceName (newName);
                named->XsetModified (true);
            }
        });
    }

    using XGUIComponent::cacheOwningContainer;

    bool offersPopup = true;
    std::vector<std::pair<int, juce::String>> popupItems;
    juce::String shownName;
    juce::Label nameLabel;

private:
    juce::StringArray& journal;
};
