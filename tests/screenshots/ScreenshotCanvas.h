#pragma once

#include "gui/canvas/XCanvasEditor.h"
#include "gui/canvas/XGUIConnectivityComponent.h"
#include "gui/canvas/XGUIIO.h"
#include "gui/canvas/XGUILink.h"
#include "gui/canvas/XGUIStyle.h"
#include "model/XConnectivityComponent.h"
#include "model/XIO.h"

#include <map>

/**
    A grey picture that is its own canvas editor: the views shown on it are
    found by their models' component identifiers, so pins join their cables,
    and the cables they make are put on it.

    A subclass that holds the models calls deleteViews in its destructor, so
    the views go first.
*/
class ScreenshotCanvas : public juce::Component,
                         public XBaseObject,
                         public XCanvasEditor
{
public:
    ScreenshotCanvas (int width, int height, int selectedCount = 0)
        : numSelected (selectedCount)
    {
        XGUIStyle::XbuildSharedResources();
        setSize (width, height);
    }

    ~ScreenshotCanvas() override
    {
        deleteViews();
        XGUIStyle::XreleaseSharedResources();
    }

    void paint (juce::Graphics& g) override                          { g.fillAll (juce::Colour (0xffd8dde2)); }

    juce::Component& getCanvasComponent() override                 { return *this; }

    void addCanvasChild (XGUIComponent* object) override
    {
        if (auto* shown = dynamic_cast<juce::Component*> (object))
            addAndMakeVisible (shown);
    }

    void removeCanvasChild (XGUIComponent* object) override
    {
        if (auto* shown = dynamic_cast<juce::Component*> (object))
            removeChildComponent (shown);
    }

    XBaseObject* findChildByComponentID (juce::uint16 id) override
    {
        const auto found = byID.find (id);
        return found != byID.end() ? found->second : nullptr;
    }

    int getEditingMode() override                                  { return 1; }
    int getNumSelectedComponents() override                        { return numSelected; }
    void moveToDisplayPosition (XGUIComponent*, int) override {}

protected:
    void deleteViews()
    {
        for (auto* view : views)
            view->XhideThumbs();

        views.clear();
    }

    /** Shows an initialised view, found by its model's identifier from now on. */
    XGUIConnectivityComponent& addView (XGUIConnectivityComponent& view, XConnectivityComponent& model)
    {
        addAndMakeVisible (view);
        byID[model.XgetComponentID()] = &view;
        view.XrefreshFromDataModel();
        return view;
    }

    /** Links an output of one model to an input of another; the cable the
        source view's pin makes for it. */
    static XGUILink* connect (XConnectivityComponent& from, int out, XConnectivityComponent& to, int in,
                              XGUIConnectivityComponent& fromView)
    {
        from.XgetOutputPoint (out)->XcreateNewOutputLink (from.XgetComponentID(), out, to.XgetComponentID(), in);
        return fromView.XgetOutputIO (out)->getOutputLinks().getLast();
    }

    static XGUILink* connect (XGUIConnectivityComponent& from, int out, XGUIConnectivityComponent& to, int in)
    {
        return connect (*dynamic_cast<XConnectivityComponent*> (from.XgetDataModel()), out,
                        *dynamic_cast<XConnectivityComponent*> (to.XgetDataModel()), in, from);
    }

    // The views go before the models.
    juce::OwnedArray<XGUIConnectivityComponent> views;

private:
    std::map<juce::uint16, XBaseObject*> byID;
    int numSelected;
};
