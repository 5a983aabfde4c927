#pragma once

#include "containers/XControlPanelContainer.h"
#include "containers/XDocumentContainer.h"
#include "containers/XNamedContainer.h"
#include "containers/XSystemComponent.h"
#include "containers/XSystemIO.h"
#include "containers/XSystemLink.h"
#include "containers/XUndoableContainer.h"
#include "foundation/XDXFExportState.h"
#include "model/XDXFBoxStyle.h"
#include "model/XDragableComponent.h"
#include "model/XHalvoranMiniPanelConfig.h"
#include "model/XUndoSuspendable.h"

#include "XComponentTestObjects.h"
#include "XFakeProjectInformation.h"
#include "XDXFEntities.h"
#include "XScopedClassRegistration.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

#include <stdexcept>

/**
    Stand-ins for the containers and components of later subsystems: each
    takes the place of a class of the type identifier table for a test, so
    that loading, cloning and drawing go through the factory as they will.
*/
using XTestNamed = XWholeElement<XNamedComponent>;
using XTestSizable = XWholeElement<XSizableComponent>;

/** A named component whose element never loads. */
class XFailingComponent : public XTestNamed
{
public:
    bool XloadXML (const juce::XmlElement&) override { return false; }
};

/** A container holding system components, drawing items and containers, all
    as "COMPONENT" elements; it answers the kind bits it is given. */
class XTestContainerBase : public XNamedContainer
{
public:
    XTestContainerBase()
    {
        setAllowedChildElements ({ XObjectXMLNames::Elements::component });
        setAllowedChildFamilies ({ XObjectFamily::systemComponent, XObjectFamily::drawingItem, XObjectFamily::container });
    }

    bool XisContainerKindInMask (int kindMask) const override  { return (kindMask & kindBits) != 0; }

    using XBaseContainer::setChildrenInDXF;
    using XBaseContainer::setAllowedChildFamilies;

    int kindBits = 0;
};

using XTestContainer = XWholeElement<XTestContainerBase>;

/** A container that records when undo recording is switched off and on, and
    whether it was off while its children loaded. */
class XUndoRecordingContainer : public XTestContainer,
                                public XUndoSuspendable
{
public:
    void XsuspendUndo() override                    { journal.add ("suspend"); suspended = true; }
    void XresumeUndo() override                     { journal.add ("resume"); suspended = false; }

    bool XloadContainerXML (const juce::XmlElement& element) override
    {
        journal.add (suspended ? "children while suspended" : "children while recording");
        return XTestContainer::XloadContainerXML (element);
    }

    juce::StringArray journal;
    bool suspended = false;
};

/** An undoable container holding system components as "COMPONENT" elements. */
class XTestUndoableBase : public XUndoableContainer
{
public:
    XTestUndoableBase()
    {
        setAllowedChildElements ({ XObjectXMLNames::Elements::component });
        setAllowedChildFamilies ({ XObjectFamily::systemComponent, XObjectFamily::drawingItem });
    }
};

using XTestUndoable = XWholeElement<XTestUndoableBase>;

/** A document holding system components as "COMPONENT" elements. */
class XTestDocumentBase : public XDocumentContainer
{
public:
    XTestDocumentBase()
    {
        setAllowedChildElements ({ XObjectXMLNames::Elements::component });
        setAllowedChildFamilies ({ XObjectFamily::systemComponent, XObjectFamily::container });
    }

    using XBaseContainer::setChildrenInDXF;
};

using XTestDocument = XWholeElement<XTestDocumentBase>;

/** A project: a document with the project's texts, answering the project's kind bit. */
class XTestProject : public XTestDocument,
                     public XFakeProjectInformation
{
public:
    bool XisContainerKindInMask (int kindMask) const override  { return (kindMask & XComponentContainer::projectKind) != 0; }
};

/** A physical IO card module of a DSP schematic, for the system drawing. */
class XCardDouble : public XTestSizable,
                    public XDXFBoxStyle
{
public:
    Kind getDXFBoxKind() const override   { return Kind::physicalIOCard; }
    int getCardSlotNumber() const override { return slot; }
    int getCardType() const override       { return cardType; }

    int slot = 0;
    int cardType = 0;
};

/** A DSP module, valid or marked invalid. */
class XModuleDouble : public XTestSizable,
                      public XDXFBoxStyle
{
public:
    Kind getDXFBoxKind() const override    { return Kind::dspModule; }
    bool isMarkedInvalid() const override  { return invalid; }

    bool invalid = false;
};

/** A drawing item of a panel or the system view. */
class XDrawingDouble : public XTestSizable,
                       public XDXFBoxStyle
{
public:
    Kind getDXFBoxKind() const override    { return Kind::drawing; }
};

//==============================================================================
/** Type identifiers the stand-ins are built under. */
namespace TestTypes
{
    constexpr int systemComponent = 70000;      // XSystemComponent
    constexpr int drawingImage = 70015;         // XDrawingImageComponent: fails to load
    constexpr int drawingLine = 70016;          // XDrawingLineComponent
    constexpr int danteTransmitter = 70019;     // XSystemComponent
    constexpr int danteReceiver = 70020;        // XSystemComponent
    constexpr int uniqueContainer = 130005;     // XSchematicContainer: unique names and keys
    constexpr int plainContainer = 130022;      // XControlSchematicContainer: no tables
    constexpr int undoContainer = 130001;       // XProjectContainer
    constexpr int dspModule = 1;                // XDSPCompilableComponent
    constexpr int deviceProxy = 300000;         // XDeviceProxy
    constexpr int audioCard = 65512;            // XDSPAudioPhysicalIOCardComponent
    constexpr int lighterAudioCard = 65513;
}

/** Registers the stand-ins while it lives. */
struct ContainerFixture
{
    XScopedClassRegistration systemComponents { "XSystemComponent", makePlainCreator<XTestNamed>() };
    XScopedClassRegistration lines { "XDrawingLineComponent", makePlainCreator<XTestNamed>() };
    XScopedClassRegistration images { "XDrawingImageComponent", makePlainCreator<XFailingComponent>() };
    XScopedClassRegistration uniqueContainers { "XSchematicContainer", makePlainCreator<XTestContainer>() };
    XScopedClassRegistration plainContainers { "XControlSchematicContainer", makePlainCreator<XTestContainer>() };
    XScopedClassRegistration undoContainers { "XProjectContainer", makePlainCreator<XUndoRecordingContainer>() };
    XScopedClassRegistration proxies { "XDeviceProxy", makePlainCreator<XTestNamed>() };

    std::unique_ptr<XTestContainer> makeContainer (int typeID = TestTypes::uniqueContainer, XBaseObject* parent = nullptr)
    {
        return createObjectAs<XTestContainer> (typeID, parent);
    }

    /** A new child made for the container; the caller adds it. */
    std::unique_ptr<XTestNamed> makeChild (XBaseObject* container, const juce::String& name = "Amp", int componentID = 0)
    {
        auto child = createObjectAs<XTestNamed> (TestTypes::systemComponent, container);
        child->XsetName (name);
        child->XsetComponentID ((juce::uint16) componentID);
        return child;
    }

    /** Makes a child, adds it and returns it. */
    XTestNamed* addChild (XTestContainer& container, const juce::String& name = "Amp", int componentID = 0)
    {
        auto child = makeChild (&container, name, componentID);
        auto* added = child.get();
        container.XaddChild (std::move (child));
        return added;
    }
};

//==============================================================================
/** A panel control, standing in for the controls of the panels library: its
    web element and script entry name its tag, it counts itself, records its
    page for its parameter (device 1, its tag's hash) and writes one binding
    line. It remembers the tables it was re-addressed with; as a mini control
    it writes records of its fill byte, or fails (or refuses, with a reason)
    when told to. */
class XControlDouble : public XWholeElement<XDragableComponent>
{
public:
    bool XgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, ParameterPageMap& pages,
                            int pageIndex, int& objectCounter) override
    {
        if (throwOnWeb)
            throw std::runtime_error ("control failed");

        if (failWeb || refusal.isNotEmpty())
            return false;

        *page << "<div id=\"" << tag << "\"></div>\n";
        *script << "XaddObject(" << objectCounter << ", \"" << tag << "\");\n";
        pages[{ 1, (juce::uint64) tag.hashCode64() }].insert (pageIndex);
        ++objectCounter;
        return true;
    }

    juce::Result checkWebExport() override
    {
        return refusal.isEmpty() ? juce::Result::ok() : juce::Result::fail (refusal);
    }

    bool XgenerateWebServerConfig (juce::OutputStream& stream, ParameterPageMap&) override
    {
        stream << "<DSP TAG=\"" << tag << "\"></DSP>\n";
        return ! failServerConfig;
    }

    void XremapDSPParameterIDs (const DeviceRemapTables& tables) override
    {
        ++remapCount;
        remappedDeviceKeys = tables.deviceKeys;
    }

    bool isMiniPanelControl() const noexcept override    { return miniControl; }

    bool XwriteMiniPanelRecords (const juce::Array<juce::uint64>& dspDeviceKeys, XHalvoranMiniPanelConfig& image) override
    {
        keysGiven = dspDeviceKeys;
        remappedBeforeRecords = remapCount > 0;

        for (int i = 0; i < recordCount && image.getUsedSize() < XHalvoranMiniPanelConfig::imageSize; ++i)
        {
            int length = 0;
            std::fill_n (image.XgetImageBuffer (length) + image.getUsedSize(), 64, fill);
            image.XsetDataSize (image.getUsedSize() + 64);
        }

        ++recordCalls;
        return ! failRecords;
    }

    juce::String tag { "ctl" };
    bool failWeb = false;
    juce::String refusal;       ///< refuses its web export with this reason when not empty
    bool throwOnWeb = false;
    bool failServerConfig = false;

    bool miniControl = false;
    int recordCount = 1;
    juce::uint8 fill = 0x11;
    bool failRecords = false;

    int remapCount = 0;
    std::map<juce::uint16, juce::uint64> remappedDeviceKeys;
    int recordCalls = 0;
    bool remappedBeforeRecords = false;
    juce::Array<juce::uint64> keysGiven;
};

/** A drawing item of a panel: it writes its page element and counts nothing. */
class XPanelDrawingDouble : public XWholeElement<XDragableComponent>
{
public:
    bool XgenerateWebFiles (juce::OutputStream* page, juce::OutputStream*, ParameterPageMap&, int, int&) override
    {
        *page << "<p>drawing</p>\n";
        return true;
    }
};

/** An editor or display: what the factory gave it. */
class XEditorDouble : public XBaseObject
{
public:
    XBaseObject* subject = nullptr;
};

inline XObjectClassRegistry::XCreator makeEditorCreator()
{
    return [] (XBaseObject*, void* context) -> std::unique_ptr<XBaseObject>
    {
        auto editor = std::make_unique<XEditorDouble>();
        editor->subject = static_cast<XBaseObject*> (context);
        return editor;
    };
}

/** Type identifiers of the panel stand-ins. */
namespace PanelTypes
{
    constexpr int touchPanel = 130009;
    constexpr int pcPanel = 130003;
    constexpr int miniPanel = 130004;
    constexpr int webPanel = 130015;
    constexpr int dravikPanel = 130020;
    constexpr int pelmaPanel = 130023;
    constexpr int webServer = 130014;
    constexpr int thirdPartyList = 130016;
    constexpr int thirdPartyEntry = 78105;

    constexpr int control = 112000;         // XControlDialComponent
    constexpr int miniControl = 113000;     // XControlMiniButtonComponent
    constexpr int drawing = 112100;         // XDrawingLabelComponent
}

/** Registers the control, drawing and editor stand-ins while it lives (the
    containers themselves are registered by the test environment). */
struct PanelFixture
{
    XScopedClassRegistration controls { "XControlDialComponent", makePlainCreator<XControlDouble>() };
    XScopedClassRegistration miniControls { "XControlMiniButtonComponent", makePlainCreator<XControlDouble>() };
    XScopedClassRegistration drawings { "XDrawingLabelComponent", makePlainCreator<XPanelDrawingDouble>() };
    XScopedClassRegistration editors { "XControlPanelEditor", makeEditorCreator() };
    XScopedClassRegistration listEditors { "XSM3rdPartyControlEditor", makeEditorCreator() };
    XScopedClassRegistration displays { "XControlDisplay", makeEditorCreator() };

    template <typename PanelType = XControlPanelContainer>
    std::unique_ptr<PanelType> makePanel (int typeID, XBaseObject* parent = nullptr)
    {
        return createObjectAs<PanelType> (typeID, parent);
    }

    /** Makes a control (or another child) for the panel, adds it and returns it. */
    template <typename ChildType = XControlDouble>
    ChildType* addChild (XBaseContainer& panel, XBaseObject* panelObject, int typeID = PanelTypes::control,
                         const juce::String& tag = "ctl")
    {
        auto child = createObjectAs<ChildType> (typeID, panelObject);

        if (child == nullptr)
            return nullptr;

        if constexpr (std::is_same_v<ChildType, XControlDouble>)
        {
            child->tag = tag;
            child->miniControl = (typeID == PanelTypes::miniControl);
        }

        auto* added = child.get();
        panel.XaddChild (std::move (child));
        return added;
    }
};

/** System component definitions of the system-view tests. */
namespace SystemTypes
{
    /** An audio input per input channel ("In") and an audio output per output
        channel ("Out"), 1 or 2 of each; icon "Amplifier_Symbol_png". */
    constexpr int amplifier = 70000;
    /** Group 0 an Ethernet port "Net" (both directions) and a Dante output "Tx";
        per input channel a Dante input "Rx" and an audio input "Line"; 2 inputs. */
    constexpr int danteBox = 70020;
    /** No definition. */
    constexpr int undefined = 70005;

    inline const char* const definitions =
        "<DEFINITION ID=\"70000\" NAME=\"Amplifier\" DESC=\"Amplifier\" IMAGE=\"Amplifier_Symbol_png\">"
        "<IO G_1_T_4_IN=\"1\" G_1_T_4_IN_0=\"In\" G_2_T_4_OUT=\"1\" G_2_T_4_OUT_0=\"Out\""
        " IN_1=\"TRUE\" IN_2=\"TRUE\" OUT_1=\"TRUE\" OUT_2=\"TRUE\"/></DEFINITION>"
        "<DEFINITION ID=\"70020\" NAME=\"DanteBox\" DESC=\"Dante box\" IMAGE=\"Dante_Symbol_png\">"
        "<IO G_0_T_9_INOUT=\"1\" G_0_T_9_INOUT_0=\"Net\" G_0_T_2_OUT=\"1\" G_0_T_2_OUT_0=\"Tx\""
        " G_1_T_2_IN=\"1\" G_1_T_2_IN_0=\"Rx\" G_1_T_4_IN=\"1\" G_1_T_4_IN_0=\"Line\" IN_2=\"TRUE\"/></DEFINITION>";
}

/** Empties the drawing's image list when it goes, as the export driver does. */
struct XImageListCleaner
{
    XImageListCleaner()   { XUtility::XgetDXFExportState().imageDefinitions.clear(); }
    ~XImageListCleaner()  { XUtility::XgetDXFExportState().imageDefinitions.clear(); }
};

/** An undoable system view (a schematic container stand-in holding
    "COMPONENT" children) with the system component definitions above; the
    system-view classes themselves are the real ones. */
struct SystemViewFixture
{
    XScopedDefinitionLibraries libraries { "TavrinSystemComponentConf_xml", SystemTypes::definitions };
    XScopedClassRegistration containers { "XSchematicContainer", makePlainCreator<XTestUndoable>() };
    std::unique_ptr<XTestUndoable> container = createObjectAs<XTestUndoable> (TestTypes::uniqueContainer);

    /** A new system component of the type, named, with its points built (as
        an editor places it); not yet in the container. */
    std::unique_ptr<XSystemComponent> make (int typeID, const juce::String& name, int inputChannels = 1,
                                            int outputChannels = 1)
    {
        auto component = createObjectAs<XSystemComponent> (typeID, container.get());
        component->XsetName (name);
        component->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, inputChannels);
        component->XsetPropertyValue (XModuleConnectivityComponent::outputChannelsRow, outputChannels);
        component->XsetModifiedState (false);
        return component;
    }

    /** Makes a system component and adds it to the view. */
    XSystemComponent* add (int typeID, const juce::String& name, int inputChannels = 1, int outputChannels = 1)
    {
        auto component = make (typeID, name, inputChannels, outputChannels);
        auto* added = component.get();
        container->XaddChild (std::move (component));
        return added;
    }

    /** A cable from output `out` of one component to input `in` of another. */
    static XSystemLink* connect (XSystemComponent& from, int out, XSystemComponent& to, int in)
    {
        auto* point = from.XgetOutputPoint (out);
        auto* link = point != nullptr ? point->XcreateNewOutputLink (from.XgetComponentID(), out, to.XgetComponentID(), in)
                                      : nullptr;
        return dynamic_cast<XSystemLink*> (link);
    }

    /** What the container writes. */
    juce::String save() const
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (container->XsaveXML (stream, false, false, false));
        return stream.toString();
    }
};

/** The base labels of the points of a list, in order. */
inline juce::StringArray baseLabelsOfPoints (const juce::OwnedArray<XIO>& points)
{
    juce::StringArray labels;

    for (auto* point : points)
        labels.add (point->getBaseLabel());

    return labels;
}

/** The element structure of object XML text: every tag without its attributes
    ("\n<COMPONENT>\n<SA_IN></SA_IN>..."), line feeds kept. */
inline juce::String tagSkeleton (const juce::String& xml)
{
    juce::String skeleton;
    bool inTag = false, inName = false, inQuotes = false;

    for (auto c : xml)
    {
        if (! inTag)
        {
            skeleton << juce::String::charToString (c);
            inTag = inName = c == '<';
            continue;
        }

        if (c == '"')
            inQuotes = ! inQuotes;

        if (inQuotes)
            continue;

        if (c == '>')
        {
            skeleton << ">";
            inTag = false;
            continue;
        }

        if (c == ' ')
            inName = false;

        if (inName)
            skeleton << juce::String::charToString (c);
    }

    return skeleton;
}

/** The box a filled rectangle or triangle covers: left, top, right, bottom
    from its boundary points (drawing coordinates, y up). */
inline juce::Rectangle<int> hatchBounds (const XDXFEntity& hatch)
{
    auto xs = hatch.getAll (10);
    auto ys = hatch.getAll (20);

    // The first and the last 10/20 pair are the elevation and the seed point.
    xs.removeRange (xs.size() - 1, 1);
    ys.removeRange (ys.size() - 1, 1);
    xs.remove (0);
    ys.remove (0);
    xs.addArray (hatch.getAll (11));
    ys.addArray (hatch.getAll (21));

    int left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();
    int top = std::numeric_limits<int>::min(), bottom = std::numeric_limits<int>::max();

    for (const auto& value : xs)
    {
        left = juce::jmin (left, juce::roundToInt (value.getDoubleValue()));
        right = juce::jmax (right, juce::roundToInt (value.getDoubleValue()));
    }

    for (const auto& value : ys)
    {
        top = juce::jmax (top, juce::roundToInt (value.getDoubleValue()));
        bottom = juce::jmin (bottom, juce::roundToInt (value.getDoubleValue()));
    }

    return { left, top, right - left, top - bottom };
}
