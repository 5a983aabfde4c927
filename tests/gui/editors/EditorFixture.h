#pragma once

#include "XComponentTestObjects.h"
#include "XFakeMessageBoxPresenter.h"
#include "XLinkTestObjects.h"
#include "XLogCapture.h"
#include "XScopedClassRegistration.h"
#include "XScopedTextTables.h"

#include "containers/XContainerClasses.h"
#include "containers/XUndoableContainer.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/canvas/XGUIConnectivityComponent.h"
#include "gui/canvas/XGUIIO.h"
#include "gui/canvas/XGUILink.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/editors/XEditorClipboard.h"
#include "gui/editors/XEditorListener.h"
#include "gui/editors/XSelectableDisplayListener.h"
#include "model/XDragableComponent.h"
#include "model/XModelClasses.h"

#include <functional>

#include <gtest/gtest.h>

/**
    The pieces of the editor tests: a container that a test may let grow
    and give a kind bit, modules that a test fills with points (one may be
    kept from deletion, one point may have no pin), a draggable component
    with a container-kind mask, listeners that note what the display and
    the editor tell, and a fixture that shows the container in an editor
    on the desktop.
*/
class XTestCanvasContainer final : public XUndoableContainer
{
public:
    static constexpr int kindBit = 2;

    explicit XTestCanvasContainer (bool growable = false)
    {
        setEnlargedOnPaste (growable);
        XsetContainerSize (600, 400);
    }

    bool XisContainerKindInMask (int kindMask) const override   { return (kindMask & kindBit) != 0; }
};

/** A module: points added by hand; removable unless kept (as a physical IO card is). */
class XTestEditorModule : public XTestConnectable
{
public:
    bool XisRemovable() override    { return ! kept; }

    /** A copy gets plain points by the counts it copied, as a module gets them from its definition. */
    bool XreConstructIOPointsFromDefinition() override
    {
        const int inputs = getInputCount(), outputs = getOutputCount();

        while (getInputPoints().size() < inputs)
            addPoint (XIO::plainPointTypeID, XIO::input);

        while (getOutputPoints().size() < outputs)
            addPoint (XIO::plainPointTypeID, XIO::output);

        return true;
    }

    /** An input made outside the factory, so it has no canvas pin. */
    XIO* addInputWithoutPin()
    {
        auto point = std::make_unique<XIO>();
        point->XsetParentObject (this);
        point->setDirection (XIO::input);
        point->setNumber (getInputPoints().size());
        auto* added = point.get();
        appendInputPoint (std::move (point));
        setPointCounts (getInputPoints().size(), getOutputPoints().size());
        return added;
    }

    bool kept = false;
};

/** A drawing item that may stand only in the kinds its mask names. */
class XTestMaskedItem final : public XDragableComponent
{
public:
    XTestMaskedItem()   { addContainerKinds (1); }
};

struct XRecordingDisplayListener final : public XSelectableDisplayListener
{
    void XdisplaySelectionChangedHandler (XSelectableDisplay*) override   { ++selectionChanges; }
    void XdisplayPresetChangedHandler (int presetIndex) override          { presets.add (presetIndex); }
    void XdisplaySwipeHandler (int direction) override                    { swipes.add (direction); }
    void XdisplayZoomRequestHandler (float step) override                 { zooms.add (step); }

    int selectionChanges = 0;
    juce::Array<int> presets, swipes;
    juce::Array<float> zooms;
};

struct XRecordingEditorListener final : public XEditorListener
{
    void XeditContainerRequest (juce::uint16 id, int, XBaseObject*, int) override       { add ("edit container", id); }
    void XcloseContainerEditorRequest (juce::uint16 id, XBaseObject*) override          { add ("close container", id); }
    void XeditDSPParameterRequest (juce::uint16 id, XComponent*) override               { add ("edit DSP", id); }
    void XeditDSPMicPreParameterRequest (juce::uint16 id, const juce::String&, XComponent*, XComponent*,
                                         XComponent*) override                          { add ("edit mic pre", id); }
    void XeditDeviceResourceRequest (juce::uint16 id, XComponent*, XComponent*) override { add ("edit resource", id); }
    void XcloseDSPParameterRequest (juce::uint16 id, XComponent*) override              { add ("close DSP", id); }
    void XeditCTLParameterRequest (juce::uint16 id, XComponent*) override               { add ("edit CTL", id); }
    void XeditDeviceControlContainerRequest (juce::uint16 id, XComponent*) override     { add ("edit device", id); }
    void XcloseDeviceControlContainerRequest (juce::uint16 id, XComponent*) override    { add ("close device", id); }
    void XeditComponentRemoveRequest (juce::uint16 id) override                         { add ("removed", id); }
    void XeditorContainerDeleted() override                                             { calls.add ("container deleted"); }
    void XeditorSizeChanged (int width, int height) override    { calls.add ("size " + juce::String (width) + "x" + juce::String (height)); }
    void XeditorDragPosition (int x, int y) override            { calls.add ("drag " + juce::String (x) + "," + juce::String (y)); }

    void add (const char* what, juce::uint16 id)                { calls.add (juce::String (what) + " " + juce::String (id)); }

    juce::StringArray calls;
};

/** Catches the wheel events a display passes on. */
struct WheelCatcher final : public juce::Component
{
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override   { ++wheels; }
    int wheels = 0;
};

class EditorFixture : public ::testing::Test
{
protected:
    static constexpr int moduleTypeID = 70000;      // XSystemComponent, shown by XGUISystemComponent
    static constexpr int maskedTypeID = 70010;      // XDrawingLabelComponent, shown by 501304

    EditorFixture()
    {
        XEditorClipboard::getInstance().XclearClipboard();
        parent.setBounds (0, 0, 600, 400);
        parent.addToDesktop (0);
        parent.setVisible (true);
    }

    ~EditorFixture() override
    {
        editor.reset();
        container.reset();
        XEditorClipboard::getInstance().XclearClipboard();
        XMouseMoveEventFilter::XdeleteInstance();
        XObjectPropertyPanel::XdeleteInstance();
        XComponentSelectionPanel::XdeleteInstance();
    }

    /** Shows the container in a new editor, the display and editor listeners registered. */
    XBaseEditor& openEditor()
    {
        editor = std::make_unique<XBaseEditor> (container.get());
        editor->setBounds (0, 0, container->XgetContainerWidth(), container->XgetContainerHeight());
        parent.addAndMakeVisible (*editor);
        editor->XaddDisplayListener (&displayListener);
        editor->XaddEditorListener (&editorListener);
        editor->XinstantiateContainerGUIComponent();
        return *editor;
    }

    /** A module with plain points at the bounds, added to the container. */
    XTestEditorModule* addModule (juce::Rectangle<int> bounds, int inputs = 0, int outputs = 0)
    {
        auto created = createObjectAs<XTestEditorModule> (moduleTypeID, container.get());
        auto* model = created.get();

        for (int i = 0; i < inputs; ++i)
            model->addPoint (XIO::plainPointTypeID, XIO::input);

        for (int i = 0; i < outputs; ++i)
            model->addPoint (XIO::plainPointTypeID, XIO::output);

        model->setPosition (bounds.getX(), bounds.getY());
        model->setSize (bounds.getWidth(), bounds.getHeight());
        container->XaddChild (std::move (created));
        container->XclearUndoBuffer();
        return model;
    }

    static XLink* connect (XTestEditorModule& from, int out, XTestEditorModule& to, int in)
    {
        return from.XgetOutputPoint (out)->XcreateNewOutputLink (from.XgetComponentID(), out, to.XgetComponentID(), in);
    }

    /** The canvas component that shows the model, or null. */
    XGUIConnectivityComponent* viewOf (const XBaseObject* model) const
    {
        for (auto* child : editor->getCanvasChildren())
            if (child->XgetDataModel() == model)
                return dynamic_cast<XGUIConnectivityComponent*> (child);

        return nullptr;
    }

    juce::Rectangle<int> modelBounds (const XBaseObject* model) const
    {
        auto* sizable = dynamic_cast<const XSizableComponent*> (model);
        return { sizable->getX(), sizable->getY(), sizable->getWidth(), sizable->getHeight() };
    }

    /** Selects the views of the models, as a rubber band would. */
    void select (std::initializer_list<const XBaseObject*> models)
    {
        for (auto* model : models)
            editor->XguiComponentMultipleSelectRequestHandler (viewOf (model));
    }

    juce::MouseEvent eventAt (juce::Component& component, juce::Point<int> pressedAt, juce::Point<int> now,
                              juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        const auto time = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), now.toFloat(), modifiers, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, time, pressedAt.toFloat(), time, 1, now != pressedAt };
    }

    /** A left-button drag on the editor from one point to another, released there. */
    void dragOnCanvas (juce::Point<int> from, juce::Point<int> to)
    {
        editor->mouseDown (eventAt (*editor, from, from));
        editor->mouseDrag (eventAt (*editor, from, to));
        editor->mouseUp (eventAt (*editor, from, to));
    }

    /** Lets the mouse filter deliver what was posted. */
    static void pump (int milliseconds = 120)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Lets the loop run until the condition holds; false when five seconds pass first. */
    static bool pumpUntil (const std::function<bool()>& condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + 5000;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            pump (10);
        }

        return true;
    }

    static bool press (XBaseEditor& target, int keyCode, juce::ModifierKeys mods = {})
    {
        return target.keyPressed (juce::KeyPress (keyCode, mods, 0));
    }

    /** The library's classes, once per program, before the fixture's own stand in for some. */
    static bool registerClassesOnce()
    {
        static const bool registered = []
        {
            XregisterModelClasses();
            XregisterContainerClasses();
            XregisterCanvasClasses();
            return true;
        }();
        return registered;
    }

    bool classesRegistered = registerClassesOnce();
    juce::ScopedJuceInitialiser_GUI gui;
    XScopedTextTables texts;
    XFakeMessageBoxPresenter presenter;
    XLogCapture log { 1 };
    XScopedClassRegistration modules { "XSystemComponent", makePlainCreator<XTestEditorModule>() };
    XScopedClassRegistration moduleViews { "XGUISystemComponent", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XGUIModuleConnectivityComponent> (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (context)));
    } };
    XScopedClassRegistration maskedItems { "XDrawingLabelComponent", makePlainCreator<XTestMaskedItem>() };
    XScopedClassRegistration maskedViews { "XGUIDrawingLabelComponent", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<XGUISizableComponent> (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (context)));
    } };

    WheelCatcher parent;
    std::unique_ptr<XTestCanvasContainer> container = std::make_unique<XTestCanvasContainer>();
    std::unique_ptr<XBaseEditor> editor;
    XRecordingDisplayListener displayListener;
    XRecordingEditorListener editorListener;
};
