/*
 * Saves a project whose page items all have the size 12 x 12, loads it into a second project and
 * writes that project's web files. The sizes are then read back out of the generated object list
 * and compared with a table of expected ones. An item's place in the item table, among the panel's
 * children and in the object list has to be the same, because the comparison goes by that index
 * alone.
 */
#include "XSettingsSandbox.h"
#include "XWebSiteTestObjects.h"

#include <map>

using namespace WebSiteTestObjects;

namespace
{
    /** The width and height of each entry of an object list, by its object number. */
    std::map<int, juce::Point<int>> writtenSizes (const juce::String& objectList)
    {
        std::map<int, juce::Point<int>> sizes;
        auto rest = objectList;

        // Each pass cuts the text just behind the next marker, so the loop ends when no marker is
        // left. An entry numbered 3 that holds "width:40" and "height:49" ends up as sizes[3] = {
        // 40, 49 }.
        while (rest.contains ("G_objectList["))
        {
            rest = rest.fromFirstOccurrenceOf ("G_objectList[", false, false);
            const auto number = rest.upToFirstOccurrenceOf ("]", false, false).getIntValue();
            // Ending the entry at its closing brace keeps a search from running into the next
            // entry. A field that is missing here reads as 0 instead of the neighbour's value.
            const auto entry = rest.upToFirstOccurrenceOf ("};", false, false);
            sizes[number] = { entry.fromFirstOccurrenceOf ("width:", false, false).getIntValue(),
                              entry.fromFirstOccurrenceOf ("height:", false, false).getIntValue() };
        }

        return sizes;
    }

    XHalvoranSMDevice* findSiteManager (XProjectContainer& project)
    {
        int index = 0;

        while (auto* child = project.XgetNextChild (index))
            if (auto* device = dynamic_cast<XHalvoranSMDevice*> (child))
                return device;

        return nullptr;
    }
}

TEST (StoredWebPage, ItemsStoredBelowTheirSmallestSizeAreWrittenAtTheSizeTheApplicationDrawsThem)
{
    // The size each kind is drawn at when the file holds 12 x 12 (at the font size 15 of a dial's value).
    const std::map<juce::String, juce::Point<int>> drawn {
        { "Dial", { 40, 49 } },                    { "VerticalSlider", { 40, 61 } },
        { "HorizontalSlider", { 98, 30 } },        { "TextDial", { 60, 30 } },
        { "UpDownDial", { 78, 30 } },              { "UpDownScaleDial", { 78, 34 } },
        { "OptionDial", { 80, 30 } },              { "CompactDial", { 50, 30 } },
        { "VerticalSimpleSlider", { 40, 61 } },    { "HorizontalSimpleSlider", { 98, 30 } },
        { "SimpleDial", { 40, 49 } },              { "PresetButton", { 30, 20 } },
        { "VerticalMeter", { 20, 40 } },           { "HorizontalPeakMeter", { 20, 40 } },
        { "", { 40, 20 } },                        // the text box
    };

    XSettingsSandbox sandbox;
    WebSite site;
    auto* panel = site.addPanel ("Main");
    ASSERT_NE (panel, nullptr);

    // Stored as a project file holds it: every kind at 12 x 12.
    for (size_t i = 0; i < items.size(); ++i)
    {
        auto item = items[i];
        item.width = item.height = 12;
        auto made = makeItem (item, 10 + (int) i, *panel);
        ASSERT_NE (made, nullptr) << item.kind;
        panel->XaddChild (std::move (made));
    }

    const auto file = site.site.getFolder().getChildFile ("Stored.pjxml");
    ASSERT_TRUE (site.project->XsaveProjectXML (file));
    // Proves that saving left the small size alone. Had the file held larger sizes, the comparison
    // below would say nothing about loading and writing.
    ASSERT_TRUE (file.loadFileAsString().contains ("WIDTH=\"12\" HEIGHT=\"12\""));

    // Read without opening the page in any editor, then written.
    auto project = createObjectAs<XProjectContainer> (projectTypeID);
    ASSERT_TRUE (project->XloadProjectXML (file));
    auto* device = findSiteManager (*project);
    ASSERT_NE (device, nullptr);
    int index = 0;
    auto* page = dynamic_cast<XControlPanelWebContainer*> (device->XgetWebServerContainer()->XgetNextChild (index));
    ASSERT_NE (page, nullptr);

    XSizableComponent::ParameterPageMap pages;
    int pageIndex = 0;
    const auto web = sandbox.getApplicationFolder().getChildFile ("web");
    ASSERT_TRUE (page->XgenerateContainerWebFiles (web, pages, pageIndex));
    const auto objectList = web.getChildFile ("javascript/XObjectList_0.js").loadFileAsString();
    const auto sizes = writtenSizes (objectList);
    // The dump of the list helps when an entry is lost. The numbers must also run from 0 without
    // gaps, since at() below throws for a missing one.
    ASSERT_EQ (sizes.size(), items.size()) << objectList;

    for (size_t i = 0; i < items.size(); ++i)
    {
        // A kind that the table does not list is expected to keep its stored 12 x 12.
        const auto found = drawn.find (items[i].kind);
        const auto expected = found != drawn.end() ? found->second : juce::Point<int> (12, 12);
        EXPECT_EQ (sizes.at ((int) i).toString(), expected.toString())
            << "\"" << items[i].kind << "\" (type " << items[i].typeID << ")";
    }
}
