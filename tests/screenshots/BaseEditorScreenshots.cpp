/*
 * Draws a container editor in two situations: a rubber-band selection in progress and a finished
 * paste. The sheet owns the container and the editor on it, and registers its own module and view
 * classes while it lives. A picture first adds modules and links to the container, then opens the
 * editor, and after that selects, drags or pastes through the editor. The clipboard and the style
 * resources are shared by the process, so the sheet clears or releases them when it ends.
 */
#include "ScreenshotRegistry.h"
#include "XComponentTestObjects.h"
#include "XLinkTestObjects.h"
#include "XScopedClassRegistration.h"

#include "containers/XContainerClasses.h"
#include "containers/XUndoableContainer.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/canvas/XGUIConnectivityComponent.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/editors/XEditorClipboard.h"
#include "model/XModelClasses.h"

namespace
{
    /** A container the pictures edit. */
    class PictureContainer final : public XUndoableContainer
    {
    public:
        // This size also becomes the size of the sheet and, through its local bounds, of the
        // editor.
        PictureContainer()                                      { XsetContainerSize (640, 360); }
        bool XisContainerKindInMask (int) const override        { return true; }
    };

    /** A module with labelled plain points that a copy rebuilds by its counts. */
    class PictureModule final : public XTestConnectable
    {
    public:
        // Tops the points up to the stored counts and never removes one. With counts of 0 inputs
        // and 2 outputs and no points yet, it adds two outputs; a second call then adds nothing.
        bool XreConstructIOPointsFromDefinition() override
        {
            // Both counts are read before the loops, so adding points cannot move the limits the
            // loops run to.
            const int inputs = getInputCount(), outputs = getOutputCount();

            while (getInputPoints().size() < inputs)
                addPoint (XIO::plainPointTypeID, XIO::input);

            while (getOutputPoints().size() < outputs)
                addPoint (XIO::plainPointTypeID, XIO::output);

            return true;
        }
    };

    /** An editor on a container of modules, in design mode with its grid. */
    class EditorSheet final : public juce::Component
    {
    public:
        EditorSheet()
        {
            XGUIStyle::XbuildSharedResources();
            // Cleared here as well as in the destructor, so that a picture starts without anything
            // an earlier one copied.
            XEditorClipboard::getInstance().XclearClipboard();
            setSize (container.XgetContainerWidth(), container.XgetContainerHeight());
        }

        ~EditorSheet() override
        {
            // The editor goes first, while the container it shows and the shared style resources
            // released below still exist.
            editor.reset();
            XMouseMoveEventFilter::XdeleteInstance();
            XEditorClipboard::getInstance().XclearClipboard();
            XGUIStyle::XreleaseSharedResources();
        }

        // Builds the module completely before the container takes ownership of it. The returned
        // pointer does not own the module; the pictures use it to link and select.
        PictureModule* addModule (const juce::String& name, juce::Rectangle<int> bounds, int inputs, int outputs)
        {
            auto created = createObjectAs<PictureModule> (70000, &container);
            auto* model = created.get();

            for (int i = 0; i < inputs; ++i)
                model->addPoint (XIO::plainPointTypeID, XIO::input)->xsetLabel ("In " + juce::String (i + 1));

            for (int i = 0; i < outputs; ++i)
                model->addPoint (XIO::plainPointTypeID, XIO::output)->xsetLabel ("Out " + juce::String (i + 1));

            model->XsetName (name);
            model->XsetPropertyValue (7, "steelblue");
            model->setPosition (bounds.getX(), bounds.getY());
            model->setSize (bounds.getWidth(), bounds.getHeight());
            container.XaddChild (std::move (created));
            return model;
        }

        // Both indices count from 0, and the output must already exist on its module, since the
        // point is used without a null check.
        static void connect (PictureModule& from, int out, PictureModule& to, int in)
        {
            from.XgetOutputPoint (out)->XcreateNewOutputLink (from.XgetComponentID(), out, to.XgetComponentID(), in);
        }

        // Call this after the modules and links are in the container, and before select or
        // pressAt, which both use the editor.
        XBaseEditor& openEditor()
        {
            editor = std::make_unique<XBaseEditor> (&container);
            editor->setBounds (getLocalBounds());
            addAndMakeVisible (*editor);
            editor->XinstantiateContainerGUIComponent();
            return *editor;
        }

        // Finds the view by comparing model pointers and uses the multiple-select request, so a
        // second call is meant to add to the selection. A model without a view changes nothing.
        void select (const XBaseObject* model)
        {
            for (auto* view : editor->getCanvasChildren())
                if (view->XgetDataModel() == model)
                    editor->XguiComponentMultipleSelectRequestHandler (view);
        }

        // A single left click that has not moved: the current and the pressed position are the
        // same point, and so are the two times.
        juce::MouseEvent pressAt (juce::Point<int> at)
        {
            const auto now = juce::Time::getCurrentTime();
            return { juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), juce::ModifierKeys::leftButtonModifier,
                     1.0f, 0.0f, 0.0f, 0.0f, 0.0f, editor.get(), editor.get(), now, at.toFloat(), now, 1, false };
        }

    private:
        /** The library's classes, once, before the sheet's own stand in for some. */
        static bool registerClassesOnce()
        {
            // The static local runs the registration on the first sheet of the process; later
            // sheets just read the result.
            static const bool registered = []
            {
                XregisterModelClasses();
                XregisterContainerClasses();
                XregisterCanvasClasses();
                return true;
            }();
            return registered;
        }

        // Members are initialised in the order they are declared, so the library's classes are
        // registered before the two scoped registrations below put the sheet's own in their place.
        bool classesRegistered = registerClassesOnce();
        XScopedClassRegistration modules { "XSystemComponent", makePlainCreator<PictureModule>() };
        XScopedClassRegistration moduleViews { "XGUISystemComponent", [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
        {
            // The context arrives as an untyped pointer, so it is first cast back to the base
            // object and then checked as a component; another kind of object gives the view a null
            // model.
            return std::make_unique<XGUIModuleConnectivityComponent> (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (context)));
        } };
        PictureContainer container;

    public:
        // Declared after the container, so the editor can be built on it and is destroyed before
        // it.
        std::unique_ptr<XBaseEditor> editor;
    };

    /** Two of three linked modules selected by a rubber band that is still being dragged upward. */
    const ScreenshotRegistration selection ("editors_base_editor_selection", []
    {
        auto sheet = std::make_unique<EditorSheet>();
        auto* input = sheet->addModule ("Input", { 40, 60, 110, 80 }, 0, 2);
        auto* mixer = sheet->addModule ("Mixer", { 240, 60, 120, 80 }, 2, 1);
        auto* output = sheet->addModule ("Output", { 460, 180, 110, 60 }, 1, 0);
        EditorSheet::connect (*input, 0, *mixer, 0);
        EditorSheet::connect (*input, 1, *mixer, 1);
        EditorSheet::connect (*mixer, 0, *output, 0);

        auto& editor = sheet->openEditor();
        sheet->select (input);
        sheet->select (mixer);

        // The band of a drag from the bottom right towards the top left, as the mouse filter places it.
        editor.mouseDown (sheet->pressAt ({ 420, 300 }));
        // The negative width and height run up and left from the press: the band covers x 20 to
        // 420 and y 40 to 300. Input (x 40 to 150) and Mixer (x 240 to 360) lie inside it, while
        // Output starts at x 460, outside.
        editor.XfilteredMouseEvent (XSelectableDisplay::rubberBandEvent, 420, 300, -400, -260);
        return sheet;
    });

    /** A linked pair and its pasted copy, the copy selected with its rebuilt cable. */
    const ScreenshotRegistration pasted ("editors_base_editor_paste", []
    {
        auto sheet = std::make_unique<EditorSheet>();
        auto* source = sheet->addModule ("Source", { 40, 40, 110, 80 }, 0, 2);
        auto* gain = sheet->addModule ("Gain", { 240, 40, 110, 80 }, 1, 1);
        auto* meter = sheet->addModule ("Meter", { 460, 40, 110, 80 }, 1, 0);
        EditorSheet::connect (*source, 0, *gain, 0);
        EditorSheet::connect (*gain, 0, *meter, 0);

        auto& editor = sheet->openEditor();
        sheet->select (source);
        sheet->select (gain);
        // Source and Gain are selected and Meter is not, so the cable between the two has both
        // ends in the copy, while the one from Gain to Meter has an end outside it.
        editor.XcopySelection();
        editor.XpasteClipboard();
        return sheet;
    });
}
