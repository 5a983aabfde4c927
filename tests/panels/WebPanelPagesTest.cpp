/*
 * Generates the web files of two panels, the first holding a button that targets the second by
 * name, and checks that the link in the first panel's script leads to the page written for the
 * second.
 */
#include "containers/XControlPanelWebContainer.h"
#include "panels/XDrawingPageButtonComponent.h"

#include "XPanelsTestObjects.h"
#include "XScopedShippedDefinitions.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

namespace
{
    std::unique_ptr<XControlPanelWebContainer> makeWebPanel (const juce::String& name)
    {
        auto panel = createObjectAs<XControlPanelWebContainer> (130015);
        panel->XsetName (name);
        return panel;
    }
}

TEST (WebPanelPages, APageButtonLinksToTheFileItsTargetPanelWrites)
{
    XScopedShippedDefinitions definitions;
    XSettingsSandbox sandbox;

    // The second name holds a parent path, an ampersand and quotes, which would break a file name
    // or script if used unchanged.
    for (const juce::String targetName : { "Page 2", "../Setup & \"Zones\"" })
    {
        auto home = makeWebPanel ("Home");
        auto button = createObjectAs<XDrawingPageButtonComponent> (112016, home.get());
        ASSERT_TRUE (button->XsetPropertyValue (21, targetName));
        home->XaddChild (std::move (button));
        auto target = makeWebPanel (targetName);

        // Both calls share the map and the index, so home's script is number 0 and the target's
        // number 1.
        XSizableComponent::ParameterPageMap pages;
        int pageIndex = 0;
        const auto web = sandbox.getApplicationFolder().getChildFile ("web");
        ASSERT_TRUE (home->XgenerateContainerWebFiles (web, pages, pageIndex)) << targetName;
        ASSERT_TRUE (target->XgenerateContainerWebFiles (web, pages, pageIndex)) << targetName;

        const auto script = web.getChildFile ("javascript/XObjectList_0.js").loadFileAsString();
        const auto link = script.fromFirstOccurrenceOf ("cgi/XLogin.php?PAGE=", false, false)
                                .upToFirstOccurrenceOf ("\"", false, false);

        // Without the marker the link is empty and fails here, before it could resolve to the web
        // folder itself.
        ASSERT_TRUE (link.endsWith (".html")) << script;
        EXPECT_TRUE (web.getChildFile (link).existsAsFile()) << targetName << " -> " << link;
        EXPECT_EQ (web.getChildFile (link).getParentDirectory(), web) << targetName;
        EXPECT_TRUE (web.getChildFile (link).loadFileAsString().contains ("XObjectList_1.js")) << targetName;
    }
}
