/*
 * Tests drive a document or project editor directly and check the project's model, the painted
 * pixels and the dialogs' shared instances. Most start with openProjectEditor(), which puts an
 * editor of the project's size into the fixture's editor slot, and then act through the returned
 * reference or documentEditor(). Button clicks are posted as messages, so a test runs pump()
 * before it checks what a click did. The editor holds a pointer to its document, so wherever a
 * test makes its own document, the editor has to go first.
 */
#include "EditorFixture.h"
#include "XScopedShippedDefinitions.h"
#include "XSettingsSandbox.h"

#include "containers/XDocumentContainer.h"
#include "containers/XProjectContainer.h"
#include "devices/XDeviceClasses.h"
#include "devices/XDravikDevice.h"
#include "gui/dialogs/XConsoleDocumentDataDialog.h"
#include "gui/dialogs/XDeviceCardConfigDialog.h"
#include "gui/editors/XEditorClasses.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/views/XSystemViewClasses.h"
#include "gui/widgets/XDragAndDropData.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XConnectivityObjectDefinition.h"
#include "model/XDravikDeviceDefinition.h"
#include "model/XObjectPropertyTable.h"
#include "services/XGenericDSPService.h"
#include "compile/XCompileClasses.h"
#include "controllogic/XControlLogicClasses.h"
#include "panels/XPanelClasses.h"
#include "schematic/XSchematicClasses.h"

namespace
{
    // The project passes append this to the caller's message, which is why it starts with a line
    // break and why the tests expect "before" in front of it.
    const juce::String noProjectText ("\nCannot locate project! Please retry!");

    /** A document editor that refuses what is dropped, so a test sees the object go. */
    class RefusingEditor final : public XDocumentEditor
    {
    public:
        using XDocumentEditor::XDocumentEditor;
        using XDocumentEditor::placeDroppedObject;

        // Returns false without taking the pointer, so ownership stays with placeDroppedObject,
        // which then has to delete the object.
        bool XdropOrPasteComponentToContainer (std::unique_ptr<XBaseObject>&) override  { return false; }
    };

    // Redeclares placeDroppedObject in a public section so a test can call it without a drag; its
    // behaviour is unchanged.
    class XExposedProjectEditor final : public XProjectEditor
    {
    public:
        using XProjectEditor::XProjectEditor;
        using XProjectEditor::placeDroppedObject;
    };

    /** A module that tells when it is deleted. */
    class DeletionProbe final : public XTestEditorModule
    {
    public:
        // The flag is held by reference and written in the destructor, so it must outlive the
        // probe.
        explicit DeletionProbe (bool& flag) : deleted (flag)   {}
        ~DeletionProbe() override                               { deleted = true; }

    private:
        bool& deleted;
    };

    class DocumentEditorTest : public EditorFixture
    {
    protected:
        // The project is a member of this class and is destroyed before the base destructor runs.
        // The base also resets the editor, but by then the editor would point to a deleted
        // project, so it has to go here. The dialogs are shared instances and are deleted so that
        // none stays open for the next test.
        ~DocumentEditorTest() override
        {
            editor.reset();
            XConsoleDocumentDataDialog::XdeleteInstance();
            XDeviceCardConfigDialog::XdeleteInstance();
        }

        /** A project in a project editor of the project's size. */
        XExposedProjectEditor& openProjectEditor()
        {
            // The slot is typed as the base editor, so the exposed type is kept in a local for the
            // return value while the slot takes ownership.
            auto* created = new XExposedProjectEditor (project.get());
            editor.reset (created);
            created->setBounds (0, 0, project->XgetContainerWidth(), project->XgetContainerHeight());
            parent.addAndMakeVisible (*created);
            created->XinstantiateContainerGUIComponent();
            return *created;
        }

        // Needs a document editor in the slot: with an empty slot or a plain base editor the cast
        // gives null and the dereference fails.
        XDocumentEditor& documentEditor()   { return *dynamic_cast<XDocumentEditor*> (editor.get()); }

        /** The editor's pixels inside the area, as painted now. */
        juce::Image snapshot (juce::Rectangle<int> area)  { return editor->createComponentSnapshot (area, true, 1.0f); }

        // The block is 300 by 200 and sits against the editor's bottom right corner, in editor
        // coordinates. An editor of 1000 by 800 gives a block at (700, 600).
        juce::Rectangle<int> titleBlock() const
        {
            return { editor->getWidth() - 300, editor->getHeight() - 200, 300, 200 };
        }

        // Calls the handler directly with equal press and current positions, so the event carries
        // no movement and nothing has to be pumped.
        void doubleClickAt (juce::Point<int> at)    { editor->mouseDoubleClick (eventAt (*editor, at, at)); }

        // Null counts as not showing, so the result of XgetExistingInstance can be passed in even
        // when no dialog was ever made.
        static bool isShowing (juce::Component* dialog)     { return dialog != nullptr && dialog->isShowing(); }

        static bool registerProjectClassesOnce()
        {
            // A function static runs the registration once per program, although the fixture is
            // built anew for each test.
            static const bool registered = []
            {
                XregisterSchematicClasses();
                XregisterCompileClasses();
                XregisterControlLogicClasses();
                XregisterPanelClasses();
                XregisterDeviceClasses();
                XregisterSystemViewClasses();
                XregisterEditorClasses();
                return true;
            }();
            return registered;
        }

        // Members are initialised in the order they are declared, after the base fixture. The
        // project therefore comes last, when the base classes and these are registered.
        bool projectClassesRegistered = registerProjectClassesOnce();
        std::unique_ptr<XProjectContainer> project = std::make_unique<XProjectContainer>();
    };

    // Walks the size of the first image, so both must be equally large; the callers take their
    // snapshots from one rectangle.
    bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    // Ink is anything below half brightness; white has brightness 1, so an empty white area gives
    // false.
    bool hasDarkPixel (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() < 0.5f)
                    return true;

        return false;
    }
}

//==============================================================================
TEST_F (DocumentEditorTest, TitleBlockIsWhiteWithAGreyBandInTheBottomRightCorner)
{
    openProjectEditor();
    const auto block = titleBlock();
    const auto image = snapshot (editor->getLocalBounds());

    // The sample points are offsets from the block's corner: 7 rows down lies in the grey band,
    // 100 and 130 rows down lie on the white ground.
    EXPECT_EQ (image.getPixelAt (block.getX() + 150, block.getY() + 7).getARGB(), XDocumentEditor::titleBlockGreyARGB);
    EXPECT_EQ (image.getPixelAt (block.getX() + 150, block.getY() + 100), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (block.getX() + 150, block.getY() + 130), juce::Colours::white);
    EXPECT_NE (image.getPixelAt (block.getX() - 20, block.getY() + 100), juce::Colours::white) << "left of the block";

    // Hiding the block leaves the editor's size alone, so the same point now has to show the
    // canvas, which the check left of the block found not to be white.
    documentEditor().setTitleBlockShown (false);
    EXPECT_NE (snapshot (editor->getLocalBounds()).getPixelAt (block.getX() + 150, block.getY() + 100), juce::Colours::white);
}

TEST_F (DocumentEditorTest, CompanyLineShowsTheProjectNameWhenTheCompanyIsEmpty)
{
    openProjectEditor();
    // Cuts the strip of the company line out of the block: 20 down, 25 high and 5 in from each
    // side. A block at (700, 600) gives (705, 620) with a size of 290 by 25.
    const auto companyLine = titleBlock().withTrimmedTop (20).withHeight (25).reduced (5, 0);

    project->XsetName ("Harbour Hall");
    const auto named = snapshot (companyLine);

    // The project name changes as well, so equal pixels can come only from the company name taking
    // its place.
    project->XsetName ("Other");
    project->XsetCompanyName ("Harbour Hall");
    const auto company = snapshot (companyLine);

    // With both names empty the strip must hold no ink, which shows that the dark pixels found
    // before were text and not a frame.
    project->XsetName ({});
    project->XsetCompanyName ({});
    const auto blank = snapshot (companyLine);

    EXPECT_TRUE (hasDarkPixel (named));
    EXPECT_TRUE (sameImages (named, company));
    EXPECT_FALSE (hasDarkPixel (blank));
}

TEST_F (DocumentEditorTest, DoubleClickInTheTitleBlockOpensProjectInformationOnlyWhileEditable)
{
    openProjectEditor();
    // Ten pixels in from the corner is inside the block; the same step up and left from its top
    // left corner, used below, is outside.
    const auto inBlock = titleBlock().getBottomRight() - juce::Point<int> (10, 10);

    // The cases that must open nothing come first, because a dialog already on screen would make
    // them fail.
    documentEditor().XsetEditable (false);
    doubleClickAt (inBlock);
    EXPECT_FALSE (isShowing (XConsoleDocumentDataDialog::XgetExistingInstance()));

    documentEditor().XsetEditable (true);
    doubleClickAt (titleBlock().getTopLeft() - juce::Point<int> (10, 10));
    EXPECT_FALSE (isShowing (XConsoleDocumentDataDialog::XgetExistingInstance())) << "outside the block";

    doubleClickAt (inBlock);
    auto* dialog = XConsoleDocumentDataDialog::XgetExistingInstance();
    ASSERT_TRUE (isShowing (dialog));
    // The dialog is the content of a window, so whether it can be resized is asked of the
    // enclosing window.
    auto* window = dialog->findParentComponentOfClass<juce::DialogWindow>();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isResizable()) << "its notes and address grow with the window";

    // The click is handled once the message loop runs. The dialog is then hidden but kept as the
    // shared instance, so the pointer can still be asked.
    dialog->getCancelButton().triggerClick();
    pump();
    EXPECT_FALSE (dialog->isShowing());
}

TEST_F (DocumentEditorTest, DocumentDetailsRowOpensTheDialogAndOtherRowsGoToTheDocument)
{
    openProjectEditor();
    XObjectPropertyTable table;

    ASSERT_TRUE (documentEditor().XfillPropertyList (table, true, true));
    EXPECT_EQ (table.XgetEntry (XDocumentEditor::documentDetailsRow)->XgetValue().toString(), "Document Details");

    // Setting this row opens the dialog yet returns false, unlike a row that the document takes.
    EXPECT_FALSE (documentEditor().XsetPropertyValue (XDocumentEditor::documentDetailsRow, {}));
    EXPECT_TRUE (isShowing (XConsoleDocumentDataDialog::XgetExistingInstance()));

    // This row is not the editor's own, so it passes through to the document, which changes its
    // title and gives true.
    EXPECT_TRUE (documentEditor().XsetPropertyValue (155, "Ground floor"));
    EXPECT_EQ (project->getDocumentTitle(), "Ground floor");

    XConsoleDocumentDataDialog::XgetExistingInstance()->getCancelButton().triggerClick();
    pump();
}

TEST_F (DocumentEditorTest, EditorDeletedWhileItsDialogIsOpenHearsNothingOfIt)
{
    openProjectEditor();
    doubleClickAt (titleBlock().getCentre());
    auto* dialog = XConsoleDocumentDataDialog::XgetExistingInstance();
    ASSERT_TRUE (isShowing (dialog));

    // The dialog is a shared instance and not owned by the editor, so its pointer stays usable
    // after this line.
    editor.reset();
    dialog->getOkButton().triggerClick();
    pump();     // the result reaches the registry; a stale editor there would be used after its deletion

    EXPECT_FALSE (dialog->isShowing());
}

TEST_F (DocumentEditorTest, MoveEndGrowsTheDocumentToItsChildren)
{
    auto module = createObjectAs<XTestEditorModule> (moduleTypeID, project.get());
    auto* model = module.get();
    model->setSize (100, 50);
    project->XaddChild (std::move (module));
    openProjectEditor();

    // The position is set on the model, past the editor, so the handler is called by hand to stand
    // for the end of a drag.
    model->setPosition (900, 1000);
    documentEditor().XguiMoveEndHandler();

    // The right edge is 900 + 100 = 1000 and the bottom edge 1000 + 50 = 1050, each plus its
    // margin. The project may be larger than that, hence the lower bound.
    EXPECT_GE (project->XgetContainerWidth(), 900 + 100 + XDocumentContainer::rightMargin);
    EXPECT_GE (project->XgetContainerHeight(), 1000 + 50 + XDocumentContainer::bottomMargin);
}

TEST_F (DocumentEditorTest, RefusedDropIsDeletedAndAnAcceptedOneIsNamedAndSnapped)
{
    XDocumentContainer document;
    auto* refusing = new RefusingEditor (&document);
    editor.reset (refusing);
    parent.addAndMakeVisible (*refusing);

    XSystemComponentDefinition definition;
    definition.XsetName ("Amplifier");
    bool deleted = false;

    // A refused object must be neither kept nor added: the call gives null, the probe has fired
    // and the document has no child.
    EXPECT_EQ (refusing->placeDroppedObject (std::make_unique<DeletionProbe> (deleted), definition, { 33, 47 }), nullptr);
    EXPECT_TRUE (deleted);
    EXPECT_EQ (document.XgetChildCount(), 0);
    // This editor shows a document local to the test, so it must not last until the fixture's
    // teardown.
    editor.reset();

    auto& projectEditor = openProjectEditor();
    auto module = createObjectAs<XTestEditorModule> (moduleTypeID, project.get());
    auto* model = module.get();
    model->setSize (100, 50);

    // Ownership moves into the project, so the raw pointer taken before the move serves for the
    // checks.
    EXPECT_EQ (projectEditor.placeDroppedObject (std::move (module), definition, { 33, 47 }), model);
    EXPECT_EQ (model->XgetName(), "Amplifier");
    // Positions go down to a multiple of ten, not to the nearest: 33 becomes 30 and 47 becomes 40,
    // not 50.
    EXPECT_EQ (juce::Point<int> (model->getX(), model->getY()), juce::Point<int> (30, 40));
    // The new module is the whole selection, and selecting new components automatically is off
    // again once the drop is done.
    EXPECT_TRUE (projectEditor.getSelectedComponents().size() == 1 && projectEditor.getSelectedComponents()[0]->XgetDataModel() == model);
    EXPECT_FALSE (projectEditor.isAutoSelectingNewComponents());
}

//==============================================================================
TEST_F (DocumentEditorTest, CardConfigurableRackDeviceDroppedAtTheRightEdgeIsPlacedThenConfigured)
{
    XScopedShippedDefinitions definitions;
    ASSERT_TRUE (definitions.isLoaded());
    auto* definition = dynamic_cast<XDravikDeviceDefinition*> (XDefinitionLibraryManager::XgetInstance().XgetDefinition (701008));
    ASSERT_NE (definition, nullptr);
    ASSERT_TRUE (definition->XareCardSlotsConfigurable());

    auto& projectEditor = openProjectEditor();
    juce::ReferenceCountedObjectPtr<XDragAndDropData> data (new XDragAndDropData (XProjectEditor::deviceKind));
    data->XsetObject (static_cast<XObjectDefinition*> (definition));
    // The drop point is 3 short of the right edge, so the device cannot fit there and has to be
    // moved left to stay inside.
    const juce::DragAndDropTarget::SourceDetails details (juce::var (data.get()), nullptr, { project->XgetContainerWidth() - 3, 123 });

    ASSERT_TRUE (projectEditor.isInterestedInDragSource (details));
    projectEditor.itemDropped (details);

    ASSERT_EQ (project->XgetChildCount(), 1);
    // XgetNextChild takes the index by reference and moves it on, so it needs a variable; 0 asks
    // for the first child.
    int index = 0;
    auto* device = dynamic_cast<XDravikDevice*> (project->XgetNextChild (index));
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->XgetName(), "DRAVIK_2U");
    EXPECT_EQ (device->getX() % 10, 0);
    EXPECT_EQ (device->getY() % 10, 0);
    EXPECT_LE (device->getX() + device->getWidth(), project->XgetContainerWidth());
    EXPECT_GT (device->XgetChildCount(), 0) << "the default schematic";

    auto* dialog = XDeviceCardConfigDialog::XgetExistingInstance();
    ASSERT_TRUE (isShowing (dialog));
    // The device is already placed while the card dialog is open; the message about it has to wait
    // for the answer.
    EXPECT_TRUE (presenter.shown.empty());

    // triggerClick posts the click, so no handler can close the dialog or change its children
    // during this loop. However many buttons are clicked, one message must result.
    for (auto* child : dialog->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->triggerClick();

    pump();
    ASSERT_EQ (presenter.shown.size(), 1u);
    EXPECT_EQ (presenter.shown[0].icon, XMessageBoxPresenter::Icon::information);
    EXPECT_TRUE (presenter.shown[0].message.startsWith ("Successfully created device.\n\n!!!IMPORTANT Note!!!\n"));
}

TEST_F (DocumentEditorTest, ProjectDropsAreRefusedWhileNotEditableOrOfOtherKinds)
{
    auto& projectEditor = openProjectEditor();
    XSystemComponentDefinition definition;

    for (int kind : { 1, 2, 8 })
    {
        // No object is set, so interest is decided from the kind and the editable state; what the
        // data carries matters at the drop.
        juce::ReferenceCountedObjectPtr<XDragAndDropData> data (new XDragAndDropData (kind));
        const juce::DragAndDropTarget::SourceDetails details (juce::var (data.get()), nullptr, {});
        // Set again on each round, because the round before left editing off.
        projectEditor.XsetEditable (true);
        EXPECT_TRUE (projectEditor.isInterestedInDragSource (details)) << kind;
        projectEditor.XsetEditable (false);
        EXPECT_FALSE (projectEditor.isInterestedInDragSource (details)) << kind;
    }

    // Editing is on again, so the refusal of kind 4 can come only from its kind.
    projectEditor.XsetEditable (true);
    juce::ReferenceCountedObjectPtr<XDragAndDropData> module (new XDragAndDropData (4));
    EXPECT_FALSE (projectEditor.isInterestedInDragSource ({ juce::var (module.get()), nullptr, {} }));

    // A device kind carrying a system component definition creates nothing.
    juce::ReferenceCountedObjectPtr<XDragAndDropData> mismatched (new XDragAndDropData (1));
    mismatched->XsetObject (static_cast<XObjectDefinition*> (&definition));
    projectEditor.itemDropped ({ juce::var (mismatched.get()), nullptr, { 20, 20 } });
    EXPECT_EQ (project->XgetChildCount(), 0);
}

//==============================================================================
TEST_F (DocumentEditorTest, ProjectPassesWithoutTheProjectAppendTheMessageAndFail)
{
    XDocumentContainer document;
    // A plain document stands where a project is expected. The editor is declared after it and is
    // therefore destroyed first.
    XProjectEditor noProject (&document);

    juce::String message ("before");
    int code = 0, level = 0;
    juce::Array<DeviceCompileResult> results;

    EXPECT_FALSE (noProject.XcompileProject (results, message, level, code));
    EXPECT_EQ (message, "before" + noProjectText);
    EXPECT_EQ (code, 2);

    // Message and code are set back before the next pass, so each is seen to write its own result.
    message = "before";
    code = 0;
    EXPECT_FALSE (noProject.XclearGenericProtocolProcessing (code, message));
    EXPECT_EQ (message, "before" + noProjectText);
    EXPECT_EQ (code, 2);

    message = "before";
    EXPECT_FALSE (noProject.XcheckDeviceChannelFlags (level, message));
    EXPECT_EQ (message, "before" + noProjectText);

    message = "before";
    // This pass fails without a word: the message stays as it was.
    EXPECT_FALSE (noProject.XcollectDeviceData (true, level, message));
    EXPECT_EQ (message, "before");
    EXPECT_EQ (noProject.XgetPresetContainer(), nullptr);
}

TEST_F (DocumentEditorTest, ProjectPassesReachTheProject)
{
    XSettingsSandbox sandbox;
    auto& projectEditor = openProjectEditor();
    juce::String message;
    // The 7 is a marker that shows whether a pass writes the code: compiling leaves it, while
    // clearing the protocol processing sets it to 0.
    int code = 7, level = 0;
    juce::Array<DeviceCompileResult> results;

    EXPECT_TRUE (projectEditor.XcompileProject (results, message, level, code)) << message;
    EXPECT_EQ (code, 7) << "untouched on success";

    EXPECT_TRUE (projectEditor.XclearGenericProtocolProcessing (code, message));
    EXPECT_EQ (code, 0);
    EXPECT_TRUE (projectEditor.XcollectDeviceData (false, level, message));
    EXPECT_EQ (projectEditor.XgetPresetContainer(), project->XgetPresetContainer());
    // The service is a shared instance that would outlast the test, so it is deleted here.
    XGenericDSPService::deleteInstance();
}

TEST_F (DocumentEditorTest, ProjectAsksTheFactoryForItsEditor)
{
    auto device = createObjectAs<XTestEditorModule> (moduleTypeID, project.get());
    auto* child = device.get();
    project->XaddChild (std::move (device));

    // The child only starts the request. The editor that comes back shows the project itself, and
    // the test owns it.
    auto created = project->XcreateObjectEditorForChild (nullptr, child);
    auto* projectEditor = dynamic_cast<XProjectEditor*> (created.get());
    ASSERT_NE (projectEditor, nullptr);
    EXPECT_EQ (projectEditor->getShownContainer(), project.get());
    EXPECT_TRUE (projectEditor->isZoomable());
}
