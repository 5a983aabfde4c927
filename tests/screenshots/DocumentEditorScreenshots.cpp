/*
 * Builds two pictures of document editors: a project's system view with three dropped components,
 * and the default schematic of a rack device. Both factories make a DocumentSheet, which owns the
 * project and the editor shown over it. The constructor fills in the project, show() takes over an
 * editor and lays it out, and fitToEditor() may only follow show() because it reads the editor's
 * size. On destruction the sheet takes down the editor, then the project, then the shared GUI
 * objects that those two may still be using.
 */
#include "ScreenshotEditorClasses.h"
#include "ScreenshotRegistry.h"
#include "XComponentTestObjects.h"
#include "XScopedShippedDefinitions.h"

#include "compile/XSchematicContainer.h"
#include "containers/XProjectContainer.h"
#include "devices/XDravikDSPDevice.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XEditorClipboard.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/editors/XSchematicEditor.h"
#include "model/XNamedComponent.h"

namespace
{
    /** A project, with one 2U rack DSP device (and its default schematic) when asked, shown in a document editor. */
    class DocumentSheet final : public juce::Component
    {
    public:
        explicit DocumentSheet (bool withRackDevice)
        {
            registerEditorScreenshotClassesOnce();
            XGUIStyle::XbuildSharedResources();

            project->XsetName ("Harbour Hall");
            project->XsetCompanyAddress ("12 Quay Street\nPort Ellen");
            project->XsetAuthor ("J. Smith");
            project->XsetDocumentTitle ("System view");
            project->XsetDocumentNumber ("HH-001");
            project->XsetDocumentDate ("14/12/2026");

            if (! withRackDevice)
                return;

            if (auto created = createObjectAs<XDravikDSPDevice> (701008, project.get()))
            {
                // The raw pointer is taken before the move into XaddChild empties created; from
                // then on the project owns the device.
                device = created.get();
                device->XsetName ("DRAVIK_2U");
                device->setPosition (60, 60);
                device->XreConstructIOPointsFromDefinition();
                project->XaddChild (std::move (created));
                device->XcreateDefaultChild();
            }
        }

        ~DocumentSheet() override
        {
            // The editor was built on a raw pointer to the project, or to a schematic inside it,
            // so it has to go first.
            editor.reset();
            project.reset();
            XMouseMoveEventFilter::XdeleteInstance();
            XEditorClipboard::getInstance().XclearClipboard();
            // The editor made the side panels; they must go before the GUI shuts down.
            XObjectPropertyPanel::XdeleteInstance();
            XComponentSelectionPanel::XdeleteInstance();
            XGUIStyle::XreleaseSharedResources();
        }

        // Takes ownership of the editor. The sheet gets only the width and height of the bounds,
        // so an origin other than (0, 0) would push the editor partly out of the picture.
        void show (std::unique_ptr<XDocumentEditor> documentEditor, juce::Rectangle<int> bounds)
        {
            editor = std::move (documentEditor);
            setSize (bounds.getWidth(), bounds.getHeight());
            editor->setBounds (bounds);
            addAndMakeVisible (*editor);
            editor->XinstantiateContainerGUIComponent();
        }

        /** The sheet takes the editor's size, which follows the document's. */
        void fitToEditor()      { setSize (editor->getWidth(), editor->getHeight()); }

        /** A system component of the shipped library, placed by the project editor as a drop would. */
        void dropSystemComponent (XProjectEditor& projectEditor, int typeID, const juce::String& name, juce::Point<int> at)
        {
            auto created = XBaseObject::XcreateObject (typeID, project.get());

            // If the type ID yields nothing, or an object of another class, the cast gives null,
            // nothing is dropped and created is deleted on return.
            if (auto* component = dynamic_cast<XNamedComponent*> (created.get()))
            {
                component->XsetName (name);
                component->setPosition (at.x, at.y);
                projectEditor.XdropOrPasteComponentToContainer (created);
            }
        }

        XSchematicContainer* findSchematic() const
        {
            int index = 0;

            // The body never changes index: XgetNextChild moves it on and ends the search with
            // null. Without a device the condition is null at once.
            while (auto* child = device != nullptr ? device->XgetNextChild (index) : nullptr)
                if (auto* schematic = dynamic_cast<XSchematicContainer*> (child))
                    return schematic;

            return nullptr;
        }

        std::unique_ptr<XProjectContainer> project = std::make_unique<XProjectContainer>();
        // Not owned: it points into the project and stays null when no device was asked for or
        // created.
        XDravikDSPDevice* device = nullptr;

    private:
        // Declared after the project, so it would be destroyed before it; the destructor's
        // explicit reset makes the project go while the definitions still exist.
        XScopedShippedDefinitions definitions;
        std::unique_ptr<XDocumentEditor> editor;
    };

    /** The system view of a project with one device, the title block in the bottom right corner. */
    const ScreenshotRegistration projectEditor ("editors_project_editor", []
    {
        auto sheet = std::make_unique<DocumentSheet> (false);
        auto editor = std::make_unique<XProjectEditor> (sheet->project.get());
        // The reference is taken before the move and stays valid, since only the ownership passes
        // to the sheet. It also keeps the XProjectEditor type that dropSystemComponent needs.
        auto& dropTarget = *editor;
        sheet->show (std::move (editor), { 0, 0, 800, 520 });
        sheet->dropSystemComponent (dropTarget, 70002, "Microphone", { 40, 60 });
        sheet->dropSystemComponent (dropTarget, 70001, "Amplifier", { 260, 60 });
        sheet->dropSystemComponent (dropTarget, 70000, "Speaker", { 480, 60 });
        sheet->fitToEditor();
        return sheet;
    });

    /** The default schematic of a 2U rack DSP device, with its cards, and its title block. */
    const ScreenshotRegistration schematicEditor ("editors_schematic_editor", []
    {
        auto sheet = std::make_unique<DocumentSheet> (true);

        if (auto* schematic = sheet->findSchematic())
        {
            auto editor = std::make_unique<XSchematicEditor> (schematic);
            // At least 900 x 600, larger if the schematic is: a container of 1200 x 500 gives 1200
            // x 600.
            sheet->show (std::move (editor), { 0, 0, juce::jmax (900, schematic->XgetContainerWidth()),
                                               juce::jmax (600, schematic->XgetContainerHeight()) });
        }

        return sheet;
    });
}
