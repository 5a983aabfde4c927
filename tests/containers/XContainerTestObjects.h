#pragma once

#include "containers/XDocumentContainer.h"
#include "containers/XNamedContainer.h"
#include "model/XDXFBoxStyle.h"
#include "model/XUndoSuspendable.h"

#include "XComponentTestObjects.h"
#include "XFakeProjectInformation.h"
#include "XScopedClassRegistration.h"

#include <gtest/gtest.h>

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
