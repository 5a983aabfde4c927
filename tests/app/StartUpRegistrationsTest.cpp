/*
 * Checks what a StartUpRegistrations object leaves in place for the program: the three replaceable
 * gui services, the creators of the object factory, the workbook templates and the parameter
 * maker. The tests build their registrations as a local object, on top of the settings sandbox,
 * display and JUCE that the fixture holds, and then ask the global access points what they return.
 * The end of the local object gives back the previous presenter, renderer and launcher. The
 * services are deleted after that, in TearDown.
 */
#include "app/CanvasDialogLauncher.h"
#include "app/DocumentEditorDrawingRenderer.h"
#include "app/StartUpRegistrations.h"
#include "containers/XProjectContainer.h"
#include "export/XWorkbookTemplateSource.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/editors/XDocumentEditor.h"
#include "gui/widgets/XDisplayPreparation.h"
#include "model/XBaseObject.h"
#include "model/XObjectClassRegistry.h"
#include "proxies/DSPProxyServices.h"
#include "services/ServiceLifecycle.h"
#include "services/XHalvoranService.h"
#include "transport/DSPParameterView.h"
#include "XFakeCanvasDialogLauncher.h"
#include "XFakeDrawingImageRenderer.h"
#include "XFakeMessageBoxPresenter.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

namespace
{
    class StartUpRegistrationsTest : public ::testing::Test
    {
    protected:
        // A fatal failure here makes GoogleTest skip the test body, so nothing tries to build
        // widgets without a display.
        void SetUp() override
        {
            ASSERT_TRUE (display.XisReady()) << "this test needs an X display (run it under xvfb-run -a)";
        }

        // Handing over the message engine and the parameter maker makes their services.
        void TearDown() override    { ServiceLifecycle::deleteServices(); }

        // Members are built in this order and destroyed in reverse: the sandbox is there before
        // the display and JUCE start, and outlives both.
        XSettingsSandbox sandbox;
        XDisplayPreparation display;
        juce::ScopedJuceInitialiser_GUI gui;
    };

    // A model's type and the gui type which that model must name as its own.
    struct WidgetCase
    {
        int modelTypeID;
        int guiTypeID;
    };

    // One panel model per control widget and drawing item the control displays build.
    const WidgetCase widgetCases[] =
    {
        { 112000, 501301 }, { 112003, 501302 }, { 112005, 501303 }, { 70010, 501304 },
        { 70015, 501305 },  { 112006, 501306 }, { 112016, 501307 }, { 112012, 501308 },
        { 112010, 501309 }, { 112015, 501310 }, { 70011, 501311 },  { 113000, 501312 },
        { 113001, 501313 }, { 70016, 501314 },  { 70017, 501315 },  { 112105, 501316 },
        { 116004, 501317 }, { 116005, 501318 }, { 113003, 501319 }, { 113004, 501320 },
        { 113005, 501321 }, { 116006, 501322 }
    };
}

TEST_F (StartUpRegistrationsTest, PutsInThePresenterTheRendererAndTheDialogLauncherAndGivesBackThePrevious)
{
    // Built before the registrations, so these are the current instances that get replaced and
    // must come back afterwards.
    XFakeMessageBoxPresenter previousPresenter;
    XFakeDrawingImageRenderer previousRenderer;
    XFakeCanvasDialogLauncher previousLauncher;

    {
        StartUpRegistrations registrations;
        EXPECT_NE (dynamic_cast<GuiMessageBoxPresenter*> (XMessageBoxPresenter::getInstance()), nullptr);
        EXPECT_NE (dynamic_cast<DocumentEditorDrawingRenderer*> (XDrawingImageRenderer::getInstance()), nullptr);
        EXPECT_NE (dynamic_cast<CanvasDialogLauncher*> (XCanvasDialogLauncher::getInstance()), nullptr);
    }

    EXPECT_EQ (XMessageBoxPresenter::getInstance(), &previousPresenter);
    EXPECT_EQ (XDrawingImageRenderer::getInstance(), &previousRenderer);
    EXPECT_EQ (XCanvasDialogLauncher::getInstance(), &previousLauncher);
}

TEST_F (StartUpRegistrationsTest, ParameterProxiesReachTheServicesAndWorkbooksTheShippedTemplates)
{
    StartUpRegistrations registrations;

    // Both are their libraries' own defaults; only tests put others in.
    const auto& services = DSPProxyServices::get();
    EXPECT_EQ (typeid (services), typeid (DSPProxyServices));

    for (const char* name : { "BOM_Excel_xlsx", "ThirdParty_Excel_xlsx" })
    {
        const auto package = XWorkbookTemplateSource::getInstance().getTemplate (name);
        // Checked with ASSERT because the two signature bytes are read from the data next.
        ASSERT_GT (package.getSize(), 4u) << name;
        const auto* bytes = static_cast<const char*> (package.getData());
        EXPECT_EQ (juce::String (bytes, 2), "PK") << name << " is a zip package";
    }
}

TEST_F (StartUpRegistrationsTest, TheFactoryBuildsEveryControlWidgetForItsPanelModel)
{
    StartUpRegistrations registrations;

    for (const auto& widgetCase : widgetCases)
    {
        SCOPED_TRACE (widgetCase.guiTypeID);
        auto model = XBaseObject::XcreateObject (widgetCase.modelTypeID);
        ASSERT_NE (model, nullptr);
        // The model itself must lead to the widget, so its answer is compared before the same
        // number goes to the factory.
        ASSERT_EQ (model->XgetGUITypeID(), widgetCase.guiTypeID);

        // Declared after the model, so the widget is destroyed first, while the model it was given
        // still exists.
        auto widget = XBaseObject::XcreateObject (widgetCase.guiTypeID, nullptr, model.get());
        ASSERT_NE (widget, nullptr);
        EXPECT_EQ (widget->XgetObjectTypeID(), widgetCase.guiTypeID);
        EXPECT_NE (dynamic_cast<juce::Component*> (widget.get()), nullptr);
    }
}

TEST_F (StartUpRegistrationsTest, RegistersTheSystemViewBlocksAndTheNetworkViewTiles)
{
    StartUpRegistrations registrations;

    for (const char* className : { "XDeviceGUIComponent", "XDanteDeviceGUIComponent", "XPelmaDeviceGUIComponent",
                                   "XNVDeviceGUIComponent", "XNVHalvoranDSPDeviceGUIComponent" })
        EXPECT_TRUE (XObjectClassRegistry::XfindCreator (className)) << className;
}

TEST_F (StartUpRegistrationsTest, TheCompactServiceMakesAFreshDeviceParameterForEveryAsk)
{
    StartUpRegistrations registrations;
    auto& service = XHalvoranService::getInstance();
    // The setter hands back the maker it replaces, which is how the test gets at it: an empty
    // maker goes in, the registered one comes out, and the next call puts it back.
    const auto maker = service.setParameterMaker ({});
    service.setParameterMaker (maker);
    ASSERT_TRUE (maker) << "listed reads are refused without a maker";

    auto first = maker();
    auto second = maker();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_TRUE (first->isDeviceParameter());

    // Four different values, so a setter that writes to the wrong field shows up in the reads
    // below.
    first->XsetModuleID (17);
    first->XsetModuleType (3);
    first->XsetChannelID (2);
    first->XsetParamID (9);
    EXPECT_EQ (first->XgetModuleID(), 17);
    EXPECT_EQ (first->XgetModuleType(), 3);
    EXPECT_EQ (first->XgetChannelID(), 2);
    EXPECT_EQ (first->XgetParamID(), 9);
    EXPECT_EQ (second->XgetModuleID(), 0) << "each ask gets its own identifier";
    EXPECT_NE (first->XgetUniqueKey(), second->XgetUniqueKey());
}

TEST_F (StartUpRegistrationsTest, TheDrawingRendererShowsTheDocumentAsItsEditorDoes)
{
    StartUpRegistrations registrations;
    // The shared resources must outlast the project and the image, hence the inner block that ends
    // before they are released.
    XGUIStyle::XbuildSharedResources();

    {
        XProjectContainer project;
        const juce::Point<int> extent (project.XgetContainerWidth(), project.XgetContainerHeight());
        ASSERT_GT (extent.x, XDocumentEditor::titleBlockWidth);
        ASSERT_GT (extent.y, XDocumentEditor::titleBlockHeight);

        const auto image = XDrawingImageRenderer::getInstance()->renderDrawing (project, extent);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getBounds().getBottomRight(), extent);

        // A point halfway across the title block and 7 pixels below its top edge. With an extent
        // of 1000 x 800 and a block of 200 x 100 it would be (900, 707). The two ASSERTs on the
        // extent keep it inside the image.
        const juce::Point<int> titleBand (extent.x - XDocumentEditor::titleBlockWidth / 2,
                                          extent.y - XDocumentEditor::titleBlockHeight + 7);
        EXPECT_EQ (image.getPixelAt (titleBand.x, titleBand.y).getARGB(), XDocumentEditor::titleBlockGreyARGB)
            << "the title block is drawn in the corner";

        // An empty extent must give an invalid image.
        EXPECT_FALSE (XDrawingImageRenderer::getInstance()->renderDrawing (project, {}).isValid());
    }

    XGUIStyle::XreleaseSharedResources();
}
