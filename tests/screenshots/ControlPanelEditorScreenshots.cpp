/*
 * Pictures control panels as the editor and the live display show them. Each sheet builds a panel
 * or web page model, wraps it in an editor or display and lets that create the widgets through the
 * class registry, so definitions and widget classes must be registered beforehand. One sheet adds
 * controls to the model directly, one drops them in through the editor, and one takes its items
 * from the shared test page. On the way out the view goes before its model, followed by the
 * singletons and the shared style resources.
 */
#include "ScreenshotRegistry.h"
#include "XComponentTestObjects.h"
#include "XEveryKindWebPage.h"
#include "XScopedClassRegistration.h"
#include "XScopedShippedDefinitions.h"

#include "containers/XContainerClasses.h"
#include "containers/XControlPanelContainer.h"
#include "containers/XControlPanelWebContainer.h"
#include "containers/XProjectContainer.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XControlDisplay.h"
#include "gui/editors/XControlPanelEditor.h"
#include "gui/editors/XEditorClipboard.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/views/XControlWidgetClasses.h"
#include "gui/views/XGUIControlButtonComponent.h"
#include "gui/views/XGUIControlComponent.h"
#include "gui/views/XGUIControlDialComponent.h"
#include "gui/views/XGUIControlMeterComponent.h"
#include "gui/views/XGUIDrawingPageButtonComponent.h"
#include "gui/widgets/XDragAndDropData.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XModelClasses.h"
#include "model/XNamedComponent.h"
#include "model/XSizableComponent.h"
#include "panels/XControlBaseComponent.h"
#include "panels/XPanelClasses.h"

namespace
{
    // Registers the model, container, canvas and panel classes once for the process. Widget
    // classes are left out, because the sheets add those in their own ways.
    void registerPanelClassesOnce()
    {
        static const bool registered = []
        {
            XregisterModelClasses();
            XregisterContainerClasses();
            XregisterCanvasClasses();
            XregisterPanelClasses();
            return true;
        }();
        juce::ignoreUnused (registered);
    }

    template <typename Widget>
    XObjectClassRegistry::XCreator makeWidgetCreator()
    {
        return [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
        {
            // The context arrives as void*, so it must be cast back to XBaseObject, the type it is
            // taken to have been passed as, before the dynamic_cast can find the XComponent.
            // Casting straight from void* to XComponent could give a wrong address. An object of
            // another type gives the widget a null model.
            return std::make_unique<Widget> (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (context)));
        };
    }

    /** A PC panel of a project, with dials, buttons, a meter and a page button when asked, shown in an editor or a display. */
    class PanelSheet final : public juce::Component
    {
    public:
        // Builds just the model. The sheet stays blank until showEditor() or showDisplay() is
        // called, and the caller must choose one of them.
        PanelSheet (bool withControls, const juce::String& colour)
        {
            registerClassesOnce();
            XGUIStyle::XbuildSharedResources();
            setSize (640, 420);

            // The project is passed as the parent, so it has to outlive the panel.
            panel = createObjectAs<XControlPanelContainer> (130003, project.get());
            panel->XsetContainerSize (640, 420);

            if (withControls)
                addControls();

            // Kept as text because the background is set on the editor or display, which does not
            // exist yet.
            colourText = colour;
        }

        ~PanelSheet() override
        {
            // The view points to the panel and the panel was created under the project, so they
            // are taken down in that order. The singletons follow once the view that could use
            // them is gone.
            shown.reset();
            panel.reset();
            project.reset();
            XMouseMoveEventFilter::XdeleteInstance();
            XEditorClipboard::getInstance().XclearClipboard();
            XObjectPropertyPanel::XdeleteInstance();
            XComponentSelectionPanel::XdeleteInstance();
            XGUIStyle::XreleaseSharedResources();
        }

        void showEditor (bool editable)
        {
            auto editor = std::make_unique<XControlPanelEditor> (panel.get());
            editor->XbackgroundChanged (colourText, {});
            editor->setBounds (getLocalBounds());
            addAndMakeVisible (*editor);
            // Creates widgets for the children the panel already has, so the controls must have
            // been added to the model by now. Editing is switched on after they exist.
            editor->XinstantiateContainerGUIComponent();
            editor->XsetEditable (editable);
            shown = std::move (editor);
        }

        void showDisplay()
        {
            // Follows the same steps as showEditor() with the live display in place of the editor,
            // and has no editable state to set.
            auto display = std::make_unique<XControlDisplay> (panel.get());
            display->XbackgroundChanged (colourText, {});
            display->setBounds (getLocalBounds());
            addAndMakeVisible (*display);
            display->XinstantiateContainerGUIComponent();
            shown = std::move (display);
        }

    private:
        void addControls()
        {
            add (112000, "Level", { 30, 40, 80, 130 });
            add (112000, "Treble", { 130, 40, 80, 130 });
            add (112000, "Bass", { 230, 40, 80, 130 });
            add (112007, "Output", { 350, 40, 50, 200 });
            add (112005, "Mute", { 30, 220, 100, 50 });
            add (112005, "Bypass", { 150, 220, 100, 50 });

            // Does not go through add(), because its text is set as property 21 and not as a name.
            if (auto button = createObjectAs<XSizableComponent> (112016, panel.get()))
            {
                button->setPosition (450, 330);
                button->setSize (150, 50);
                button->XsetPropertyValue (21, "Second page");
                panel->XaddChild (std::move (button));
            }
        }

        // Adds one library control to the panel. A type that cannot be created is left out of the
        // picture without stopping the rest, and the name is applied just to controls that are
        // named components. Bounds are set while the control is still held here, before the panel
        // takes ownership.
        void add (int typeID, const juce::String& name, juce::Rectangle<int> bounds)
        {
            auto control = createObjectAs<XSizableComponent> (typeID, panel.get());

            if (control == nullptr)
                return;

            if (auto* named = dynamic_cast<XNamedComponent*> (control.get()))
                named->XsetName (name);

            control->setPosition (bounds.getX(), bounds.getY());
            control->setSize (bounds.getWidth(), bounds.getHeight());
            panel->XaddChild (std::move (control));
        }

        static void registerClassesOnce()   { registerPanelClassesOnce(); }

        // Comes before the registrations and the models, so the definitions are removed after
        // them.
        XScopedShippedDefinitions definitions;
        // These registrations last as long as the sheet, which covers the later showEditor() or
        // showDisplay() call where the widgets are made.
        XScopedClassRegistration dials { "XGUIControlDialComponent", makeWidgetCreator<XGUIControlDialComponent>() };
        XScopedClassRegistration buttons { "XGUIControlButtonComponent", makeWidgetCreator<XGUIControlButtonComponent>() };
        XScopedClassRegistration meters { "XGUIControlMeterComponent", makeWidgetCreator<XGUIControlMeterComponent>() };
        XScopedClassRegistration pageButtons { "XGUIDrawingPageButtonComponent", makeWidgetCreator<XGUIDrawingPageButtonComponent>() };

        std::unique_ptr<XProjectContainer> project = std::make_unique<XProjectContainer>();
        std::unique_ptr<XControlPanelContainer> panel;
        // Holds either the editor or the display; the base type is enough because the sheet has no
        // need to talk to it after set-up.
        std::unique_ptr<juce::Component> shown;
        juce::String colourText;
    };

    /** A web page in design holding one of every dial, button and meter of the component library, each
        dropped from the library as a user drops it. */
    class LibraryWebPageSheet final : public juce::Component
    {
    public:
        LibraryWebPageSheet()
        {
            registerPanelClassesOnce();
            XGUIStyle::XbuildSharedResources();
            setSize (760, 420);

            page = createObjectAs<XControlPanelWebContainer> (130015);
            page->XsetContainerSize (760, 420);
            // Opened on an empty page: here the controls arrive by drops, so the path from drop to
            // widget is part of what the picture shows.
            editor = std::make_unique<XControlPanelEditor> (page.get());
            editor->setBounds (getLocalBounds());
            addAndMakeVisible (*editor);
            editor->XinstantiateContainerGUIComponent();

            // Positions are in the editor's own coordinates. The three bands start at y = 20 for
            // dials, 160 for buttons and 260 for meters, with x spaced by hand to suit the wider
            // kinds.
            const std::pair<int, juce::Point<int>> drops[] {
                { 112000, { 20, 20 } },  { 112009, { 100, 20 } }, { 112021, { 180, 20 } }, { 112013, { 260, 20 } },
                { 112014, { 340, 20 } }, { 112011, { 420, 20 } }, { 112001, { 500, 20 } }, { 112002, { 570, 20 } },
                { 112017, { 20, 160 } }, { 112020, { 100, 160 } }, { 112005, { 180, 160 } }, { 112019, { 260, 160 } },
                { 112018, { 340, 160 } },
                { 112003, { 20, 260 } }, { 112004, { 100, 260 } }, { 112007, { 240, 260 } }, { 112008, { 320, 260 } },
            };

            for (const auto& [typeID, at] : drops)
            {
                // There is no delete because juce::var takes a reference-counted pointer: the data
                // is freed when the last var that holds it goes.
                auto* data = new XDragAndDropData (XControlPanelEditor::controlKind);
                // The drop carries the library definition rather than a finished control, and it
                // is left to the editor to make the control from it.
                data->XsetObject (XDefinitionLibraryManager::XgetInstance().XgetDefinition (typeID));
                // The source component is null, as no real drag started this drop.
                editor->itemDropped ({ juce::var (data), nullptr, at });
            }

            // Leaves nothing selected, so the picture shows the controls without selection marks.
            editor->XclearSelection();
        }

        ~LibraryWebPageSheet() override
        {
            // The editor points to the page, so it goes first; the shared panels and the style
            // resources follow.
            editor.reset();
            page.reset();
            XMouseMoveEventFilter::XdeleteInstance();
            XObjectPropertyPanel::XdeleteInstance();
            XComponentSelectionPanel::XdeleteInstance();
            XGUIStyle::XreleaseSharedResources();
        }

    private:
        XScopedShippedDefinitions definitions;
        XScopedClassRegistration dials { "XGUIControlDialComponent", makeWidgetCreator<XGUIControlDialComponent>() };
        XScopedClassRegistration buttons { "XGUIControlButtonComponent", makeWidgetCreator<XGUIControlButtonComponent>() };
        XScopedClassRegistration meters { "XGUIControlMeterComponent", makeWidgetCreator<XGUIControlMeterComponent>() };
        std::unique_ptr<XControlPanelWebContainer> page;
        std::unique_ptr<XControlPanelEditor> editor;
    };

    const ScreenshotRegistration libraryWebPage ("editors_web_page_library_controls",
                                                 [] { return std::make_unique<LibraryWebPageSheet>(); });

    /** The page the browser tests open (web_panel_page.png: every kind of control and drawing, bound to
        shipped parameters at their values' defaults, available) as the application's control display
        draws it. */
    class EveryKindPageSheet final : public juce::Component
    {
    public:
        EveryKindPageSheet()
        {
            registerPanelClassesOnce();

            // A second once-only flag, separate from the panel classes, because the other sheets
            // here do without this call and use scoped registrations for the few widgets they
            // need.
            static const bool widgetsRegistered = [] { XregisterControlWidgetClasses(); return true; }();
            juce::ignoreUnused (widgetsRegistered);

            XGUIStyle::XbuildSharedResources();
            setSize (720, 430);

            page = createObjectAs<XControlPanelWebContainer> (130015);
            page->XsetContainerSize (getWidth(), getHeight());
            int module = 1;

            // The module number goes up for each item, even when makeItem() returns nothing, so it
            // stays tied to the place in the list: the third item gets 3 whether or not the second
            // was made.
            for (const auto& item : EveryKindWebPage::items)
                if (auto made = EveryKindWebPage::makeItem (item, module++, *page))
                    page->XaddChild (std::move (made));

            display = std::make_unique<XControlDisplay> (page.get());
            display->XbackgroundChanged ("black", {});
            display->setBounds (getLocalBounds());
            addAndMakeVisible (*display);
            // Has to come before the loop below, which walks the canvas children created here.
            // Children that are not control widgets, such as drawings, are skipped there by the
            // cast.
            display->XinstantiateContainerGUIComponent();

            // As the browser shows them once the server has answered: available.
            for (auto* shown : display->getCanvasChildren())
                if (auto* widget = dynamic_cast<XGUIControlComponent*> (shown))
                    widget->XcontrolStatusChanged (dynamic_cast<XControlBaseComponent*> (widget->XgetDataModel()), true);
        }

        ~EveryKindPageSheet() override
        {
            // The display goes before the page whose items it shows.
            display.reset();
            page.reset();
            XMouseMoveEventFilter::XdeleteInstance();
            XGUIStyle::XreleaseSharedResources();
        }

    private:
        // Declared first, so the definitions are there when the constructor body makes the items
        // and outlast the page.
        XScopedShippedDefinitions definitions;
        std::unique_ptr<XControlPanelWebContainer> page;
        std::unique_ptr<XControlDisplay> display;
    };

    const ScreenshotRegistration everyKindPage ("editors_web_page_every_kind_as_the_browser_test_has_it",
                                                [] { return std::make_unique<EveryKindPageSheet>(); });

    /** A panel in design: its controls on the grid over a named fill colour. */
    const ScreenshotRegistration controlPanelEditor ("editors_control_panel_editor", []
    {
        // The sheet is made in two steps, the model in the constructor and then the view, so that
        // the same panel can be pictured in the editor here and in the live display further down.
        auto sheet = std::make_unique<PanelSheet> (true, "lightsteelblue");
        sheet->showEditor (true);
        return sheet;
    });

    /** An empty panel in design, with the hint on how to fill it. */
    const ScreenshotRegistration emptyControlPanelEditor ("editors_control_panel_editor_empty", []
    {
        // With false the constructor skips addControls(), so the editor opens on a panel without
        // children.
        auto sheet = std::make_unique<PanelSheet> (false, "transparentBlack");
        sheet->showEditor (true);
        return sheet;
    });

    /** The same panel operated live in a control display. */
    const ScreenshotRegistration controlDisplay ("editors_control_display", []
    {
        auto sheet = std::make_unique<PanelSheet> (true, "lightsteelblue");
        sheet->showDisplay();
        return sheet;
    });
}
