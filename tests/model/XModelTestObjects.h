#pragma once

#include "foundation/XXmlText.h"
#include "model/XBaseObject.h"
#include "model/XIO.h"
#include "model/XModuleConnectivityComponent.h"
#include "model/XObjectClassRegistry.h"
#include "model/XObjectXMLNames.h"
#include "model/XSharedConstantTables.h"
#include "model/XUniqueTableOwner.h"
#include "XComponentTestObjects.h"
#include "XLinkTestObjects.h"
#include "XScopedClassRegistration.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

/**
    Small classes that stand in for the classes of later subsystems, so that the
    factory and the object base can be tested before those exist. Each records
    what it was given and what happened to it.
*/
class XRecordingObject : public XBaseObject
{
public:
    XRecordingObject (XBaseObject* parentObject, void* contextObject)
        : constructorParent (parentObject), constructorContext (contextObject) {}

    void XobjectInitialize() override
    {
        XBaseObject::XobjectInitialize();
        ++initializeCount;
        parentSeenByInitialize = XgetParentObject();
        typeSeenByInitialize = XgetObjectTypeID();
        guiTypeSeenAfterInitialize = XgetGUITypeID();
    }

    XBaseObject* constructorParent;
    void* constructorContext;
    int initializeCount = 0;
    XBaseObject* parentSeenByInitialize = nullptr;
    int typeSeenByInitialize = 0;
    int guiTypeSeenAfterInitialize = 0;
};

/** Stands in for a container: records the unique-table call. */
class XRecordingContainer : public XRecordingObject,
                            public XUniqueTableOwner
{
public:
    using XRecordingObject::XRecordingObject;

    void XsetupUniqueTables (bool withNames, bool withKeys) override
    {
        ++setupCount;
        namesRequested = withNames;
        keysRequested = withKeys;
        initializedBeforeSetup = initializeCount > 0;
    }

    int setupCount = 0;
    bool namesRequested = false;
    bool keysRequested = false;
    bool initializedBeforeSetup = false;
};

/** Stands in for the canvas base class of the GUI library. */
class XTestCanvasBase : public XRecordingObject
{
public:
    using XRecordingObject::XRecordingObject;
};

//==============================================================================
/** A creator that builds an ObjectType from parent and context. */
template <typename ObjectType>
XObjectClassRegistry::XCreator makeCreator()
{
    return [] (XBaseObject* parent, void* context) -> std::unique_ptr<XBaseObject>
    {
        return std::make_unique<ObjectType> (parent, context);
    };
}

/** The object as the recording class it was registered as, or null. */
template <typename ObjectType>
ObjectType* asRecording (const std::unique_ptr<XBaseObject>& object)
{
    return dynamic_cast<ObjectType*> (object.get());
}

//==============================================================================
/** The element names a point of one of the IO kinds the tests use is saved
    under: system audio (4), system logic (5), network audio (2) and
    controller numeric (18). */
inline const char* testPointElementName (int kind, int direction)
{
    namespace E = XObjectXMLNames::Elements;

    const auto pick = [direction] (const char* in, const char* out, const char* inOut)
    {
        return direction == XIO::input ? in : direction == XIO::output ? out : inOut;
    };

    switch (kind)
    {
        case 2:   return pick (E::naIn, E::naOut, E::naInOut);
        case 4:   return pick (E::saIn, E::saOut, E::saInOut);
        case 5:   return pick (E::slIn, E::slOut, E::slInOut);
        case 18:  return pick (E::cnIn, E::cnOut, E::cnInOut);
        default:  return "UNKNOWN";
    }
}

/** Stands in for the point class of one IO kind (280000 + kind): it starts as
    its kind and saves itself as the element of its kind and direction. */
template <int kind>
class XKindPoint : public XIO
{
public:
    void XobjectInitialize() override
    {
        XIO::XobjectInitialize();
        setPointType (kind);
    }

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override
    {
        const juce::String name (testPointElementName (kind, getDirection()));

        return XUtility::XwriteStringToStream ("\n<" + name, stream)
            && XIO::XsaveXML (stream, flag1, flag2, flag3)
            && XUtility::XwriteStringToStream ("</" + name + ">", stream);
    }
};

/** Stands in for the network-audio point of the system view: a point of
    kind 2 that its component numbers among the Dante points. */
class XDanteKindPoint : public XKindPoint<2>
{
public:
    bool hasDanteIndex() const noexcept override        { return true; }
    int XgetDanteIndex() const noexcept override        { return danteIndex; }
    void XsetDanteIndex (int newIndex) override         { danteIndex = newIndex; }

    int danteIndex = -1;
};

/** A module component as the concrete classes are: it knows the point element
    names of system-view components and writes its whole "COMPONENT" element.
    The protected setters are open to the tests. */
class XTestModule : public XWholeElement<XModuleConnectivityComponent>
{
public:
    void XobjectInitialize() override
    {
        XModuleConnectivityComponent::XobjectInitialize();
        setIOElementNames (XSharedConstants::XgetSystemComponentIOElementNames());
    }

    using XModuleConnectivityComponent::setUserInputCount;
    using XModuleConnectivityComponent::setUserOutputCount;
    using XModuleConnectivityComponent::setPointCounts;
    using XModuleConnectivityComponent::appendInputPoint;
};

/** A user-defined module, as the user-defined control-logic block is: the
    flag is set right after the initialisation. */
class XTestUserDefinedModule : public XTestModule
{
public:
    void XobjectInitialize() override
    {
        XTestModule::XobjectInitialize();
        setUserDefinedIO (true);
    }
};

//==============================================================================
/** System component definitions for the module tests. */
namespace TestModules
{
    /** One audio input per input channel, labelled L; 1, 2 or 4 channels. */
    constexpr int mixer = 70000;
    /** Fixed points round the channel groups: group 0 a logic input "Gate" and
        an audio output "Mon", group 1 an audio input "In", group 2 an audio
        output "Ch", group 3 a logic output "Tail"; 2 inputs or 3 outputs to
        choose from. */
    constexpr int router = 70001;
    /** No definition. */
    constexpr int undefined = 70005;

    inline const char* const definitions =
        "<DEFINITION ID=\"70000\" NAME=\"Mixer\" DESC=\"Mixer\">"
        "<IO G_1_T_4_IN=\"1\" G_1_T_4_IN_0=\"L\" IN_1=\"TRUE\" IN_2=\"TRUE\" IN_4=\"TRUE\"/></DEFINITION>"
        "<DEFINITION ID=\"70001\" NAME=\"Router\" DESC=\"Router\">"
        "<IO G_0_T_5_IN=\"1\" G_0_T_5_IN_0=\"Gate\" G_0_T_4_OUT=\"1\" G_0_T_4_OUT_0=\"Mon\""
        " G_1_T_4_IN=\"1\" G_1_T_4_IN_0=\"In\" G_2_T_4_OUT=\"1\" G_2_T_4_OUT_0=\"Ch\""
        " G_3_T_5_OUT=\"1\" G_3_T_5_OUT_0=\"Tail\" IN_2=\"TRUE\" OUT_3=\"TRUE\"/></DEFINITION>";
}

/** The module definitions, the stand-in point kinds (system audio, logic and
    network audio, controller numeric), plain points and links, and a fake
    container to put modules (as system components) and plain test components
    (as DSP modules, type 1) in. */
struct XModuleFixture
{
    XScopedDefinitionLibraries libraries { "TavrinSystemComponentConf_xml", TestModules::definitions };
    XLinkFixture links;
    XScopedClassRegistration modules { "XSystemComponent", makePlainCreator<XTestModule>() };
    XScopedClassRegistration audioPoints { "XSystemAudioIO", makePlainCreator<XKindPoint<4>>() };
    XScopedClassRegistration logicPoints { "XSystemLogicIO", makePlainCreator<XKindPoint<5>>() };
    XScopedClassRegistration dantePoints { "XSystemNetworkAudioIO", makePlainCreator<XDanteKindPoint>() };
    XScopedClassRegistration numericPoints { "XCtlNumericIO", makePlainCreator<XKindPoint<18>>() };
    XScopedClassRegistration sources { "XDSPCompilableComponent", makePlainCreator<XTestConnectable>() };

    static constexpr int sourceTypeID = 1;  // XDSPCompilableComponent

    /** A module of the type made through the factory in the container. */
    template <typename ModuleType = XTestModule>
    ModuleType* add (int typeID)
    {
        return links.container.add (createObjectAs<ModuleType> (typeID, &links.container));
    }

    /** A module made in the container and read from the element. */
    template <typename ModuleType = XTestModule>
    ModuleType* load (int typeID, const juce::String& elementText, bool expectLoaded = true)
    {
        auto module = createObjectAs<ModuleType> (typeID, &links.container);
        auto element = juce::parseXML (elementText);
        const bool loaded = module != nullptr && element != nullptr && module->XloadXML (*element);
        EXPECT_EQ (loaded, expectLoaded) << elementText;

        // Added after loading, so that a module without COMP_ID gets an identifier.
        return module != nullptr ? links.container.add (std::move (module)) : nullptr;
    }

    /** A plain test component with the given number of plain outputs. */
    XTestConnectable* addSource (int numOutputs)
    {
        return links.addComponent (0, numOutputs, sourceTypeID);
    }

    /** A link from output `out` of the source to input `in` of the module. */
    static XLink* connect (XTestConnectable& source, int out, XConnectivityComponent& module, int in)
    {
        return source.XgetOutputPoint (out)->XcreateNewOutputLink (source.XgetComponentID(), out,
                                                                   module.XgetComponentID(), in);
    }
};

/** The base labels of the points of a list, in order. */
inline juce::StringArray baseLabelsOf (const juce::OwnedArray<XIO>& points)
{
    juce::StringArray labels;

    for (auto* point : points)
        labels.add (point != nullptr ? point->getBaseLabel() : juce::String ("<none>"));

    return labels;
}

/** What a drawn point was given: where it was drawn and the extent. */
struct XDrawRecord
{
    juce::Point<int> drawnAt { -1, -1 };
    juce::Point<int> drawnExtent;
    int draws = 0;
};

/** A point of one kind that notes where its component draws it. */
template <int kind>
class XDrawnPoint : public XKindPoint<kind>,
                    public XDrawRecord
{
public:
    bool XexportDXF (juce::OutputStream&, juce::Point<int> origin, juce::Point<int> extent, int&) override
    {
        drawnAt = origin;
        drawnExtent = extent;
        ++draws;
        return true;
    }
};
