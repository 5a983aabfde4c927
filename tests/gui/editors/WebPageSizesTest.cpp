/*
 * Checks that opening a web page leaves its items at the size they were read with. A page model is
 * filled from the table of item kinds, each forced to 12 x 12, and the bounds each model reports
 * are noted under its pointer. An editor then builds the widgets of that page, and each widget and
 * its model are compared with the noted bounds. The editor goes first at the end, then the page,
 * then the shared singletons and styles.
 */
#include "XComponentTestObjects.h"
#include "XEveryKindWebPage.h"
#include "XScopedShippedDefinitions.h"

#include "containers/XContainerClasses.h"
#include "containers/XControlPanelWebContainer.h"
#include "gui/canvas/XCanvasClasses.h"
#include "gui/canvas/XGUISizableComponent.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XControlPanelEditor.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/views/XControlWidgetClasses.h"
#include "gui/widgets/XMouseMoveEventFilter.h"
#include "model/XModelClasses.h"
#include "panels/XPanelClasses.h"

#include <gtest/gtest.h>

#include <map>

TEST (WebPageSizes, AnOpenedPageDrawsEveryItemReadFromAFileAtTheSizeItsPageIsWrittenAt)
{
    XregisterModelClasses();
    XregisterContainerClasses();
    XregisterCanvasClasses();
    XregisterPanelClasses();
    XregisterControlWidgetClasses();
    XScopedShippedDefinitions definitions;
    XGUIStyle::XbuildSharedResources();

    // Every kind as a project file holds it at 12 x 12, read: the page as a Load writes it before it is opened.
    auto page = createObjectAs<XControlPanelWebContainer> (130015);
    ASSERT_NE (page, nullptr);
    page->XsetContainerSize (800, 600);
    std::map<const XBaseObject*, std::pair<const char*, juce::Rectangle<int>>> read;
    int module = 1;

    for (auto item : EveryKindWebPage::items)
    {
        // The loop variable is a copy, so the shared table keeps its own sizes for other users.
        item.width = item.height = 12;
        auto made = EveryKindWebPage::makeItem (item, module++, *page);
        auto* sizable = dynamic_cast<XSizableComponent*> (made.get());
        ASSERT_NE (sizable, nullptr) << item.kind;
        // Noted from the model after makeItem, not from the table, so whatever reading does to the
        // bounds is already counted. The pointer stays a valid key when the page takes ownership
        // below.
        read[sizable] = { item.kind, { sizable->getX(), sizable->getY(), sizable->getWidth(), sizable->getHeight() } };
        page->XaddChild (std::move (made));
    }

    {
        // The editor's widgets point at the page's models, so this block must end before
        // page.reset().
        juce::Component parent;
        parent.setBounds (0, 0, 800, 600);
        XControlPanelEditor editor (page.get());
        editor.setBounds (parent.getLocalBounds());
        parent.addAndMakeVisible (editor);
        editor.XinstantiateContainerGUIComponent();

        // Equal counts, so that an item without a widget cannot slip past the loop below.
        ASSERT_EQ (editor.getCanvasChildren().size(), (int) read.size());

        for (auto* widget : editor.getCanvasChildren())
        {
            auto* model = dynamic_cast<XSizableComponent*> (widget->XgetDataModel());
            ASSERT_NE (model, nullptr);
            const auto& [kind, bounds] = read.at (model);

            EXPECT_EQ (widget->getBounds().toString(), bounds.toString()) << "\"" << kind << "\" is drawn as its page is written";
            // A widget may resize its model along with itself, so both are held against the noted
            // size and not against each other.
            EXPECT_EQ (model->getWidth(), bounds.getWidth()) << "\"" << kind << "\": opening the page changes it";
            EXPECT_EQ (model->getHeight(), bounds.getHeight()) << "\"" << kind << "\": opening the page changes it";
        }
    }

    page.reset();
    XObjectPropertyPanel::XdeleteInstance();
    XComponentSelectionPanel::XdeleteInstance();
    XMouseMoveEventFilter::XdeleteInstance();
    XGUIStyle::XreleaseSharedResources();
}
