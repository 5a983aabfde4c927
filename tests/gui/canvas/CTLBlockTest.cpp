/*
 * Exercises the canvas side of control-logic blocks: their fills, smallest sizes, popup menus,
 * description text, pins and cables. A test adds model blocks to a container, has the factory
 * build a view for each on an editor double, and then checks the view's pixels, bounds, menu rows
 * or text. Requests that a view sends to the editor end up as lines in a shared journal, which is
 * compared as a whole. A view can only be shown once its model block exists, and views must go
 * before the shared style resources are released.
 */
#include "SchematicBlockTestObjects.h"

#include "XLinkTestObjects.h"
#include "XScopedShippedDefinitions.h"

#include "controllogic/XCTLIOModuleComponent.h"
#include "controllogic/XCTLModuleComponent.h"
#include "gui/canvas/XGUICTLIO.h"
#include "gui/canvas/XGUICTLLink.h"
#include "gui/canvas/XGUICTLModuleComponent.h"
#include "gui/widgets/TextFitting.h"
#include "model/XDSPTavrinParameterID.h"

namespace
{
    // Type IDs that addBlock hands to the object factory, so the shipped definitions have to be
    // loaded first.
    constexpr int logicIOBlock = 800000, numericIOBlock = 800001, andBlock = 800100, feedbackBlock = 800600;

    /** Control-logic blocks of the shipped library in a container, each with
        the canvas object the factory makes for it on an editor double. */
    class CTLBlocks : public ::testing::Test
    {
    protected:
        CTLBlocks()
        {
            // The members are already constructed here, so JUCE is running by the time the shared
            // resources are built.
            XGUIStyle::XbuildSharedResources();
            editor.canvas.setBounds (0, 0, 640, 400);
        }

        ~CTLBlocks() override
        {
            // Members are destroyed only after this body has run, so without the explicit clear
            // the views would outlive the shared resources released next.
            views.clear();
            XGUIStyle::XreleaseSharedResources();
        }

        XCTLModuleComponent& addBlock (int typeID, juce::Rectangle<int> bounds = { 20, 20, 100, 50 })
        {
            auto* block = container.add (createObjectAs<XCTLModuleComponent> (typeID, &container));
            EXPECT_NE (block, nullptr) << typeID;
            block->setPosition (bounds.getX(), bounds.getY());
            block->setSize (bounds.getWidth(), bounds.getHeight());

            // Only the andBlock type gets two input channels here; the other types keep the value
            // they were created with.
            if (typeID == andBlock)
                block->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 2);

            return *block;
        }

        // ViewType has to fit the view class that the factory makes for the block's type, so IO
        // and feedback blocks name theirs explicitly.
        template <typename ViewType = XGUICTLModuleComponent>
        ViewType& show (XCTLModuleComponent& block)
        {
            auto created = block.xcreateGUIComponentFromTypeID<ViewType> (&editor);
            EXPECT_NE (created, nullptr) << block.XgetObjectTypeID();
            // Ownership moves from the factory's pointer to the views array, which deletes the
            // view; callers only get a reference.
            auto* view = created.release();
            views.add (view);
            editor.addCanvasChild (view);
            editor.modelChildren[block.XgetComponentID()] = view;
            // Comes last, so the view already has its parent and its entry under the model's
            // component ID when it reads the model.
            view->XrefreshFromDataModel();
            return *view;
        }

        // At scale 1 a pixel in the image has the same coordinates as in the component, which the
        // pixel checks rely on.
        static juce::Image snapshotOf (juce::Component& component)
        {
            return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
        }

        // The order of these members matters: gui comes first, so it is set up before the others
        // and torn down after them, and the listener is given the journal just as the editor is
        // given the listener.
        juce::ScopedJuceInitialiser_GUI gui;
        XScopedTextTables texts;
        XScopedShippedDefinitions definitions;
        XFakeLinkedContainer container;
        juce::StringArray journal;
        XRecordingGUIComponentListener listener { "editor", journal };
        XFakeCanvasEditor editor { &listener };
        juce::OwnedArray<XGUIComponent> views;
    };
}

TEST_F (CTLBlocks, EachKindOfBlockHasItsFill)
{
    auto& logic = show (addBlock (andBlock));
    auto& io = show<XGUICTLIOModuleComponent> (addBlock (numericIOBlock, { 20, 100, 120, 100 }));
    auto& feedback = show<XGUICTLFeedbackModuleComponent> (addBlock (feedbackBlock, { 200, 20, 100, 60 }));

    // The sample points lie a few pixels above the bottom edge and follow the view's real size,
    // which may exceed the size requested.
    EXPECT_TRUE (closeColours (snapshotOf (logic).getPixelAt (50, logic.getHeight() - 5), juce::Colour (0xFF8A8A8A)));
    // This green is translucent: its alpha of 0xB3 is 179 out of 255.
    EXPECT_TRUE (closeColours (snapshotOf (io).getPixelAt (io.getWidth() / 2, io.getHeight() - 4), juce::Colour (0xB3008000)));

    const auto image = snapshotOf (feedback);
    const int middle = feedback.getWidth() / 2;
    // The three samples share one row and move right from the centre: grey at 0 and 4 pixels,
    // light blue at 8, so the grey band's right edge must fall between the last two.
    EXPECT_TRUE (closeColours (image.getPixelAt (middle, feedback.getHeight() - 8), juce::Colour (0xFF808080)));
    EXPECT_TRUE (closeColours (image.getPixelAt (middle + 4, feedback.getHeight() - 8), juce::Colour (0xFF808080)));
    EXPECT_TRUE (closeColours (image.getPixelAt (middle + 8, feedback.getHeight() - 8), juce::Colour (0xFFA0A0FF)));
}

TEST_F (CTLBlocks, IOBlocksAreBiggerThanLogicBlocks)
{
    // Both blocks ask for 10 by 10, so the sizes below can only come from the views' own minimums.
    auto& logic = show (addBlock (andBlock, { 20, 20, 10, 10 }));
    auto& io = show<XGUICTLIOModuleComponent> (addBlock (logicIOBlock, { 20, 100, 10, 10 }));

    EXPECT_GE (logic.getWidth(), 100);
    EXPECT_GE (logic.getHeight(), 50);
    EXPECT_GE (io.getWidth(), 120);
    EXPECT_GE (io.getHeight(), 100);
}

TEST_F (CTLBlocks, TheMenuOffersCopyAndDeleteAsTheBlockAllowsOnlyWhileEditable)
{
    auto& logic = show (addBlock (andBlock));
    auto& io = show<XGUICTLIOModuleComponent> (addBlock (logicIOBlock, { 20, 100, 120, 100 }));

    // Each expected row is the item ID followed by its text, with "(off)" added to a disabled
    // item. The logic block offers 41 and 40, while the IO block has 41 disabled.
    EXPECT_EQ (describeMenu ([&] { juce::PopupMenu m; EXPECT_TRUE (logic.XbuildPopupMenu (m)); return m; }()),
               (juce::StringArray { "41 " + guiRow (87), "40 " + guiRow (89) }));
    EXPECT_EQ (describeMenu ([&] { juce::PopupMenu m; io.XbuildPopupMenu (m); return m; }()),
               (juce::StringArray { "41 " + guiRow (87) + " (off)", "40 " + guiRow (89) }));

    // Outside editing the call still returns true, but it adds no items to the menu.
    logic.XsetOperatingMode (0, 0);
    juce::PopupMenu none;
    EXPECT_TRUE (logic.XbuildPopupMenu (none));
    EXPECT_EQ (none.getNumItems(), 0);

    // Performing an action does not depend on the menu's state: 41 was disabled for this block,
    // yet it still reaches the listener.
    io.XperformPopupAction (40);
    io.XperformPopupAction (41);
    EXPECT_EQ (journal, (juce::StringArray { "editor delete", "editor copy" }));
}

TEST_F (CTLBlocks, AnIOBlockNamesItsKindAndShowsAtMostThreeLinesOfItsDescription)
{
    auto& block = addBlock (numericIOBlock, { 20, 20, 120, 200 });
    XDSPTavrinParameterID id;
    id.setDescriptionName ("one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen "
                     "sixteen seventeen eighteen nineteen twenty twenty-one twenty-two twenty-three");
    // The binding is set before the view is made, so the first refresh already finds the
    // description.
    ASSERT_TRUE (block.XsetBindingFromParameterID (id));
    auto& view = show<XGUICTLIOModuleComponent> (block);

    EXPECT_EQ (view.getKindText(), guiRow (133));
    EXPECT_EQ (view.getKindText(), "Numeric");
    EXPECT_EQ (view.getDescriptionText(), id.getDescriptionName());

    // Too long for three lines even at the smallest font: three lines, the last cut.
    const auto layout = TextFitting::layOut (id.getDescriptionName(), juce::Font (12.0f),
                                             juce::Rectangle<int> (0, 30, view.getWidth(), view.getHeight() - 30).toFloat(),
                                             juce::Justification::centred, 3);
    EXPECT_EQ (layout.lines.size(), 3);
    EXPECT_TRUE (layout.shortened);

    // The description lines are light grey: their rows span three lines, at the smallest font or larger.
    const auto image = snapshotOf (view);
    // First and last pixel row holding the description colour; -1 means that none has been found
    // yet.
    int top = -1, bottom = -1;

    for (int y = 30; y < view.getHeight(); ++y)
        if (countPixels (image, { 20, y, view.getWidth() - 40, 1 }, juce::Colour (0xFFD3D3D3)) > 0)
        {
            top = top < 0 ? y : top;
            bottom = y;
        }

    ASSERT_GE (top, 0);
    // Both limits apply to the distance between the outermost coloured rows, so rows 60 to 95, for
    // example, would count as 35.
    EXPECT_GT (bottom - top, (int) (2 * TextFitting::getFloorHeight (12.0f))) << "more than two lines";
    EXPECT_LT (bottom - top, 40) << "not a fourth";
}

TEST_F (CTLBlocks, PinsAndCablesShowTheirStates)
{
    auto& from = addBlock (andBlock, { 20, 20, 100, 50 });
    auto& to = addBlock (andBlock, { 300, 20, 100, 50 });
    auto& source = show (from);
    auto& target = show (to);
    auto* pin = dynamic_cast<XGUICTLLogicIO*> (target.XgetInputIO (0));
    ASSERT_NE (pin, nullptr);

    // The link is made on the model alone, after both views exist; the source's output pin must
    // then hold a cable view without another refresh.
    ASSERT_NE (from.XgetOutputPoint (0)->XcreateNewOutputLink (from.XgetComponentID(), 0, to.XgetComponentID(), 0), nullptr);
    auto* cable = dynamic_cast<XGUICTLLogicLink*> (source.XgetOutputIO (0)->getOutputLinks().getLast());
    ASSERT_NE (cable, nullptr);

    EXPECT_EQ (cable->getStrokeFill().colour, juce::Colour (0xFF00008B));
    cable->XsetSelected (true);
    EXPECT_EQ (cable->getStrokeFill().colour, juce::Colour (0xFFFFA500));
    EXPECT_EQ (cable->getStrokeType().getStrokeThickness(), 4.0f);
    // The loop highlight wins over the selection, which is still set at this point.
    cable->XsetLoopHighlight (true);
    EXPECT_EQ (cable->getStrokeFill().colour, juce::Colours::red);
    // Ending the highlight gives back the plain colour and the thickness of 1, not the selected
    // look, although nothing here deselects the cable.
    cable->XsetLoopHighlight (false);
    EXPECT_EQ (cable->getStrokeFill().colour, juce::Colour (0xFF00008B));
    EXPECT_EQ (cable->getStrokeType().getStrokeThickness(), 1.0f);

    // Taken after linking, as the pin's colour depends on the connection. More than 10 of the 150
    // pixels scanned must be pink.
    const auto image = snapshotOf (*pin);
    int pink = 0;

    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 15; ++x)
            pink += closeColours (image.getPixelAt (x, y), juce::Colour (0xFFFFC0CB)) ? 1 : 0;

    EXPECT_GT (pink, 10) << "a connected pin is pink";
}
