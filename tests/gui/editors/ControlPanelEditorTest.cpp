/*
 * Drives the panel editor and the control display over panels built in the fixture's project, and
 * checks the model, the drawn pixels and the messages that result. Library drops and dragged
 * controls enter through itemDropped, pasted ones through XdropOrPasteComponentToContainer, and
 * whether they are placed depends on the flag given to makePanel. Drop points end on a ten-pixel
 * grid. Pixel checks need an open editor and mostly run with editing off. The presenter's list of
 * shown messages is shared state, which loops clear at the start of each turn.
 */
#include "PanelEditorFixture.h"
#include "XTemporaryFolder.h"

#include "containers/ContainerEditors.h"
#include "containers/XProjectPreset.h"
#include "gui/editors/XControlPanelPageChangeListener.h"
#include "gui/editors/XMiniControlPanelEditor.h"
#include "gui/editors/XPelmaControlPanelEditor.h"
#include "model/XConnectivityObjectDefinition.h"
#include "model/XDefinitionLibraryManager.h"
#include "panels/XControlPresetButtonComponent.h"
#include "panels/XDrawingPageButtonComponent.h"

#include <filesystem>
#include <sys/stat.h>

namespace
{
    using namespace PanelEditorTypes;

    /** Pixels of the region in the picture that are dark and opaque: where text or lines are drawn. */
    int darkPixelsIn (const juce::Image& picture, juce::Rectangle<int> region)
    {
        // A pixel counts when it is more than half opaque and its brightness is below 0.3, so pale
        // antialiased edges and a transparent background are left out.
        int count = 0;

        // The right and bottom ends are exclusive: a region at y 10 with height 60 covers rows 10
        // to 69.
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
                if (const auto pixel = picture.getPixelAt (x, y); pixel.getAlpha() > 128 && pixel.getBrightness() < 0.3f)
                    ++count;

        return count;
    }

    class ControlPanelEditorTest : public PanelEditorFixture
    {
    protected:
        /** Pixels of the region in the editor's picture that are dark and opaque. */
        int darkPixels (juce::Rectangle<int> region)
        {
            // A new snapshot is painted on each call, so the count follows the last change to the
            // editor. The region is in the editor's own coordinates, and an editor must be open.
            return darkPixelsIn (editor->createComponentSnapshot (editor->getLocalBounds()), region);
        }

        juce::Colour pixelAt (juce::Point<int> at)
        {
            // The snapshot paints the component into an image without needing a window. Where
            // nothing is painted the alpha stays 0, which is how the colour test recognises a
            // missing fill.
            return editor->createComponentSnapshot (editor->getLocalBounds()).getPixelAt (at.x, at.y);
        }

        XDragableDefinition* definitionOf (int typeID)
        {
            // Gives null for an ID whose definition is not dragable. The drop tests hand the
            // result on without looking at it, so they pass IDs that the fixture's library
            // defines.
            return dynamic_cast<XDragableDefinition*> (XDefinitionLibraryManager::XgetInstance().XgetDefinition (typeID));
        }
    };

    // Writes its name and the requested page into a journal that several listeners share, so one
    // list shows both who was called and in what order.
    struct RecordingPageListener final : public XControlPanelPageChangeListener
    {
        RecordingPageListener (const char* nameToUse, juce::StringArray& journalToUse) : name (nameToUse), journal (journalToUse) {}
        void XcontrolPanelPageChangeRequest (const juce::String& page) override   { journal.add (name + " " + page); }

        juce::String name;
        // Held by reference: the journal has to outlive the listener.
        juce::StringArray& journal;
    };
}

//==============================================================================
TEST_F (ControlPanelEditorTest, PanelsAndPanelDevicesGetTheirEditorsAndDisplayFromTheFactory)
{
    auto& panel = makePanel (true);

    struct Case { const char* name; int typeID; };
    // Three type IDs that all lead to the panel editor family. The cast below also accepts
    // subclasses, so it proves the family and not the exact class.
    const Case cases[] { { "touch panel editor", 220002 }, { "panel editor", 220008 }, { "web panel editor", 220013 } };

    for (const auto& c : cases)
    {
        // The editor is made without a parent and belongs to this pointer, which frees it at the
        // end of the turn while the panel lives on for the next one.
        auto created = ContainerEditors::create (c.typeID, nullptr, panel);
        auto* panelEditorMade = dynamic_cast<XControlPanelEditor*> (created.get());
        ASSERT_NE (panelEditorMade, nullptr) << c.name;
        EXPECT_TRUE (panelEditorMade->isZoomable()) << c.name;
        EXPECT_EQ (panelEditorMade->getShownContainer(), &panel) << c.name;
    }

    // The temporary that owns the editor lives until the end of the statement, so the cast and the
    // comparison have to stay in one expression.
    EXPECT_NE (dynamic_cast<XMiniControlPanelEditor*> (ContainerEditors::create (220005, nullptr, panel).get()), nullptr);
    EXPECT_NE (dynamic_cast<XMiniControlPanelEditor*> (ContainerEditors::create (220019, nullptr, panel).get()), nullptr);
    EXPECT_NE (dynamic_cast<XPelmaControlPanelEditor*> (ContainerEditors::create (220018, nullptr, panel).get()), nullptr);

    auto display = panel.XcreateControlDisplay (nullptr);
    auto* madeDisplay = dynamic_cast<XControlDisplay*> (display.get());
    ASSERT_NE (madeDisplay, nullptr);
    // Both modes are 1 from creation: nothing here has asked the display to go online.
    EXPECT_EQ (madeDisplay->getOnlineMode(), 1);
    EXPECT_EQ (madeDisplay->getDisplayOperatingMode(), 1);

    int kind = -1;
    // Owns the editors the panel creates and deletes them at the end of the test. Indexing an
    // empty OwnedArray gives null, so a missing editor fails the check below instead of reading
    // past the end.
    juce::OwnedArray<XBaseObject> editors;
    ASSERT_TRUE (panel.XcreateObjectEditor (nullptr, kind, editors));
    EXPECT_NE (dynamic_cast<XControlPanelEditor*> (editors[0]), nullptr);
}

TEST_F (ControlPanelEditorTest, EmptyPanelHintComesAndGoesWithTheChildren)
{
    auto& panel = makePanel (true);
    auto& open = openPanelEditor (panel);
    // With editing off the design grid is not in the picture, so a dark count of zero can mean
    // that the hint is gone.
    open.XsetEditable (false);
    // Covers x 10 to 409 and y 10 to 69. The dial added below starts at y 300, so its own dark
    // pixels cannot be mistaken for the hint.
    const juce::Rectangle<int> hintArea (10, 10, 400, 60);

    // The bound is loose because the exact number of dark pixels depends on how the font is
    // rendered.
    EXPECT_GT (darkPixels (hintArea), 50) << "the hint on the empty panel";

    auto& added = addDial (panel, { 400, 300, 60, 60 });
    EXPECT_EQ (darkPixels (hintArea), 0) << "no hint once a control is there";

    // The control is removed through the model, so the editor has to notice the change in the
    // panel by itself for the hint to come back.
    panel.XremoveChildByComponentID (added.XgetComponentID());
    EXPECT_GT (darkPixels (hintArea), 50) << "the hint again after the last control went";
}

TEST_F (ControlPanelEditorTest, TheHintOfAnEmptyPanelIsWrittenWithinThePartOfTheEditorItsViewShows)
{
    // A 600 x 400 design in a narrow panel at 800 x 600, scrolled away from its top left.
    auto& panel = makePanel (true);
    auto& open = openPanelEditor (panel);
    open.XsetEditable (false);

    juce::Viewport view;
    view.setScrollBarsShown (false, false);
    // The false keeps ownership of the editor away from the viewport.
    view.setViewedComponent (&open, false);
    view.setBounds (0, 0, 280, 260);
    // The view now shows x 150 to 429 and y 120 to 379 of the editor. A hint written at the
    // editor's own top left would lie outside that part.
    view.setViewPosition (150, 120);

    // The picture is of the view, so the regions below count from the view's top left and not from
    // the editor's.
    const auto picture = view.createComponentSnapshot (view.getLocalBounds());
    const auto dark = [&picture] (juce::Rectangle<int> region) { return darkPixelsIn (picture, region); };

    EXPECT_GT (dark ({ 10, 10, 200, 60 }), 50) << "the hint where the view shows the editor";
    // Checks the strip from x 272 to 279. Text too wide for the view would be cut at the edge and
    // leave dark pixels there.
    EXPECT_EQ (dark ({ 280 - 8, 0, 8, 260 }), 0) << "no line runs past the view's right side";
    EXPECT_EQ (dark ({ 0, 0, 8, 260 }), 0) << "nor starts left of it";

    // Takes the editor out of the viewport, which is a local and goes away at the end of the test.
    view.setViewedComponent (nullptr, false);
}

TEST_F (ControlPanelEditorTest, ColourTextsDecideTheFill)
{
    auto& panel = makePanel (true);
    auto& open = openPanelEditor (panel);
    // With a control on the panel the hint is not written. The dial ends at x 59 and y 59, far
    // from the probed point, so the probe sees just the background.
    addDial (panel, { 0, 0, 60, 60 });
    open.XsetEditable (false);
    const juce::Point<int> empty (500, 300);

    struct Case { const char* text; bool filled; juce::Colour colour; };
    // The text decides and not the alpha of the colour it names: transparentWhite gets the default
    // colour although it is as transparent as transparentBlack. An unknown name also falls back to
    // the default. The colour entry is unused where no fill is expected.
    const Case cases[] {
        { "transparentBlack", false, {} },
        { "", false, {} },
        { "transparent", true, PanelAppearance::getDefaultColour() },
        { "transparentWhite", true, PanelAppearance::getDefaultColour() },
        { "red", true, juce::Colours::red },
        { "no such colour", true, PanelAppearance::getDefaultColour() },
    };

    for (const auto& c : cases)
    {
        // One editor serves all the cases, so each call must replace what the last one left. After
        // "red", for example, the unknown name has to give the default colour and not stay red.
        open.XbackgroundChanged (c.text, {});
        const auto pixel = pixelAt (empty);

        if (c.filled)
        {
            EXPECT_EQ (pixel.getARGB(), c.colour.getARGB()) << c.text;
        }
        else
        {
            EXPECT_EQ (pixel.getAlpha(), 0) << c.text << ": no fill";
        }
    }

    open.XbackgroundChanged ("red", {});
    open.XsetEditable (true);
    // Checks the alpha alone, because a grid line may change the colour at this point.
    EXPECT_NE (pixelAt (empty).getAlpha(), 0) << "the fill under the design grid";
}

TEST_F (ControlPanelEditorTest, BackgroundPictureIsReadOnlyFromASmallRegularFileElseThePreviousOneStays)
{
    XTemporaryFolder folder;
    // Image texts in this test are plain file names, looked up beside the project file. Just the
    // path matters: show.pjxml itself is not written.
    project->XsetProjectFilePath (folder.getFolder().getChildFile ("show.pjxml").getFullPathName());

    juce::Image picture (juce::Image::ARGB, 60, 40, true);
    picture.clear (picture.getBounds(), juce::Colours::green);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, png));
    ASSERT_TRUE (folder.getFolder().getChildFile ("back.png").replaceWithData (png.getData(), png.getDataSize()));

    const auto pipe = folder.getFolder().getChildFile ("pipe.png");
    // Opening a pipe that has no writer blocks the reader. The editor has to look at the file's
    // type before it opens it, or this test would hang.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    const auto large = folder.getFolder().getChildFile ("large.png");
    ASSERT_TRUE (large.replaceWithData (png.getData(), png.getDataSize()));
    // Grows a valid PNG to one byte over the limit. Its start is still a readable picture, so its
    // size is the one ground for refusing it.
    std::filesystem::resize_file (large.getFullPathName().toStdString(), PanelAppearance::maxImageFileBytes + 1);

    auto& panel = makePanel (true);
    auto& open = openPanelEditor (panel);
    open.XsetEditable (false);

    open.XbackgroundChanged ("red", "back.png");
    ASSERT_TRUE (open.getAppearance().hasImage());
    EXPECT_EQ (open.getAppearance().getImage().getWidth(), 60);
    // The colour text was "red", yet no fill is reported: a loaded picture takes the place of the
    // colour.
    EXPECT_FALSE (open.getAppearance().hasFill()) << "a picture, no colour";
    // The point lies far beyond the picture's own 60 x 40, so it is green just when the picture is
    // stretched.
    EXPECT_EQ (pixelAt ({ 590, 390 }).getARGB(), juce::Colours::green.getARGB()) << "stretched over the editor";

    struct Case { const char* name; juce::String imageText; };
    const Case refused[] { { "a pipe", "pipe.png" }, { "a file over the limit", "large.png" },
                           { "a missing file", "gone.png" }, { "outside the project's folder", "../back.png" } };

    for (const auto& c : refused)
    {
        // With no picture this colour text would leave the background empty, so the picture that
        // is still there must come from the earlier call.
        open.XbackgroundChanged ("transparentBlack", c.imageText);
        ASSERT_TRUE (open.getAppearance().hasImage()) << c.name;
        EXPECT_EQ (open.getAppearance().getImage().getWidth(), 60) << c.name << ": the picture before stays";
    }

    // An empty image text is a request for no picture and drops the old one, unlike a file name
    // that is refused.
    open.XbackgroundChanged ("transparentBlack", {});
    EXPECT_FALSE (open.getAppearance().hasImage()) << "no image text, no picture";
}

//==============================================================================
TEST_F (ControlPanelEditorTest, LibraryControlsMeantForRackDevicesOnlyNeedATouchCapablePanel)
{
    for (const bool capable : { false, true })
    {
        // The presenter outlives a turn, so messages of the turn before have to go.
        presenter.shown.clear();
        auto& panel = makePanel (capable);
        auto& open = openPanelEditor (panel);

        const auto rackOnly = libraryDrag (XControlPanelEditor::controlKind, definitionOf (rackOnlyDial), { 123, 77 });
        // Holds for both panels: interest does not depend on whether the panel can take the
        // control. The refusal comes with the drop, where it can be explained in a message.
        ASSERT_TRUE (open.isInterestedInDragSource (rackOnly));
        open.itemDropped (rackOnly);

        if (capable)
        {
            ASSERT_EQ (panel.XgetChildCount(), 1);
            // XgetNextChild takes the index by reference and advances it, so every walk over the
            // children starts from its own zero.
            int index = 0;
            auto* placed = dynamic_cast<XSizableComponent*> (panel.XgetNextChild (index));
            // The drop point is rounded down to the grid: 123 becomes 120, and 77 becomes 70
            // below.
            EXPECT_EQ (placed->getX(), 120);
            EXPECT_EQ (placed->getY(), 70);
            EXPECT_TRUE (presenter.shown.empty());
        }
        else
        {
            EXPECT_EQ (panel.XgetChildCount(), 0) << "nothing placed";
            ASSERT_EQ (presenter.shown.size(), 1u);
            // The refused controls are listed by definition name, indented, after the message and
            // a blank line.
            EXPECT_EQ (presenter.shown[0].message, message (226) + "\n\n    - Rack Dial");

            // The same editor goes on accepting drops after a refusal.
            open.itemDropped (libraryDrag (XControlPanelEditor::controlKind, definitionOf (dial), { 10, 10 }));
            EXPECT_EQ (panel.XgetChildCount(), 1) << "a plain control is taken";
        }
    }
}

TEST_F (ControlPanelEditorTest, ThirdPartyAndGenericControlsAreSetUpForTheirKindOnTouchCapablePanelsOnly)
{
    struct Case { const char* name; int kind; int sourceKind; };
    const Case cases[] { { "3rd-party control", XControlPanelEditor::thirdPartyKind, XControlBaseComponent::thirdParty },
                         { "generic control", XControlPanelEditor::genericKind, XControlBaseComponent::generic } };

    for (const auto& c : cases)
    {
        for (const bool capable : { false, true })
        {
            presenter.shown.clear();
            auto& panel = makePanel (capable);
            auto& open = openPanelEditor (panel);
            // Both cases drag the same dial definition. The kind of the drag, not the definition,
            // decides how the control is set up.
            const auto drag = libraryDrag (c.kind, definitionOf (dial), { 30, 30 });
            ASSERT_TRUE (open.isInterestedInDragSource (drag)) << c.name;
            open.itemDropped (drag);

            if (! capable)
            {
                EXPECT_EQ (panel.XgetChildCount(), 0) << c.name;
                EXPECT_EQ (shownMessages(), juce::StringArray (message (226) + "\n\n    - Dial")) << c.name;
                // Nothing was placed in this turn, so there is no control to inspect.
                continue;
            }

            ASSERT_EQ (panel.XgetChildCount(), 1) << c.name;
            int index = 0;
            auto* control = dynamic_cast<XControlBaseComponent*> (panel.XgetNextChild (index));
            ASSERT_NE (control, nullptr) << c.name;
            EXPECT_EQ (control->XgetSourceKind(), c.sourceKind) << c.name;
            // The drop gives the control one identifier although no parameter has been chosen yet.
            EXPECT_EQ (control->getBoundParameterCount(), 1) << c.name << ": an empty identifier of its kind";
        }
    }
}

TEST_F (ControlPanelEditorTest, PastedRackItemsAreRefusedSilentlyByAPanelThatIsNotTouchCapable)
{
    auto& panel = makePanel (false);
    auto& open = openPanelEditor (panel);

    // The pointer is passed as it is and not moved: the editor takes the object when it accepts
    // it, and a refused one stays with the caller.
    std::unique_ptr<XBaseObject> rackOnly = XBaseObject::XcreateObject (rackOnlyDial, &panel);
    EXPECT_FALSE (open.XdropOrPasteComponentToContainer (rackOnly));
    ASSERT_NE (rackOnly, nullptr) << "left with the caller";

    std::unique_ptr<XBaseObject> rackBound = XBaseObject::XcreateObject (dial, &panel);
    // This dial and the one called plain are of the same type and carry the same parameter. The
    // last argument of bind, 1 here and 0 there, is what separates a refused control from an
    // accepted one.
    bind (*dynamic_cast<XControlBaseComponent*> (rackBound.get()), levelParameter, 1);
    EXPECT_FALSE (open.XdropOrPasteComponentToContainer (rackBound));

    std::unique_ptr<XBaseObject> plain = XBaseObject::XcreateObject (dial, &panel);
    bind (*dynamic_cast<XControlBaseComponent*> (plain.get()), levelParameter, 0);
    EXPECT_TRUE (open.XdropOrPasteComponentToContainer (plain));

    EXPECT_EQ (panel.XgetChildCount(), 1);
    // A refused paste shows no message, unlike a refused drop from the library.
    EXPECT_TRUE (presenter.shown.empty());
}

TEST_F (ControlPanelEditorTest, PresetDroppedFromTheLibraryBecomesAPresetButtonOnTheCPUAction)
{
    auto& panel = makePanel (true);
    auto& open = openPanelEditor (panel);

    XProjectPreset preset;
    preset.setName ("Evening");
    preset.setPresetID (7);

    // The drag points at the local preset, which therefore has to live until the drop is done. The
    // point (47, 58) is rounded down to (40, 50).
    open.itemDropped (libraryDrag (XControlPanelEditor::presetKind, &preset, { 47, 58 }));

    ASSERT_EQ (panel.XgetChildCount(), 1);
    int index = 0;
    auto* button = dynamic_cast<XControlPresetButtonComponent*> (panel.XgetNextChild (index));
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->XgetObjectTypeID(), XControlPanelEditor::presetButtonTypeID);
    EXPECT_EQ (button->getPresetNumber(), 7);
    EXPECT_EQ (button->getPresetName(), "Evening");
    EXPECT_EQ (button->getX(), 40);
    EXPECT_EQ (button->getY(), 50);

    // The preset number is kept in the button itself, while this identifier addresses what the
    // button acts on. A button without an identifier gives null and stops at the next line.
    auto* action = dynamic_cast<XDSPTavrinParameterID*> (button->XgetFirstParameterID());
    ASSERT_NE (action, nullptr);
    EXPECT_EQ (action->XgetComponentID(), 1);
    EXPECT_EQ (action->XgetModuleName(), "CPU____0");
    EXPECT_EQ (action->XgetModType(), 7);
    EXPECT_EQ (action->XgetChannelID(), 255);
    EXPECT_EQ (action->XgetAuxID(), 0);
    EXPECT_EQ (action->XgetParamID(), 0);
}

//==============================================================================
TEST_F (ControlPanelEditorTest, ControlsDraggedToTheRightEdgeKeepTheirArrangementShiftedLeft)
{
    auto& source = makePanel (true);
    // Together the boxes reach from (100, 100) to (260, 260), a group of 160 x 160. The middle one
    // touches the right side and the last one the bottom.
    const juce::Rectangle<int> bounds[] { { 100, 100, 60, 60 }, { 200, 120, 60, 80 }, { 130, 220, 40, 40 } };
    juce::Array<XControlBaseComponent*> originals;

    for (const auto& b : bounds)
        originals.add (&addDial (source, b, { levelParameter }));

    XControlDisplay sourceDisplay (&source);
    // Runs before the widgetOf lookups below, which find a widget by its model.
    sourceDisplay.XinstantiateContainerGUIComponent();
    juce::Array<XGUIComponent*> widgets;

    for (auto* original : originals)
    {
        auto* widget = widgetOf (sourceDisplay, *original);
        ASSERT_NE (widget, nullptr);
        // The multiple selection handler adds to the selection, so all three widgets are selected
        // when the drag starts.
        sourceDisplay.XguiComponentMultipleSelectRequestHandler (widget);
        widgets.add (widget);
    }

    auto& target = makePanel (true);
    auto& open = openPanelEditor (target);
    // Without the shift the group's left edge would snap to 570 and its right side would be at
    // 730, past the 600 wide panel.
    const auto drag = componentsDrag (widgets, { 575, 33 });
    ASSERT_TRUE (open.isInterestedInDragSource (drag));
    open.itemDropped (drag);

    ASSERT_EQ (target.XgetChildCount(), 3);
    juce::Array<XSizableComponent*> copies;

    // The loop has no step of its own because XgetNextChild advances the index. Copies are
    // expected in the order of the drag, which lets them be compared by position in the array.
    for (int index = 0; auto* child = target.XgetNextChild (index);)
        copies.add (dynamic_cast<XSizableComponent*> (child));

    // The group is 160 wide: its left edge moves to 600 - 160; the top is the drop point on the grid.
    for (int i = 0; i < 3; ++i)
    {
        // The second box, for example, goes from 200 to 540 and ends at 600, exactly on the
        // panel's right side.
        EXPECT_EQ (copies[i]->getX(), bounds[i].getX() - 100 + 440) << i;
        EXPECT_EQ (copies[i]->getY(), bounds[i].getY() - 100 + 30) << i;
        // Different addresses show that a new object was placed and the original was not moved
        // over.
        EXPECT_NE (copies[i], originals[i]);
        EXPECT_EQ (dynamic_cast<XControlBaseComponent*> (copies[i])->getBoundParameterCount(), 1) << "a copy of the control";
    }

    EXPECT_EQ (source.XgetChildCount(), 3) << "the source keeps its controls";
    EXPECT_TRUE (sourceDisplay.getSelectedComponents().isEmpty()) << "deselected in the source";
}

TEST_F (ControlPanelEditorTest, PanelThatIsNotTouchCapableRefusesDraggedRackControls)
{
    auto& source = makePanel (true);
    auto& compact = addDial (source, { 0, 0, 60, 60 }, { levelParameter }, 0);
    // Differs from the control before it in position and in the fourth argument, 1 instead of 0,
    // which ties it to a rack.
    auto& rack = addDial (source, { 100, 0, 60, 60 }, { levelParameter }, 1);
    auto& rackOnly = addDial (source, { 200, 0, 60, 60 }, {}, 0, rackOnlyDial);
    XControlDisplay sourceDisplay (&source);
    sourceDisplay.XinstantiateContainerGUIComponent();

    auto& target = makePanel (false);
    auto& open = openPanelEditor (target);

    // One control bound to a rack stops the whole drop, so the compact one beside it is not placed
    // either.
    open.itemDropped (componentsDrag ({ widgetOf (sourceDisplay, compact), widgetOf (sourceDisplay, rack) }, { 10, 10 }));
    EXPECT_EQ (target.XgetChildCount(), 0) << "nothing placed";
    EXPECT_EQ (shownMessages(), juce::StringArray (message (340)));

    presenter.shown.clear();
    // A control whose definition is for racks is left out by itself. The other one is placed, and
    // the message joins two texts before it lists the name.
    open.itemDropped (componentsDrag ({ widgetOf (sourceDisplay, compact), widgetOf (sourceDisplay, rackOnly) }, { 10, 10 }));
    EXPECT_EQ (target.XgetChildCount(), 1) << "the plain control only";
    EXPECT_EQ (shownMessages(), juce::StringArray (message (227) + "\n" + message (226) + "\n\n    - Rack Dial"));
}

//==============================================================================
TEST_F (ControlPanelEditorTest, NotEditableBindsTheControlsLiveAndEditableResetsTheirValues)
{
    auto& panel = makePanel (true);
    auto& control = addDial (panel, { 10, 10, 60, 60 }, { levelParameter });
    auto& open = openPanelEditor (panel);
    auto* widget = widgetOf (open, control);
    ASSERT_NE (widget, nullptr);

    // Turning editing off moves the editor, its widgets and the model together: both modes become
    // 1 and the control gets a proxy.
    open.XsetEditable (false);
    EXPECT_EQ (open.getOnlineMode(), 1);
    EXPECT_EQ (widget->XgetOperatingMode(), 1);
    EXPECT_EQ (control.getProxies().size(), 1) << "bound live";

    auto* proxy = dynamic_cast<XFakeDSPProxy*> (control.getProxies().getFirst());
    ASSERT_NE (proxy, nullptr);
    // The subscription is applied after the control is subscribable, its value mode is 1 and the
    // editor is active.
    control.XsetSubscribable (true);
    control.XsetDataValueMode (1);
    open.setActive (true);
    open.XapplyDSPSubscription();
    // Exactly one entry is expected, so the steps together must report the subscription once and
    // not repeat it.
    EXPECT_EQ (proxy->subscriptions, std::vector<bool> { true }) << "a live control of an active editor subscribes";

    // A value other than 0, so that the reset below can be seen.
    control.XsetControlValue (juce::var (42));
    open.XsetEditable (true);
    EXPECT_EQ (open.getOnlineMode(), 0);
    EXPECT_EQ (widget->XgetOperatingMode(), 0);
    // The control has let go of its proxies, so the proxy pointer is not read from here on.
    EXPECT_TRUE (control.getProxies().isEmpty()) << "bindings dropped";
    EXPECT_EQ ((int) control.XgetDeviceValue(), 0) << "value reset";
}

//==============================================================================
TEST_F (ControlPanelEditorTest, DisplayKeepsItsControlsLiveAndPassesPageButtonsOn)
{
    auto& panel = makePanel (true);
    auto& control = addDial (panel, { 10, 10, 60, 60 }, { levelParameter });
    auto button = createObjectAs<XDrawingPageButtonComponent> (pageButton, &panel);
    ASSERT_NE (button, nullptr);
    // Property 21 holds the page text that the click below passes to the listeners.
    ASSERT_TRUE (button->XsetPropertyValue (21, "Second page"));
    // The move into the panel empties the owning pointer, so a plain one is kept for finding the
    // widget.
    auto* buttonModel = button.get();
    panel.XaddChild (std::move (button));

    XControlDisplay display (&panel);
    display.XinstantiateContainerGUIComponent();
    // Asks for the offline mode, which the display does not take on.
    display.XsetOnlineMode (0);
    EXPECT_EQ (display.getOnlineMode(), 1) << "always live";

    auto* widget = widgetOf (display, control);
    ASSERT_NE (widget, nullptr);
    EXPECT_EQ (widget->XgetOperatingMode(), 1);

    juce::StringArray journal;
    RecordingPageListener first ("first", journal), second ("second", journal);
    display.XaddPageChangeListener (&first);
    display.XaddPageChangeListener (&second);
    // A null listener is accepted and leaves the later notifications undisturbed.
    display.XaddPageChangeListener (nullptr);

    auto* pageWidget = widgetOf<XGUIDrawingPageButtonComponent> (display, *buttonModel);
    ASSERT_NE (pageWidget, nullptr);
    // Press and release are at the same point, so the widget sees a click and not a drag.
    const auto click = eventAt (*pageWidget, { 5, 5 }, { 5, 5 });
    pageWidget->xcontrolMouseDown (click);
    pageWidget->xcontrolMouseUp (click);
    // Listeners are called from the last added to the first.
    EXPECT_EQ (journal, juce::StringArray ({ "second Second page", "first Second page" }));

    journal.clear();
    panel.XremoveChildByComponentID (buttonModel->XgetComponentID());
    EXPECT_EQ (widgetOf (display, *buttonModel), nullptr);
    // The listeners belong to the display, so a page request still reaches them after the button
    // has gone.
    display.XpageButtonClicked ("Third");
    EXPECT_EQ (journal, juce::StringArray ({ "second Third", "first Third" }));
}

TEST_F (ControlPanelEditorTest, DisplayBringsControlsOnlineForADeviceAndClearsPresetHighlights)
{
    auto& panel = makePanel (true);
    auto& control = addDial (panel, { 10, 10, 60, 60 }, { levelParameter });
    XControlDisplay display (&panel);
    display.XinstantiateContainerGUIComponent();
    auto* widget = widgetOf (display, control);
    ASSERT_NE (widget, nullptr);

    // The second number is the upper half of the 64-bit device key and the first is the lower
    // half: 0x2 and 0x10 make 0x200000010, the key looked up below.
    display.XsetControlsOnline (0x10, 0x2, nullptr);
    EXPECT_TRUE (control.XisOnlineMode());
    ASSERT_EQ (control.getProxies().size(), 1);
    EXPECT_NE (proxies.find (0x200000010ull, control.XgetFirstParameterID()->XgetPackedAddress()), nullptr)
        << "the proxy of that device";

    // A key of 0, 0 names no device, so the control goes offline and loses its proxies.
    display.XsetControlsOnline (0, 0, nullptr);
    EXPECT_FALSE (control.XisOnlineMode());
    EXPECT_TRUE (control.getProxies().isEmpty());

    display.XsetControlsOnline (0x10, 0, nullptr);
    // Highlighted by hand and checked, so that the call below has something to clear.
    widget->XsetHighlighted (true);
    ASSERT_TRUE (widget->isHighlighted());
    display.XshowPresetMembership (XControlDisplay::presetNone);
    EXPECT_FALSE (widget->isHighlighted());
}

TEST_F (ControlPanelEditorTest, DisplayDrawsThePanelPictureScaledToItsSize)
{
    auto& panel = makePanel (true);
    panel.XsetContainerSize (200, 100);

    juce::Image picture (juce::Image::ARGB, 200, 100, true);
    // The left half is blue and the right half yellow, which makes the horizontal scale visible in
    // two probes.
    picture.clear ({ 0, 0, 100, 100 }, juce::Colours::blue);
    picture.clear ({ 100, 0, 100, 100 }, juce::Colours::yellow);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, png));

    XTemporaryFolder folder;
    const auto file = folder.getFolder().getChildFile ("two.png");
    ASSERT_TRUE (file.replaceWithData (png.getData(), png.getDataSize()));
    juce::String error;
    // The panel loads the picture before the display is told of it. This test gives no project
    // path against which the bare name below could be looked up.
    ASSERT_TRUE (panel.XloadBackgroundImageFile (file.getFullPathName(), error)) << error;

    XControlDisplay display (&panel);
    display.XbackgroundChanged ("red", "two.png");
    ASSERT_TRUE (display.getAppearance().hasImage());
    display.setBounds (0, 0, 400, 50);

    const auto shot = display.createComponentSnapshot (display.getLocalBounds());
    // At 400 x 50 the width is doubled and the height halved, so x 100 shows column 50, which is
    // blue, and x 300 shows column 150, which is yellow. Drawn at its own size, the picture would
    // be yellow at x 100 and end before x 300.
    EXPECT_EQ (shot.getPixelAt (100, 25).getARGB(), juce::Colours::blue.getARGB());
    EXPECT_EQ (shot.getPixelAt (300, 25).getARGB(), juce::Colours::yellow.getARGB());
}
