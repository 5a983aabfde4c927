/*
 * Checks the drawing elements of a panel: image, line, rectangle, ellipse, label, page button and
 * web browser. A test sets up a model through its numbered properties, builds the widget over it
 * and places it on a bench, then checks hit areas, bounds, menus, overlays or what an edit does to
 * the model. The properties are mostly set before the widget is placed; a later change is followed
 * by an explicit read from the model. The image tests also redirect the application folder to a
 * temporary one, and that setting is global, so it has to be restored.
 */
#include "PanelWidgetTestBench.h"

#include "foundation/XSystemSettings.h"
#include "gui/views/XGUIDrawingImageComponent.h"
#include "gui/views/XGUIDrawingLabelComponent.h"
#include "gui/views/XGUIDrawingLineComponent.h"
#include "gui/views/XGUIDrawingPageButtonComponent.h"
#include "gui/views/XGUIDrawingShapeComponents.h"
#include "gui/views/XGUIDrawingWebBrowserComponent.h"
#include "panels/XDrawingEllipseComponent.h"
#include "panels/XDrawingImageComponent.h"
#include "panels/XDrawingLabelComponent.h"
#include "panels/XDrawingLineComponent.h"
#include "panels/XDrawingPageButtonComponent.h"
#include "panels/XDrawingRectangleComponent.h"
#include "panels/XDrawingWebBrowserComponent.h"
#include "text/XTextTables.h"

#include "XLogCapture.h"

#include <sys/stat.h>

namespace
{
    enum Row { lineThicknessRow = 71, lineTypeRow = 89, pageNameRow = 21, menuBarRow = 147, backRow = 148,
               forwardRow = 149, reloadRow = 150 };

    // Compared word for word with the log: the message must appear for the file that is too large
    // and must be absent for the one at the limit.
    const char* const tooLargeLine = "XGUIDrawingImageComponent::XobjectInitialize: Image file too large.";

    /** A PNG of a size the blank picture does not have, padded with zeros
        (which a decoder ignores after the image's end) to a byte count. */
    juce::MemoryBlock paddedPicture (size_t byteCount)
    {
        // The 3 by 2 size is what the tests look for: it tells a loaded picture from the blank
        // one, which is valid too.
        juce::Image picture (juce::Image::ARGB, 3, 2, true);
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream (picture, stream);
        auto bytes = stream.getMemoryBlock();
        const auto used = bytes.getSize();
        bytes.setSize (byteCount, false);
        bytes.fillWith (0);
        stream.getMemoryBlock().copyTo (bytes.getData(), 0, used);
        return bytes;
    }

    /** An image element over a model naming a file of the application
        folder, which is a temporary folder for the test. */
    struct ImageBench : PanelWidgetBench
    {
        // The setter reads the folder's path, so folder has to be declared before folderSetting.
        // It puts the old setting back when the bench goes.
        ImageBench() : folderSetting (XSystemSettings::XgetSystemSettings().applicationDataFolder, folder.getFullPathName())
        {
            folder.createDirectory();
        }

        ~ImageBench()
        {
            folder.deleteRecursively();
        }

        XGUIDrawingImageComponent& make (const juce::String& imageName)
        {
            model.XobjectInitialize();
            // The name has to be in the model before the widget initialises, because that is when
            // the file is looked up and loaded.
            model.XsetPropertyValue (31, imageName);
            widget.XsetParentObject (&display);
            widget.XobjectInitialize();
            return widget;
        }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("images", "") };
        juce::ScopedValueSetter<juce::String> folderSetting;
        // Declared before the widget that points to it, so the model is destroyed after it.
        XDrawingImageComponent model;
        XGUIDrawingImageComponent widget { &model };
    };
}

//==============================================================================
TEST (DrawingImageElement, AFileOf2MiBLoadsAndOneByteMoreFallsBackToTheBlankPicture)
{
    struct Case
    {
        const char* name;
        size_t bytes;
        bool loads;
    };

    // 2 MiB is 2 * 1024 * 1024 = 2097152 bytes. The limit itself is still allowed, so the second
    // case is larger by a single byte.
    for (const auto& c : { Case { "at the limit", 2097152, true }, Case { "one byte over", 2097153, false } })
    {
        ImageBench bench;
        ASSERT_TRUE (bench.folder.getChildFile ("picture.png").replaceWithData (paddedPicture (c.bytes).getData(), c.bytes));
        // Started before the widget is made, since the message is written while it initialises.
        XLogCapture log;

        const auto& picture = bench.make ("picture.png").getPicture();

        // Both cases must give a valid picture; the size in the next check tells which one it is.
        ASSERT_TRUE (picture.isValid()) << c.name;
        EXPECT_EQ (picture.getWidth() == 3 && picture.getHeight() == 2, c.loads) << c.name;
        EXPECT_EQ (log.hasMessage (tooLargeLine), ! c.loads) << c.name;
    }
}

TEST (DrawingImageElement, ANameThatIsNoPlainFileNameOrNoRegularFileShowsTheBlankPicture)
{
    ImageBench bench;
    // A real 3 by 2 picture beside the bench's folder. Were either path to it followed, the loaded
    // size would give it away.
    const auto outside = bench.folder.getSiblingFile ("outside.png");
    ASSERT_TRUE (outside.replaceWithData (paddedPicture (100).getData(), 100));
    const auto pipe = bench.folder.getChildFile ("pipe.png");
    // A named pipe has a plain file name and lies in the right folder, but opening it for reading
    // waits until someone writes. The element therefore has to find out that it is no regular file
    // before it opens it.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    // Each name leads to something that exists: the outside picture by a relative and by an
    // absolute path, the pipe, and the parent folder.
    for (const auto& name : { juce::String ("../outside.png"), outside.getFullPathName(), juce::String ("pipe.png"),
                                     juce::String ("..") })
    {
        XLogCapture log;
        // A new bench for each name, as make initialises its model and widget. It points the
        // setting at its own folder, so the next line turns it back to the one with the pipe. The
        // two setters undo themselves in reverse order.
        ImageBench fresh;
        juce::ScopedValueSetter<juce::String> sameFolder (XSystemSettings::XgetSystemSettings().applicationDataFolder,
                                                          bench.folder.getFullPathName());
        const auto& picture = fresh.make (name).getPicture();

        ASSERT_TRUE (picture.isValid()) << name;
        EXPECT_FALSE (picture.getWidth() == 3 && picture.getHeight() == 2) << name << " must not be read";
    }

    // This file lies beside the temporary folder, so the bench's destructor does not remove it.
    outside.deleteFile();
}

//==============================================================================
TEST (DrawingLineElement, UnknownTypesDrawNothingAndAreHitEverywhere)
{
    // 0 and 17 lie just outside 1 to 16, the range from which the other line tests take their
    // types.
    for (int type : { 0, 17 })
    {
        EXPECT_TRUE (XGUIDrawingLineComponent::makeShape (type, 2, 100, 40).isEmpty()) << type;

        PanelWidgetBench bench;
        XDrawingLineComponent model;
        model.XobjectInitialize();
        model.setSize (100, 40);
        model.XsetPropertyValue (lineTypeRow, type);
        XGUIDrawingLineComponent widget (&model);
        bench.place (widget);

        EXPECT_EQ (widget.getLineType(), type);
        // With an empty shape there is no course to measure from, so the whole element counts as
        // hit, here near two opposite corners.
        EXPECT_TRUE (widget.hitTest (1, 1)) << type;
        EXPECT_TRUE (widget.hitTest (99, 39)) << type;
    }
}

TEST (DrawingLineElement, ALineIsHitOnlyNearItsCourse)
{
    // Type 1 runs along y = 20: a point at y = 24 is 4 away and hits, one at y = 25 is 5 away and
    // misses, so the distance must be below 5. Type 5 does the same about x = 50. On the diagonals
    // the distance is measured at right angles: (50, 30) lies 10 below the line but about 9.3 from
    // it.
    struct Case { int type, x, y; bool hit; };

    // 100 x 40, thickness 2: within 5 pixels of the line.
    const Case cases[] = {
        { 1, 50, 20, true }, { 1, 50, 24, true }, { 1, 50, 25, false }, { 1, 50, 2, false },
        { 5, 50, 2, true }, { 5, 54, 30, true }, { 5, 55, 30, false },
        { 9, 0, 39, true }, { 9, 50, 20, true }, { 9, 50, 30, false }, { 9, 95, 2, true },
        { 13, 0, 0, true }, { 13, 50, 20, true }, { 13, 50, 30, false }, { 13, 95, 2, false },
    };

    for (const auto& c : cases)
    {
        PanelWidgetBench bench;
        XDrawingLineComponent model;
        model.XobjectInitialize();
        model.setSize (100, 40);
        model.XsetPropertyValue (lineTypeRow, c.type);
        model.XsetPropertyValue (lineThicknessRow, 2);
        XGUIDrawingLineComponent widget (&model);
        bench.place (widget);

        EXPECT_EQ (widget.hitTest (c.x, c.y), c.hit) << "type " << c.type << " at " << c.x << ", " << c.y;
    }
}

TEST (DrawingLineElement, ArrowHeadsGrowWithTheThickness)
{
    struct Case { int thickness, width, length; };

    // In both cases the head is twice as long as it is wide.
    for (const auto& c : { Case { 2, 10, 20 }, Case { 8, 16, 32 } })
    {
        EXPECT_EQ (XGUIDrawingLineComponent::getArrowHeadWidth (c.thickness), c.width);
        EXPECT_EQ (XGUIDrawingLineComponent::getArrowHeadLength (c.thickness), c.length);

        // A horizontal arrow is as tall as its head is wide.
        const auto arrow = XGUIDrawingLineComponent::makeShape (2, c.thickness, 200, 100).getBounds();
        // The head is wider than the shaft, 10 against 2 in the first case, so it sets the height
        // of the shape. The centre stays at half the element's height of 100.
        EXPECT_NEAR (arrow.getHeight(), (float) c.width, 0.01f) << c.thickness;
        EXPECT_NEAR (arrow.getCentreY(), 50.0f, 0.01f) << c.thickness;
    }
}

TEST (DrawingLineElement, EachTypeDrawsItsTableCourse)
{
    // Types 9 and 13 swap their two points, so mixing up the diagonals would fail. At x = 25 the
    // rising one is at 40 - 0.4 * 25 = 30 and the falling one at 0.4 * 25 = 10.
    struct Case { int type; juce::Point<float> inside, outside; };

    // 100 x 40: points on each type's course, and one off it.
    const Case cases[] = {
        { 1,  { 50.0f, 20.0f }, { 50.0f, 5.0f } },
        { 5,  { 50.0f, 5.0f },  { 10.0f, 20.0f } },
        { 9,  { 25.0f, 30.0f }, { 25.0f, 10.0f } },
        { 13, { 25.0f, 10.0f }, { 25.0f, 30.0f } },
        { 4,  { 10.0f, 20.0f }, { 50.0f, 5.0f } },
        { 16, { 75.0f, 30.0f }, { 75.0f, 10.0f } },
    };

    for (const auto& c : cases)
    {
        const auto shape = XGUIDrawingLineComponent::makeShape (c.type, 2, 100, 40);
        EXPECT_TRUE (shape.contains (c.inside)) << c.type;
        EXPECT_FALSE (shape.contains (c.outside)) << c.type;
    }
}

//==============================================================================
TEST (DrawingShapeElements, AnUnfilledRectangleIsHitOnlyNearItsEdgesAndAFilledOneEverywhere)
{
    for (bool filled : { false, true })
    {
        PanelWidgetBench bench;
        XDrawingRectangleComponent model;
        model.XobjectInitialize();
        model.setSize (100, 60);
        model.XsetPropertyValue (lineThicknessRow, 2);
        // Switches the fill, as the check of isFilled below confirms before any point is tried.
        model.XsetPropertyValue (72, filled);
        XGUIDrawingRectangleComponent widget (&model);
        bench.place (widget);
        ASSERT_EQ (widget.isFilled(), filled);

        // thickness 2: the band is 5 pixels wide.
        EXPECT_TRUE (widget.hitTest (5, 30)) << filled;
        EXPECT_TRUE (widget.hitTest (50, 55)) << filled;
        // One pixel further in than the hits above. From the left, x = 5 is still in the band and
        // x = 6 is not; from the bottom, 60 - 5 = 55 is in it and 54 is not. There a filled
        // rectangle is hit and an unfilled one is not.
        EXPECT_EQ (widget.hitTest (6, 30), filled) << filled;
        EXPECT_EQ (widget.hitTest (50, 30), filled) << filled;
        EXPECT_EQ (widget.hitTest (50, 54), filled) << filled;
    }
}

TEST (DrawingShapeElements, AnUnfilledEllipseIsHitOnlyOnItsRing)
{
    PanelWidgetBench bench;
    XDrawingEllipseComponent model;
    model.XobjectInitialize();
    model.setSize (100, 100);
    model.XsetPropertyValue (lineThicknessRow, 2);
    XGUIDrawingEllipseComponent widget (&model);
    bench.place (widget);

    // The circle has radius 50 about (50, 50). This point is 48 from the centre, 2 inside the edge
    // and so on the ring, while the corner point (2, 2) is about 68 away and outside. The fill is
    // left at its default, which the miss at the centre shows to be off.
    EXPECT_TRUE (widget.hitTest (2, 50));
    EXPECT_FALSE (widget.hitTest (50, 50));
    EXPECT_FALSE (widget.hitTest (2, 2)) << "outside the circle";
}

namespace
{
    /** A rectangle whose NON_EDITABLE flag the test sets. */
    struct LockableRectangle final : XDrawingRectangleComponent
    {
        using XComponent::setNonEditable;
    };
}

TEST (DrawingElements, ANonEditableDrawingOffersNoMenuItems)
{
    PanelWidgetBench bench;
    // setNonEditable can be called here because the using-declaration makes it public.
    LockableRectangle model;
    model.XobjectInitialize();
    XGUIDrawingRectangleComponent widget (&model);
    bench.place (widget, 0);

    juce::PopupMenu editable;
    EXPECT_TRUE (widget.XbuildPopupMenu (editable));
    // An entry reads as the item's ID and its text, and a separator as three dashes, so the order
    // of the menu is checked too.
    EXPECT_EQ (describeMenu (editable), juce::StringArray ("41 " + XUtility::XgetGUIText (87), "40 " + XUtility::XgetGUIText (89), "---",
                                                           "42 " + XUtility::XgetGUIText (438), "43 " + XUtility::XgetGUIText (439)));

    model.setNonEditable (true);
    juce::PopupMenu locked;
    // The return value tells the caller whether there is a menu to show; the locked drawing adds
    // nothing, not even a separator.
    EXPECT_FALSE (widget.XbuildPopupMenu (locked));
    EXPECT_EQ (locked.getNumItems(), 0);

    // The lock is lifted first, so that the operating mode alone accounts for the missing menu.
    model.setNonEditable (false);
    widget.XsetOperatingMode (1, 1);
    juce::PopupMenu operating;
    EXPECT_FALSE (widget.XbuildPopupMenu (operating)) << "nothing in operating mode";
}

TEST (DrawingElements, TheDesignOverlayFollowsTheModeAndTheSelectionOverlayTheSelection)
{
    PanelWidgetBench bench;
    XDrawingRectangleComponent model;
    model.XobjectInitialize();
    XGUIDrawingRectangleComponent widget (&model);
    bench.place (widget, 0);

    // The design overlay is there before anything is selected. Operating mode takes it away and
    // deselecting takes away the other, so null is a normal answer from getShownOverlay.
    EXPECT_NE (widget.getShownOverlay (XControlSelectThumb::design), nullptr);
    widget.XsetSelected (true);
    EXPECT_NE (widget.getShownOverlay (XControlSelectThumb::selection), nullptr);
    widget.XsetOperatingMode (1, 1);
    EXPECT_EQ (widget.getShownOverlay (XControlSelectThumb::design), nullptr);
    widget.XsetSelected (false);
    EXPECT_EQ (widget.getShownOverlay (XControlSelectThumb::selection), nullptr);
}

//==============================================================================
TEST (DrawingLabelElement, AnEditAfterADesignDoubleClickSetsTheTextAndOneUndoRestoresIt)
{
    PanelWidgetBench bench;
    // The model lives in a project because the project keeps the undo buffer that the test relies
    // on.
    WidgetProject project;
    auto created = createObjectAs<XDrawingLabelComponent> (112100, project.project.get());
    ASSERT_NE (created, nullptr);
    auto* model = created.get();
    project.project->XaddChild (std::move (created));
    model->XsetPropertyValue (33, "Before");
    const auto componentID = model->XgetComponentID();
    // Emptied after the first text is set, so that the single undo below takes back the edit and
    // not the preparation.
    project.project->XclearUndoBuffer();

    XGUIDrawingLabelComponent widget (model);
    bench.place (widget, 0);
    ASSERT_EQ (widget.getLabel().getText(), "Before");

    // The event code 2 is the double click, sent as the label's child component would pass it on.
    widget.XhandleChildMouseEvent (2, PanelWidgetBench::mouseEvent (widget, { 5.0f, 5.0f }));
    auto* editor = widget.getLabel().getCurrentTextEditor();
    ASSERT_NE (editor, nullptr) << "the double click opened the editor";
    editor->setText ("After", false);
    // Passing false keeps what was typed, so closing the editor commits the text to the model;
    // true would discard it.
    widget.getLabel().hideEditor (false);

    EXPECT_EQ (model->getLabelText(), "After");
    project.project->XperformUndoAction();

    // Looked up again by its ID, so the check does not rely on the old pointer still naming the
    // project's object after the undo.
    auto* restored = dynamic_cast<XDrawingLabelComponent*> (project.project->XgetChildByComponentID (componentID));
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getLabelText(), "Before");
}

TEST (DrawingLabelElement, ATransparentBorderGivesTheTextTheWholeElement)
{
    for (const juce::String border : { "transparentBlack", "black" })
    {
        PanelWidgetBench bench;
        XDrawingLabelComponent model;
        model.XobjectInitialize();
        model.setSize (80, 30);
        model.XsetPropertyValue (8, border);
        XGUIDrawingLabelComponent widget (&model);
        bench.place (widget, 0);

        // A visible border takes 2 pixels on each side: 80 - 4 = 76 and 30 - 4 = 26. A transparent
        // one takes none.
        EXPECT_EQ (widget.getLabel().getBounds(),
                   border == "black" ? juce::Rectangle<int> (2, 2, 76, 26) : juce::Rectangle<int> (0, 0, 80, 30)) << border;
    }
}

//==============================================================================
namespace
{
    // Keeps each page name it is told, so a listener called twice would show two entries.
    struct PageListener final : XGUIDrawingPageButtonListener
    {
        void XpageButtonClicked (const juce::String& pageName) override     { pages.add (pageName); }
        juce::StringArray pages;
    };
}

TEST (DrawingPageButtonElement, WithoutANameItShowsItsPageAndAReleaseTellsTheListenersThePage)
{
    PanelWidgetBench bench;
    XDrawingPageButtonComponent model;
    model.XobjectInitialize();
    model.XsetPropertyValue (pageNameRow, "Lobby");
    XGUIDrawingPageButtonComponent widget (&model);
    bench.place (widget, 1);
    PageListener first, second;
    widget.XaddPageButtonListener (&first);
    widget.XaddPageButtonListener (&second);
    widget.XaddPageButtonListener (&second);
    // A null listener must be ignored: the release below calls the listeners and would otherwise
    // go through a null pointer.
    widget.XaddPageButtonListener (nullptr);

    EXPECT_EQ (widget.getCaption(), "Lobby");

    widget.mouseDown (PanelWidgetBench::mouseEvent (widget, { 5.0f, 5.0f }));
    EXPECT_TRUE (widget.isPressed());
    EXPECT_TRUE (first.pages.isEmpty()) << "the page switches on release";

    widget.mouseUp (PanelWidgetBench::mouseEvent (widget, { 5.0f, 5.0f }));
    EXPECT_FALSE (widget.isPressed());
    EXPECT_EQ (first.pages, juce::StringArray ("Lobby"));
    EXPECT_EQ (second.pages, juce::StringArray ("Lobby")) << "once, however often it was added";
}

//==============================================================================
TEST (DrawingWebBrowserElement, ItsButtonsShareANarrowRowWithoutGapsAndCentreInAWideOne)
{
    // The buttons are 25 wide, so four of them fill 100 exactly. In the wide row they stand 45
    // apart, which leaves gaps of 20 and makes the row 4 * 25 + 3 * 20 = 160 long. It starts at
    // (300 - 4 - 160) / 2 = 68.
    struct Case { int width; std::array<int, 4> xs; };

    for (const auto& c : { Case { 100, { 0, 25, 50, 75 } }, Case { 300, { 68, 113, 158, 203 } } })
    {
        PanelWidgetBench bench;
        XDrawingWebBrowserComponent model;
        model.XobjectInitialize();
        model.setSize (c.width, 120);

        for (int row : { menuBarRow, backRow, forwardRow, reloadRow })
            model.XsetPropertyValue (row, true);

        XGUIDrawingWebBrowserComponent widget (&model);
        bench.place (widget, 0);
        // The button bar costs the picture 30 pixels: 34 are taken with it and, as the next test
        // shows, 4 without. The buttons start 29 above the bottom edge and end 4 above it.
        EXPECT_EQ (widget.getPictureHeight(), 120 - 34);

        for (int i = 0; i < XGUIDrawingWebBrowserComponent::numSwitches; ++i)
        {
            auto* button = widget.getButton (i);
            ASSERT_NE (button, nullptr) << c.width << " " << i;
            EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (c.xs[(size_t) i], 120 - 29, 25, 25)) << c.width << " " << i;
        }
    }
}

TEST (DrawingWebBrowserElement, AButtonGoesWithItsSwitch)
{
    PanelWidgetBench bench;
    XDrawingWebBrowserComponent model;
    model.XobjectInitialize();
    model.setSize (200, 120);
    // Just this switch is turned on, so a missing back button shows that each button depends on
    // its own switch.
    model.XsetPropertyValue (menuBarRow, true);
    XGUIDrawingWebBrowserComponent widget (&model);
    bench.place (widget, 0);

    EXPECT_NE (widget.getButton (XGUIDrawingWebBrowserComponent::menuSwitch), nullptr) << "home comes with the menu";
    EXPECT_EQ (widget.getButton (XGUIDrawingWebBrowserComponent::backSwitch), nullptr);

    model.XsetPropertyValue (menuBarRow, false);
    // Makes the widget read the changed switch. The button is gone afterwards, so a pointer from
    // getButton must not be kept across this call.
    widget.XobtainDataFromModel();
    EXPECT_EQ (widget.getButton (XGUIDrawingWebBrowserComponent::menuSwitch), nullptr);
    EXPECT_EQ (widget.getPictureHeight(), 120 - 4);
}
