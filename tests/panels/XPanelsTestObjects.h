#pragma once

#include "containers/XNamedContainer.h"
#include "foundation/XDXFExportState.h"
#include "model/XComponentContainer.h"
#include "model/XSizableComponent.h"
#include "panels/XControlBaseComponent.h"

#include "XComponentTestObjects.h"
#include "XDXFEntities.h"
#include "FakeProjectDeviceDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/**
    Helpers for the tests of the panel items (header only; the test program
    links the panels library).
*/

/** A panel item made by the factory from its type identifier and loaded
    from a COMPONENT element with the given attribute text. */
template <typename ItemType>
std::unique_ptr<ItemType> loadItem (int typeID, const juce::String& attributes)
{
    auto item = createObjectAs<ItemType> (typeID);

    if (item != nullptr)
    {
        EXPECT_TRUE (item->XloadXML (*componentElement (attributes))) << attributes;
    }

    return item;
}

/** What one item wrote into the system drawing. */
struct DrawnItem
{
    bool result = false;
    int handleCounter = 0;
    std::vector<XDXFEntity> entities;
};

inline DrawnItem drawItem (XBaseObject& item, juce::Point<int> origin = { 50, 50 }, int firstHandle = 1000)
{
    juce::MemoryOutputStream dxf;
    DrawnItem drawn;
    drawn.handleCounter = firstHandle;
    drawn.result = item.XexportDXF (dxf, origin, { 3000, 2000 }, drawn.handleCounter);
    drawn.entities = readDXFEntities (dxf.toString());
    return drawn;
}

/** The drawing's image definitions are emptied again when the test ends. */
struct ImageDefinitionsCleaner
{
    ~ImageDefinitionsCleaner() { XUtility::XgetDXFExportState().imageDefinitions.clear(); }
};

/** What one item wrote into a web panel's page and script. */
struct WebEntry
{
    bool result = false;
    int objectCounter = 0;
    juce::String page;
    juce::String script;
};

inline WebEntry webEntryOf (XSizableComponent& item, int firstObjectNumber = 0)
{
    juce::MemoryOutputStream page, script;
    XSizableComponent::ParameterPageMap pages;
    WebEntry entry;
    entry.objectCounter = firstObjectNumber;
    entry.result = item.XgenerateWebFiles (&page, &script, pages, 0, entry.objectCounter);
    entry.page = page.toString();
    entry.script = script.toString();
    return entry;
}

//==============================================================================
/** A panel control with nothing of its own: the control base as every
    concrete control starts from it. */
class XTestControl : public XControlBaseComponent
{
};

/** Records, in order, which listener was told what. */
class XControlListenerLog : public XControlComponentListener
{
public:
    XControlListenerLog (juce::StringArray& journalToUse, const juce::String& nameToUse)
        : journal (journalToUse), name (nameToUse) {}

    void XcontrolStatusChanged (XControlBaseComponent*, bool isAvailable) override
    {
        journal.add (name + (isAvailable ? " available" : " unavailable"));
    }

    void XcontrolValueChanged (XControlBaseComponent*) override    { journal.add (name + " value"); }

private:
    juce::StringArray& journal;
    juce::String name;
};

/** A project container that answers device names and flagged devices from
    the fake directory's tables. */
class XTestDeviceProject : public XNamedContainer,
                           public FakeProjectDeviceDirectory
{
public:
    bool XisContainerKindInMask (int kindMask) const override  { return (kindMask & XComponentContainer::projectKind) != 0; }
};
