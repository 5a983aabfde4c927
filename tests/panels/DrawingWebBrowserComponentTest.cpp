/*
 * Checks a web browser item with a home URL, a menu bar and three buttons on that bar. The buttons
 * depend on the bar: switching it off clears them, and while it is off their rows are locked and
 * read as false. Settings are loaded from attributes or changed by row ID, and the return value of
 * a change tells whether anything was altered. The item exists in the panel file alone, so drawing
 * and web export succeed without writing anything.
 */
#include "panels/XDrawingLabelComponent.h"
#include "panels/XDrawingWebBrowserComponent.h"
#include "model/XObjectPropertyTable.h"

#include "XLogCapture.h"
#include "XPanelsTestObjects.h"
#include "XScopedShippedDefinitions.h"

#include <gtest/gtest.h>

namespace
{
    enum Row
    {
        homeURLRow = 146,
        menuBarRow = 147,
        backRow = 148,
        forwardRow = 149,
        reloadRow = 150
    };

    std::unique_ptr<XDrawingWebBrowserComponent> loadBrowser (const juce::String& attributes)
    {
        return loadItem<XDrawingWebBrowserComponent> (112105, attributes);
    }

    // A plain pointer, so it must be wrapped in a juce::String before it can be appended to
    // another literal.
    const char* const allButtons = " WEB_MENU=\"TRUE\" WEB_RELOAD=\"TRUE\" WEB_BACK=\"TRUE\" WEB_FORWARD=\"TRUE\"";
}

// Switching the bar off resets the button flags themselves and doesn't just hide them. Switching
// it on again brings back an empty bar, and each button has to be set anew.
TEST (DrawingWebBrowserComponent, SwitchingTheMenuBarOffClearsItsButtonsForGood)
{
    auto browser = loadBrowser (allButtons);

    EXPECT_TRUE (browser->XsetPropertyValue (menuBarRow, false));
    EXPECT_FALSE (browser->showsMenuBar());
    EXPECT_FALSE (browser->hasReloadButton());
    EXPECT_FALSE (browser->hasBackButton());
    EXPECT_FALSE (browser->hasForwardButton());
    EXPECT_TRUE (browser->XisModified());

    EXPECT_TRUE (browser->XsetPropertyValue (menuBarRow, true));
    EXPECT_TRUE (browser->showsMenuBar());
    EXPECT_FALSE (browser->hasReloadButton());
    EXPECT_FALSE (browser->hasBackButton());
    EXPECT_FALSE (browser->hasForwardButton());
}

TEST (DrawingWebBrowserComponent, ButtonRowsAreReadOnlyAndFalseWhileTheBarIsOff)
{
    struct Case
    {
        const char* name;
        juce::String attributes;
        bool permissions;
        bool buttonsReadOnly;
        bool buttonValue;
    };

    // A file may hold button flags without the bar. Their rows then show false and can't be
    // edited, whatever was loaded. Missing permission also locks the rows but leaves their true
    // values visible, so a locked row alone doesn't mean that the bar is off.
    const Case cases[] =
    {
        { "bar on", allButtons, true, false, true },
        { "bar off, stale button flags", " WEB_RELOAD=\"TRUE\" WEB_BACK=\"TRUE\" WEB_FORWARD=\"TRUE\"", true, true, false },
        { "bar on without permission", allButtons, false, true, true },
    };

    for (const auto& c : cases)
    {
        auto browser = loadBrowser (c.attributes);
        XObjectPropertyTable table;
        ASSERT_TRUE (browser->XfillPropertyList (table, c.permissions, true)) << c.name;

        // The bar's own row depends on the permission alone; otherwise a bar that is off could
        // never be switched on.
        EXPECT_EQ (table.XgetEntry (menuBarRow)->XisReadOnly(), ! c.permissions) << c.name;

        for (const int row : { reloadRow, backRow, forwardRow })
        {
            EXPECT_EQ (table.XgetEntry (row)->XisReadOnly(), c.buttonsReadOnly) << c.name << " row " << row;
            EXPECT_EQ ((bool) table.XgetEntry (row)->XgetValue(), c.buttonValue) << c.name << " row " << row;
        }
    }
}

// A flag that already has the requested value returns false and leaves the item unmodified. The
// URL isn't compared first, so setting the same one counts as a change.
TEST (DrawingWebBrowserComponent, AFlagSetToItsValueIsNoChangeButTheURLAlwaysIs)
{
    auto browser = loadBrowser (" WEB_URL=\"http://example.com/\" WEB_MENU=\"TRUE\" WEB_BACK=\"TRUE\"");

    EXPECT_FALSE (browser->XsetPropertyValue (menuBarRow, true));
    EXPECT_FALSE (browser->XsetPropertyValue (backRow, true));
    EXPECT_FALSE (browser->XsetPropertyValue (forwardRow, false));
    EXPECT_FALSE (browser->XsetPropertyValue (reloadRow, false));
    // This has to come before the URL is set, since that marks the item as modified.
    EXPECT_FALSE (browser->XisModified());

    EXPECT_TRUE (browser->XsetPropertyValue (homeURLRow, "http://example.com/"));
    EXPECT_TRUE (browser->XisModified());

    EXPECT_TRUE (browser->XsetPropertyValue (forwardRow, true));
    EXPECT_TRUE (browser->hasForwardButton());
    EXPECT_TRUE (browser->XsetPropertyValue (reloadRow, true));
    EXPECT_TRUE (browser->hasReloadButton());
    EXPECT_TRUE (browser->XsetPropertyValue (backRow, false));
    EXPECT_FALSE (browser->hasBackButton());
}

TEST (DrawingWebBrowserComponent, SavesItsURLEncodedAndOnlyTheFlagsThatAreSet)
{
    // Only "TRUE" sets a flag, so "yes" loads as off and isn't saved.
    auto browser = loadBrowser (" WEB_URL=\"http://host/?a=1&amp;b=2\" WEB_MENU=\"TRUE\" WEB_BACK=\"TRUE\" WEB_RELOAD=\"yes\"");

    EXPECT_EQ (browser->getHomeURL(), "http://host/?a=1&b=2");
    EXPECT_FALSE (browser->hasReloadButton());
    // The leading quote closes the attribute before WEB_URL. Together with the match at the end,
    // it shows that these three are the last ones and that no reload flag stands among them.
    EXPECT_TRUE (savedAttributes (*browser).endsWith ("\" WEB_URL=\"http://host/?a=1&amp;b=2\" WEB_MENU=\"TRUE\" WEB_BACK=\"TRUE\""));

    EXPECT_FALSE (savedAttributes (*loadBrowser ("")).contains ("WEB_"));
}

TEST (DrawingWebBrowserComponent, WritesNoWebEntryAndDrawsNothing)
{
    XScopedShippedDefinitions definitions;
    auto browser = loadBrowser (" COMP_ID=\"3\" WEB_URL=\"http://example.com/\"");

    const auto entry = webEntryOf (*browser, 5);
    EXPECT_TRUE (entry.result);
    // The counter stays at 5, so the next item takes this index and the script's list has no gap.
    EXPECT_EQ (entry.objectCounter, 5);
    EXPECT_TRUE (entry.script.isEmpty());
    EXPECT_TRUE (entry.page.isEmpty());

    const auto drawn = drawItem (*browser);
    EXPECT_TRUE (drawn.result);
    EXPECT_TRUE (drawn.entities.empty());
    // The handle counter is still at its start value, so no handle was used up for an entity that
    // doesn't exist.
    EXPECT_EQ (drawn.handleCounter, 1000);
}

// The URL and all four flags reach another browser. A label as target leads to a logged error, and
// the capture must exist before that call to see it.
TEST (DrawingWebBrowserComponent, ClonesItsSettingsOnlyIntoABrowser)
{
    auto browser = loadBrowser (" WEB_URL=\"http://example.com/\"" + juce::String (allButtons));
    auto copy = createObjectAs<XDrawingWebBrowserComponent> (112105);
    browser->XobjectClone (*copy, true);

    EXPECT_EQ (copy->getHomeURL(), "http://example.com/");
    EXPECT_TRUE (copy->showsMenuBar());
    EXPECT_TRUE (copy->hasReloadButton());
    EXPECT_TRUE (copy->hasBackButton());
    EXPECT_TRUE (copy->hasForwardButton());

    XLogCapture log (1);
    auto label = createObjectAs<XDrawingLabelComponent> (112100);
    browser->XobjectClone (*label, true);
    EXPECT_TRUE (log.hasMessage ("XDrawingWebBrowserComponent::XobjectClone: Invalid object type!"));
}
