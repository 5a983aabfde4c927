#pragma once

#include "XFakeCanvasEditor.h"
#include "XFakeMessageBoxPresenter.h"
#include "XLinkTestObjects.h"
#include "XRecordingGUIComponentListener.h"
#include "XScopedTextTables.h"
#include "../widgets/WidgetTestHelpers.h"

#include "containers/XProjectContainer.h"
#include "containers/XUndoEntry.h"
#include "gui/canvas/XGUIConnectivityComponent.h"
#include "gui/canvas/XGUIIO.h"
#include "gui/canvas/XGUILink.h"
#include "gui/canvas/CanvasDragState.h"
#include "gui/widgets/XDragAndDropData.h"

#include <gtest/gtest.h>

/**
    A module that walks its outputs for the signal-loop check, as the
    compilable modules do: a component already visited with the mark answers
    true, the start component false.
*/
class XWalkingModule final : public XTestConnectable
{
public:
    bool XcheckLoopFree (XConnectivityComponent* startComponent, int flag, juce::int64 walkMark) override
    {
        if (visitMark == walkMark)
            return true;

        visitMark = walkMark;

        if (startComponent == this)
            return false;

        for (auto* point : getOutputPoints())
            if (point != nullptr && ! point->XisLoopFree (startComponent, flag, walkMark))
                return false;

        return true;
    }

    /** A point made outside the factory: it has no canvas class (9999999). */
    XIO* addPointWithoutCanvas (int direction)
    {
        auto point = std::make_unique<XIO>();
        point->XsetParentObject (this);
        point->setDirection (direction);
        auto* added = point.get();

        if (direction == XIO::output)
        {
            point->setNumber (getOutputPoints().size());
            appendOutputPoint (std::move (point));
        }
        else
        {
            point->setNumber (getInputPoints().size());
            appendInputPoint (std::move (point));
        }

        setPointCounts (getInputPoints().size(), getOutputPoints().size());
        return added;
    }

    /** Takes the input at the index out of the list (its links first) and deletes it. */
    void removeInput (int index)
    {
        juce::Array<XIO*> inputs, outputs;
        juce::OwnedArray<XIO> none;

        for (auto* point : getInputPoints())
            if (point != getInputPoints()[index])
                inputs.add (point);

        for (auto* point : getOutputPoints())
            outputs.add (point);

        getInputPoints()[index]->XremoveAllLinks();
        replacePointLists (inputs, outputs, none);
    }

    /** Puts a new plain input in front of the others. */
    void insertInputAtFront()
    {
        auto created = XBaseObject::XcreateObject (XIO::plainPointTypeID, this);
        juce::OwnedArray<XIO> made;
        made.add (dynamic_cast<XIO*> (created.release()));
        juce::Array<XIO*> inputs { made.getFirst() }, outputs;

        for (auto* point : getInputPoints())
            inputs.add (point);

        for (auto* point : getOutputPoints())
            outputs.add (point);

        replacePointLists (inputs, outputs, made);
    }

    using XConnectivityComponent::replacePointLists;

private:
    juce::int64 visitMark = -1;
};

/** The editor's side of the tests: it notes every call and carries out the
    selection (pins and cables alone), the undo groups of a drop and the
    moves of selected cables, pushing a modify entry of each when a move
    begins, as the editors do. */
class XPinTestEditor final : public XRecordingGUIComponentListener
{
public:
    XPinTestEditor (juce::StringArray& journalToUse, XUndoableContainer& containerToUse)
        : XRecordingGUIComponentListener ("editor", journalToUse), container (containerToUse) {}

    void XguiMultiObjectUndoRequestHandler (bool open) override
    {
        XRecordingGUIComponentListener::XguiMultiObjectUndoRequestHandler (open);

        if (open)
            container.XstartMultiObjectUndo();
        else
            container.XendMultiObjectUndo();
    }

    void XguiIOSelectRequestHandler (XGUIComponent* pin) override
    {
        XRecordingGUIComponentListener::XguiIOSelectRequestHandler (pin);
        selectAlone (pin);
    }

    void XguiIOToggleSelectRequestHandler (XGUIComponent* pin) override
    {
        XRecordingGUIComponentListener::XguiIOToggleSelectRequestHandler (pin);
        toggle (pin);
    }

    void XguiLinkSelectRequestHandler (XGUIComponent* cable) override
    {
        XRecordingGUIComponentListener::XguiLinkSelectRequestHandler (cable);
        selectAlone (cable);
    }

    void XguiLinkMultipleSelectRequestHandler (XGUIComponent* cable) override
    {
        XRecordingGUIComponentListener::XguiLinkMultipleSelectRequestHandler (cable);
        selected.addIfNotAlreadyThere (cable);
        cable->XsetSelected (true);
    }

    void XguiLinkRemovedHandler (XGUIComponent* cable) override
    {
        XRecordingGUIComponentListener::XguiLinkRemovedHandler (cable);
        selected.removeFirstMatchingValue (cable);
    }

    void XguiMoveBeginHandler() override
    {
        XRecordingGUIComponentListener::XguiMoveBeginHandler();
        container.xpushUndoGroupStart();

        for (auto* object : selected)
        {
            container.XpushUndoBuffer (XUndoEntry::modify, object->XgetDataModel());
            object->XbeginMove();
        }
    }

    void XguiMoveByHandler (int dx, int dy, int dw, int dh) override
    {
        XRecordingGUIComponentListener::XguiMoveByHandler (dx, dy, dw, dh);

        for (auto* object : selected)
            object->XmoveBy (dx, dy, dw, dh, true);
    }

    void XguiMoveEndHandler() override
    {
        XRecordingGUIComponentListener::XguiMoveEndHandler();

        for (auto* object : selected)
            object->XendMove();
    }

    /** Select requests given in the order they came, by short name. */
    juce::Array<XGUIComponent*> selected;

private:
    void selectAlone (XGUIComponent* object)
    {
        for (auto* other : selected)
            if (other != object)
                other->XsetSelected (false);

        selected = { object };
        object->XsetSelected (true);
    }

    void toggle (XGUIComponent* object)
    {
        const bool select = ! object->XisSelected();

        if (select)
            selected.add (object);
        else
            selected.removeFirstMatchingValue (object);

        object->XsetSelected (select);
    }

    XUndoableContainer& container;
};

/**
    Modules (XWalkingModule, registered as the system component class) in a
    project container, each shown by a connectivity component on the canvas
    of an editor double in design mode, found by the cables through it.
*/
class XPinFixture : public ::testing::Test
{
protected:
    static constexpr int moduleTypeID = 70000;   // XSystemComponent

    XPinFixture()
    {
        editor.canvas.setBounds (0, 0, 640, 400);
        editor.canvas.addToDesktop (0);
        editor.canvas.setVisible (true);
    }

    ~XPinFixture() override
    {
        for (auto* view : views)
        {
            view->XhideThumbs();
            editor.removeCanvasChild (view);
        }

        views.clear();
        project.reset();
    }

    /** A module with the given plain points at the bounds, and its view. */
    XGUIModuleConnectivityComponent* addModule (juce::Rectangle<int> bounds, int inputs, int outputs,
                                                const juce::String& name = {})
    {
        auto created = createObjectAs<XWalkingModule> (moduleTypeID, project.get());
        auto* model = created.get();
        project->XaddChild (std::move (created));

        for (int i = 0; i < inputs; ++i)
            model->addPoint (XIO::plainPointTypeID, XIO::input);

        for (int i = 0; i < outputs; ++i)
            model->addPoint (XIO::plainPointTypeID, XIO::output);

        model->setPosition (bounds.getX(), bounds.getY());
        model->setSize (bounds.getWidth(), bounds.getHeight());
        model->XsetName (name);
        project->XclearUndoBuffer();
        return show (*model);
    }

    /** The view of a model, placed on the canvas as the editors place it. */
    template <typename ViewType = XGUIModuleConnectivityComponent>
    ViewType* show (XConnectivityComponent& model)
    {
        auto* view = new ViewType (&model);
        view->XsetParentObject (&editor);
        view->XobjectInitialize();
        views.add (view);
        editor.canvas.addAndMakeVisible (view);
        editor.addCanvasChild (view);
        editor.modelChildren[model.XgetComponentID()] = view;
        view->XrefreshFromDataModel();
        return view;
    }

    static XWalkingModule& modelOf (XGUIConnectivityComponent& view)
    {
        return *dynamic_cast<XWalkingModule*> (view.XgetDataModel());
    }

    /** A link created from output `out` of one view's model to input `in` of another's, and its cable. */
    static XGUILink* connect (XGUIConnectivityComponent& from, int out, XGUIConnectivityComponent& to, int in)
    {
        auto& source = modelOf (from);
        source.XgetOutputPoint (out)->XcreateNewOutputLink (source.XgetComponentID(), out, modelOf (to).XgetComponentID(), in);
        auto* pin = from.XgetOutputIO (out);
        return pin != nullptr ? pin->getOutputLinks().getLast() : nullptr;
    }

    /** The pin drag's payload over a target, as the library hands it on. */
    juce::DragAndDropTarget::SourceDetails dragOf (juce::Component& source, int kind = 8)
    {
        auto* payload = new XDragAndDropData (kind);
        payload->XsetObject (&CanvasDragState::getDraggedPins());
        return { juce::var (payload), &source, {} };
    }

    /** The owner's part of a pin drag, for the pins given, selected first. */
    void startPinDrag (XGUIConnectivityComponent& owner, std::initializer_list<XGUIIO*> pins, int direction)
    {
        for (auto* pin : pins)
            pin->XsetSelected (true);

        CanvasDragState::getDraggedPins().clear();
        owner.XgetSelectedIOPointInfo (direction);
    }

    juce::Image snapshot()
    {
        return editor.canvas.createComponentSnapshot (editor.canvas.getLocalBounds(), true, 1.0f);
    }

    juce::MouseEvent eventAt (juce::Component& component, juce::Point<int> pressedAt, juce::Point<int> now,
                              juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        const auto time = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), now.toFloat(), modifiers, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, time, pressedAt.toFloat(), time, 1, now != pressedAt };
    }

    juce::ScopedJuceInitialiser_GUI gui;
    XScopedTextTables texts;
    XFakeMessageBoxPresenter presenter;
    XScopedClassRegistration points { "XIO", makePlainCreator<XIO>() };
    XScopedClassRegistration links { "XLink", makePlainCreator<XLink>() };
    XScopedClassRegistration modules { "XSystemComponent", makePlainCreator<XWalkingModule>() };
    std::unique_ptr<XProjectContainer> project = createObjectAs<XProjectContainer> (130001);
    juce::StringArray journal;
    XPinTestEditor listener { journal, *project };
    XFakeCanvasEditor editor { &listener };
    juce::OwnedArray<XGUIConnectivityComponent> views;
};
