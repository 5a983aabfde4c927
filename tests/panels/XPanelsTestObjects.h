#pragma once

#include "containers/XNamedContainer.h"
#include "foundation/XDXFExportState.h"
#include "model/XComponentContainer.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XSizableComponent.h"
#include "panels/XControlBaseComponent.h"

#include "XComponentTestObjects.h"
#include "XDXFEntities.h"
#include "FakeProjectDeviceDirectory.h"
#include "XScopedClassRegistration.h"
#include "XScopedDefinitionLibraries.h"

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

//==============================================================================
/** The type identifiers the factory builds test controls for. */
constexpr int dialTypeID = 112000;
constexpr int presetButtonTypeID = 112012;

/** Module GAIN___0 of the control tests: 1 "Gain" -20.0..10.0 dB in tenths,
    2 "Level" 0..100 % in steps of 5, 3 "Mode" with the value texts Off and
    On "loud", 5 "Input" 0..4 with five value texts, 6 "Stuck" in inches (in")
    with value texts and a step of 0, 7 "Wide" over the whole positive range with value texts. */
inline const juce::String controlModuleLibrary =
    "<DEFINITION ID=\"70\" NAME=\"GAIN___0\" DESC=\"Gain\">"
    "<DSP_PARAMETER ID=\"1\" NAME=\"Gain\" DEFAULT=\"-15\" D_MIN=\"-200\" D_MAX=\"100\" D_STEP=\"1\""
    " PRECISION=\"1\" UNIT=\"dB\" MODTYPE=\"1\"/>"
    "<DSP_PARAMETER ID=\"2\" NAME=\"Level\" DEFAULT=\"20\" D_MIN=\"0\" D_MAX=\"100\" D_STEP=\"5\" UNIT=\"%\" MODTYPE=\"3\"/>"
    "<DSP_PARAMETER ID=\"3\" NAME=\"Mode\" DEFAULT=\"1\" D_MIN=\"0\" D_MAX=\"1\" MAP_STR=\"TRUE\""
    " STR_0=\"Off\" STR_1=\"On &quot;loud&quot;\"/>"
    "<DSP_PARAMETER ID=\"5\" NAME=\"Input\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"4\" MAP_STR=\"TRUE\""
    " STR_0=\"A\" STR_1=\"B\" STR_2=\"C\" STR_3=\"D\" STR_4=\"E\"/>"
    "<DSP_PARAMETER ID=\"6\" NAME=\"Stuck\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"3\" D_STEP=\"0\" UNIT=\"in&quot;\" MAP_STR=\"TRUE\""
    " STR_0=\"Zero\"/>"
    "<DSP_PARAMETER ID=\"7\" NAME=\"Wide\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"2147483647\" MAP_STR=\"TRUE\""
    " STR_0=\"Zero\"/>"
    "</DEFINITION>";

/** A test control as the factory makes a dial or a preset button, with the
    object definitions of both and the test module; the definitions and the
    factory's classes are put back when the bench goes. */
struct ControlBench
{
    explicit ControlBench (int typeID = dialTypeID)
    {
        control = createObjectAs<XTestControl> (typeID);
        EXPECT_NE (control, nullptr);
    }

    /** Another control of the bench's type. */
    std::unique_ptr<XTestControl> make() const
    {
        return createObjectAs<XTestControl> (control->XgetObjectTypeID());
    }

    /** Binds the control to parameter P of module 12 (GAIN___0, MT 3) of
        device 7 with device key 0xAB, channel C and aux A. */
    XDSPTavrinParameterID& bind (int parameter = 1, int channel = 0, int aux = 0)
    {
        return bindControl (*control, parameter, channel, aux);
    }

    static XDSPTavrinParameterID& bindControl (XControlBaseComponent& target, int parameter, int channel = 0, int aux = 0)
    {
        auto id = std::make_unique<XDSPTavrinParameterID>();
        auto* held = id.get();
        id->XsetModuleName ("GAIN___0");
        id->XsetParamID ((juce::uint8) parameter);
        id->XsetChannelID ((juce::uint8) channel);
        id->XsetAuxID ((juce::uint8) aux);
        id->XsetModType (3);
        id->XsetDevicePermID (7);
        id->XsetComponentID (12);
        id->XsetDeviceID (0xAB);
        id->XgetUniqueKey();
        std::unique_ptr<XDSPParameterID> base (id.release());
        EXPECT_TRUE (target.XupdateDSPParameterCache (base));
        return *held;
    }

    /** A control of the same type loaded from a COMPONENT element. */
    std::unique_ptr<XTestControl> load (const juce::String& attributes, const juce::String& children = {},
                                        bool expectLoaded = true)
    {
        auto loaded = make();
        EXPECT_EQ (loaded->XloadXML (*componentElement (attributes, children)), expectLoaded) << attributes << children;
        return loaded;
    }

    XScopedClassRegistration dials { "XControlDialComponent", makePlainCreator<XTestControl>() };
    XScopedClassRegistration presetButtons { "XControlPresetButtonComponent", makePlainCreator<XTestControl>() };
    XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
        { "TavrinDSPComponentConf_xml", controlModuleLibrary },
        { "TavrinControlComponentConf_xml",
          "<DEFINITION ID=\"112000\" NAME=\"Dial\" DESC=\"Dial\"></DEFINITION>"
          "<DEFINITION ID=\"112012\" NAME=\"PresetButton\" DESC=\"Preset\"></DEFINITION>" } } };
    std::unique_ptr<XTestControl> control;
};
