/*
 * Exports a site, serves it from a fake server and operates its pages in a real browser driven
 * through WebDriver. ExportedSite fills one panel and remembers the parameter key of each bound
 * item. Those keys connect the two sides: a test sets a value on the server and watches the page,
 * or operates the page and waits for the write to arrive at the server. The steps of the long test
 * build on each other, since controls keep the state that earlier steps gave them and writes left
 * unread could be taken for later ones.
 */
#include "XFakeWebPanelServer.h"
#include "XWebDriverSession.h"
#include "XWebSiteTestObjects.h"

#include "panels/XControlButtonComponent.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace WebSiteTestObjects;

namespace
{
    using PanelItem = EveryKindWebPage::Item;
    // A reference, not a copy: the addresses of these items serve as map keys in ExportedSite, so
    // everything here has to use the same array.
    const auto& panelItems = EveryKindWebPage::items;

    /** The site with one web panel that holds every kind of control and drawing. */
    struct ExportedSite : WebSite
    {
        ExportedSite()
        {
            panel = addPanel ("Web Panel");

            if (panel == nullptr)
                return;

            // Modules count from 1, so the first item gets module 1. The module goes into the key,
            // which keeps two items with the same binding apart.
            for (size_t i = 0; i < panelItems.size(); ++i)
                addItem (panelItems[i], (int) i + 1);
        }

        void addItem (const PanelItem& item, int module)
        {
            auto created = EveryKindWebPage::makeItem (item, module, *panel);
            // A failed assertion returns from this function only, so the constructor carries on
            // with the next item. The page then lacks an item, which the count in the test shows.
            ASSERT_NE (created, nullptr) << item.kind;

            // Items without a binding get no entry, so a loop over the keys meets bound items
            // alone. Looking one up with [] would add an entry for it.
            if (item.binding != nullptr)
                keys[&item] = keyOf (*item.binding, module);

            panel->XaddChild (std::move (created));
        }

        XControlPanelWebContainer* panel = nullptr;
        std::map<const PanelItem*, juce::String> keys;
    };

    const PanelItem& itemOfKind (const juce::String& kind)
    {
        // Gives the first match, as a reference into the shared array, so its address can be used
        // to look up a key. The text box is the item whose kind is empty.
        for (const auto& item : panelItems)
            if (kind == item.kind)
                return item;

        throw std::logic_error ("no item of that kind");
    }

    /** What the page made of its object list: each item's kind, entry geometry and drawn box. */
    constexpr const char* pageItemsScript = R"(
        return XWeb.items.map (item => {
            const box = item.root.getBoundingClientRect();
            const off = item.part ("Off");
            return { kind: item.entry.objType || "", id: item.root.id,
                     x: item.entry.x, y: item.entry.y, width: item.entry.width, height: item.entry.height,
                     left: box.left, top: box.top, boxWidth: box.width, boxHeight: box.height,
                     available: off === null || off.style.display === "none" };
        });)";

    /** The centre of an element of the page, in page pixels. */
    juce::Point<int> centreOf (XWebDriverSession& browser, const juce::String& elementID)
    {
        const auto box = browser.execute ("const b = document.getElementById (arguments[0]).getBoundingClientRect();"
                                          "return [b.left + b.width / 2, b.top + b.height / 2];", { elementID });
        // The cast drops the fraction, so a centre at 50.5 becomes 50, which still lies on any
        // part more than a pixel wide.
        return { (int) box[0], (int) box[1] };
    }

    juce::String rootIdOf (XWebDriverSession& browser, const juce::String& kind)
    {
        // The last four characters of the root's id are cut off, which leaves the prefix that the
        // ids of the item's parts share. Callers append "_Thumb", "_Value" and the like. An item
        // that is not found gives an empty text.
        return browser.execute ("const found = XWeb.items.find (i => (i.entry.objType || '') === arguments[0]);"
                                "return found ? found.root.id.slice (0, -4) : '';", { kind }).toString();
    }

    bool waitUntilTrue (XWebDriverSession& browser, const juce::String& script, int timeoutMilliseconds = 5000)
    {
        // Used wherever the page changes on its own time, after a poll or an answer from the
        // server. The script must contain its own return statement, or its result is never true.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if ((bool) browser.execute (script))
                return true;

            juce::Thread::sleep (50);
        }

        return false;
    }

    juce::File screenshotFolder()
    {
        // The macro has to be a string with an absolute path, as juce::File expects one.
        return juce::File (HARBORLINE_SCREENSHOT_FOLDER);
    }
}

TEST (WebPanelBrowser, AnExportedPageWorksInABrowserWithTheFakeServerPages)
{
    ExportedSite exported;
    ASSERT_NE (exported.device, nullptr);
    const auto result = exported.exportSite();
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    XFakeWebPanelServer server (exported.webRoot());
    ASSERT_NE (server.getPort(), 0);

    for (const auto& [item, key] : exported.keys)
    {
        // The server knows the parameters from the exported site, so a missing key means that the
        // export left the binding out.
        ASSERT_EQ (server.getParameters().count (key), 1u) << item->kind << ": " << key << " not in webserver.conf";
        // Each parameter needs a value before its control becomes available. Starting at the
        // minimum also gives the later steps room: the sliders can go up and the toggle button
        // begins switched off.
        server.setValue (key, item->binding->minimum);
    }

    XWebDriverSession browser;
    ASSERT_TRUE (browser.isOpen()) << browser.getLastError();

    // The home page's button leads through the login page to the panel's page.
    ASSERT_TRUE (browser.navigate (server.getAddress ("index.html"))) << browser.getLastError();
    const auto pageButton = browser.findElement (".XPageButton");
    ASSERT_TRUE (pageButton.isNotEmpty()) << browser.getLastError() << "\n"
                                          << browser.execute ("return document.documentElement.outerHTML;").toString();
    ASSERT_TRUE (browser.click (pageButton)) << browser.getLastError();
    // The panel is the first page of the site, so the page asks for its values with the index 0.
    // The same index is expected in the writes below.
    ASSERT_TRUE (server.waitForRequest ("/cgi/XDSPReadPage.php?page=0"));
    EXPECT_TRUE (browser.getCurrentAddress().endsWith ("cgi/XLogin.php?PAGE=Web_Panel.html"));

    // Drawings are not controls and have nothing to wait for, so they are passed over.
    ASSERT_TRUE (waitUntilTrue (browser, "return XWeb.items.every (i => ! (i instanceof XControl) || i.isAvailable());"))
        << "the controls did not become available";

    // Every item is drawn at its exported place and size (the page header takes the top 30 pixels).
    const auto drawn = browser.execute (pageItemsScript);
    ASSERT_TRUE (drawn.isArray()) << browser.getLastError();
    EXPECT_EQ (drawn.size(), (int) panelItems.size());

    for (const auto& item : panelItems)
    {
        const juce::var* found = nullptr;

        // The kind alone may not be unique, so x is compared as well. The position in y is left
        // out of the match and checked below, where a wrong value gives a clearer message than an
        // item that is not found.
        for (const auto& entry : *drawn.getArray())
            if (entry["kind"].toString() == item.kind && (int) entry["x"] == item.x)
                found = &entry;

        ASSERT_NE (found, nullptr) << "no " << item.kind << " on the page";
        const auto& entry = *found;
        // An item placed at y = 20 in the panel must be exported at 50. The drawn box is measured
        // from the top of the window, so the check of its top holds only while the page is not
        // scrolled.
        EXPECT_EQ ((int) entry["y"], item.y + 30) << item.kind;
        EXPECT_EQ ((double) entry["left"], item.x) << item.kind;
        EXPECT_EQ ((double) entry["top"], item.y + 30) << item.kind;
        EXPECT_EQ ((double) entry["boxWidth"], item.width) << item.kind;
        EXPECT_EQ ((double) entry["boxHeight"], item.height) << item.kind;
        EXPECT_TRUE ((bool) entry["available"]) << item.kind;
    }

    // Operating a control asks the server for the change.
    XFakeWebPanelServer::Write write;
    const auto slider = rootIdOf (browser, "VerticalSlider");
    const auto thumb = centreOf (browser, slider + "_Thumb");
    // The drag ends at y = 5, inside the header and so above the whole panel. The thumb has to
    // stop at the end of its track rather than follow the pointer.
    ASSERT_TRUE (browser.dragThrough ({ thumb, thumb.translated (0, -40), { thumb.x, 5 } })) << browser.getLastError();
    const auto& sliderItem = itemOfKind ("VerticalSlider");
    juce::String last;

    // A drag may send a value for each step, so writes are taken until none comes for a second,
    // and the last one counts. This also empties the queue for this key. If nothing was sent, the
    // text stays empty and the comparison fails.
    while (server.waitForWrite (exported.keys[&sliderItem], write, 1000))
        last = juce::String (write.value);

    EXPECT_EQ (last, juce::String (gain.maximum)) << "a slider dragged to its top sends its maximum";
    // This reads the write that the loop received last, so it relies on the final, unsuccessful
    // wait leaving the structure as it was.
    EXPECT_EQ (write.page, 0);

    const auto dial = rootIdOf (browser, "Dial");
    const auto knob = centreOf (browser, dial + "_RotateThumb");
    // Going 200 pixels up is meant to overshoot the range, so the value must be held at the
    // maximum instead of running past it.
    ASSERT_TRUE (browser.dragThrough ({ knob, knob.translated (0, -20), knob.translated (0, -200) })) << browser.getLastError();
    last.clear();

    while (server.waitForWrite (exported.keys[&itemOfKind ("Dial")], write, 1000))
        last = juce::String (write.value);

    EXPECT_EQ (last, juce::String (gain.maximum)) << "a dial turned up over its range sends its maximum";

    ASSERT_TRUE (browser.click (browser.findElement ("#" + rootIdOf (browser, "ActionButton") + "_Action")));
    ASSERT_TRUE (server.waitForWrite (exported.keys[&itemOfKind ("ActionButton")], write));
    EXPECT_EQ (write.value, 1) << "a push button sends its action value";

    ASSERT_TRUE (browser.click (browser.findElement ("#" + rootIdOf (browser, "ToggleButton") + "_Action")));
    ASSERT_TRUE (server.waitForWrite (exported.keys[&itemOfKind ("ToggleButton")], write));
    // The button was off because its parameter was set to the minimum before the page opened. It
    // stays on from here, which the refused write further down depends on.
    EXPECT_EQ (write.value, mute.maximum) << "an off toggle button switches on";

    ASSERT_TRUE (browser.click (browser.findElement ("#" + rootIdOf (browser, "OptionDial") + "_Select option[value='5']")));
    ASSERT_TRUE (server.waitForWrite (exported.keys[&itemOfKind ("OptionDial")], write));
    EXPECT_EQ (write.value, 5) << "an option box sends the value chosen";

    // A value the server answers moves the slider and the meter.
    server.setValue (exported.keys[&sliderItem], -450);
    // The parameter counts in tenths of a decibel, so -450 is shown as -45.0dB. The typed -12.5
    // below takes the opposite way and arrives as -125.
    EXPECT_TRUE (waitUntilTrue (browser, "return document.getElementById ('" + slider + "_Value').value === '-45.0dB';"))
        << browser.execute ("return document.getElementById ('" + slider + "_Value').value;").toString().toStdString();
    const auto thumbNow = centreOf (browser, slider + "_Thumb");
    // Page coordinates grow downwards. The value lies between the ends of the range, so the thumb
    // must be below the top it was dragged to and above the place it had at the minimum.
    EXPECT_GT (thumbNow.y, 5) << "the thumb follows the value";
    EXPECT_LT (thumbNow.y, thumb.y) << "the thumb follows the value";

    const auto meter = rootIdOf (browser, "VerticalMeter");
    server.setValue (exported.keys[&itemOfKind ("VerticalMeter")], -400);   // half of -1000..200
    // From -1000 to -400 is 600 of the 1200 steps, so the unlit part should cover half of the
    // meter's height. One pixel is allowed for rounding.
    EXPECT_TRUE (waitUntilTrue (browser,
        "const mask = document.getElementById ('" + meter + "_Mask').getBoundingClientRect();"
        "const off = document.getElementById ('" + meter + "_OffMask').getBoundingClientRect();"
        "return Math.abs (off.height - mask.height / 2) <= 1;"))
        << "the meter's unlit part is not half of it";

    const auto led = rootIdOf (browser, "Led");
    server.setValue (exported.keys[&itemOfKind ("Led")], 0);
    EXPECT_TRUE (waitUntilTrue (browser, "return document.getElementById ('" + led + "_OnMask').style.visibility === 'visible';"))
        << "an LED over its threshold is lit";

    // A typed value is read in the control's unit and decimals.
    const auto textBox = rootIdOf (browser, "");
    ASSERT_TRUE (browser.typeIntoAndEnter (browser.findElement ("#" + textBox + "_Value"), "-12.5"))
        << browser.getLastError();
    ASSERT_TRUE (server.waitForWrite (exported.keys[&itemOfKind ("")], write));
    EXPECT_EQ (write.value, -125) << "a text box sends the typed value";

    // A refused write is read again, and the control shows what the device holds.
    const auto toggle = rootIdOf (browser, "ToggleButton");
    // The hidden off mask is what shows the button as on. The same script is used before and after
    // the refusal, so both checks look at the same thing.
    const auto toggleIsOn = "return document.getElementById ('" + toggle + "_OffMask').style.visibility === 'hidden';";
    ASSERT_TRUE (waitUntilTrue (browser, toggleIsOn));
    server.setRefusingWrites (true);
    ASSERT_TRUE (browser.click (browser.findElement ("#" + toggle + "_Action")));
    // The write and the new read are awaited before the button is looked at. It was on before the
    // click, so an earlier check could pass without the refusal having had any effect.
    ASSERT_TRUE (server.waitForWrite (exported.keys[&itemOfKind ("ToggleButton")], write));
    EXPECT_EQ (write.value, mute.minimum);
    EXPECT_TRUE (server.waitForRequest ("/cgi/XDSPRead.php?page=0&param="));
    EXPECT_TRUE (waitUntilTrue (browser, toggleIsOn)) << "the refused toggle button is on again";
    server.setRefusingWrites (false);

    // A parameter without a value leaves its control unavailable.
    server.setValue (exported.keys[&itemOfKind ("")], {});
    EXPECT_TRUE (waitUntilTrue (browser, "return document.getElementById ('" + textBox + "_Off').style.display === 'block';"))
        << "a control without a value shows its off mask";

    // Comes after the other browser steps, so script errors from any of them are still caught.
    // SEVERE is the level that WebDriver gives to errors.
    for (const auto& message : browser.takeConsoleMessages())
        EXPECT_NE (message["level"].toString(), "SEVERE") << message["message"].toString();

    // The picture shows the page as the last step left it, with the text box under its off mask.
    const auto png = browser.takeScreenshot();
    ASSERT_GT (png.getSize(), 0u) << browser.getLastError();
    screenshotFolder().createDirectory();
    EXPECT_TRUE (screenshotFolder().getChildFile ("web_panel_page.png").replaceWithData (png.getData(), png.getSize()));
}

TEST (WebPanelBrowser, ALibraryPushButtonSendsTheValueChosenForItAndAnEmptyPageReadsBelowItsHeader)
{
    WebSite site;
    auto* panel = site.addPanel ("Cues");
    // This panel stays empty on purpose and is opened at the end. Its file is Nothing_Yet.html, as
    // spaces in a page name become underscores.
    ASSERT_NE (site.addPanel ("Nothing Yet"), nullptr);
    ASSERT_NE (panel, nullptr);
    auto* button = site.addLibraryItem<XControlButtonComponent> (*panel, 112020, { 20, 20, 60, 60 });
    ASSERT_NE (button, nullptr);
    ASSERT_TRUE (bind (*button, mute, 7));

    // Left as the library made it, the button would write -1 to a 0..1 parameter: no page is written.
    const auto refused = site.compile();
    ASSERT_FALSE (refused.answer);
    EXPECT_TRUE (refused.message.contains ("Web page \"Cues\": control ActionRoundButton")) << refused.message;

    // Choosing by name in the property sheet replaces the -1 with a value of the bound parameter,
    // here its maximum, and the export can go through.
    ASSERT_TRUE (button->XsetPropertyValue (27, "On"));
    const auto result = site.exportSite();
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    XFakeWebPanelServer server (site.webRoot());
    ASSERT_NE (server.getPort(), 0);
    const auto key = keyOf (mute, 7);
    // Without a value the button would stay unavailable and the click could not be tested. The
    // minimum differs from what the button sends.
    server.setValue (key, mute.minimum);

    XWebDriverSession browser;
    ASSERT_TRUE (browser.isOpen()) << browser.getLastError();
    ASSERT_TRUE (browser.navigate (server.getAddress ("cgi/XLogin.php?PAGE=Cues.html"))) << browser.getLastError();
    // The length is tested first, so the script does not touch items[0] before the page has built
    // its list.
    ASSERT_TRUE (waitUntilTrue (browser, "return XWeb.items.length === 1 && XWeb.items[0].isAvailable();"))
        << "the button did not become available";

    XFakeWebPanelServer::Write write;
    // The page knows this button as ToggleRoundButton, while the compile message above calls it
    // ActionRoundButton. The lookup has to use the page's name.
    ASSERT_TRUE (browser.click (browser.findElement ("#" + rootIdOf (browser, "ToggleRoundButton") + "_Action")));
    ASSERT_TRUE (server.waitForWrite (key, write));
    EXPECT_EQ (write.value, mute.maximum) << "the push button sends the value chosen for it";

    // A page without controls says so below its header, not behind it.
    ASSERT_TRUE (browser.navigate (server.getAddress ("cgi/XLogin.php?PAGE=Nothing_Yet.html"))) << browser.getLastError();
    const auto placed = browser.execute ("const header = document.querySelector ('.XPageHeader').getBoundingClientRect();"
                                         "const message = document.querySelector ('.XMessage p').getBoundingClientRect();"
                                         "return [header.bottom, message.top, message.height];");
    ASSERT_TRUE (placed.isArray()) << browser.getLastError();
    // Compares the two edges in window pixels: a header that ends at 30 needs a message that
    // starts at 30 or lower. The height is checked too, because an element that is not displayed
    // measures 0.
    EXPECT_GE ((double) placed[1], (double) placed[0]) << "the first message starts under the header";
    EXPECT_GT ((double) placed[2], 0.0);

    for (const auto& message : browser.takeConsoleMessages())
        EXPECT_NE (message["level"].toString(), "SEVERE") << message["message"].toString();
}
