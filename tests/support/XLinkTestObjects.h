#pragma once

#include "foundation/XLog.h"
#include "model/LinkedComponentContainer.h"
#include "model/XConnectivityComponent.h"
#include "model/XIO.h"
#include "model/XLink.h"

#include "XComponentTestObjects.h"
#include "XLogCapture.h"
#include "XScopedClassRegistration.h"

#include <memory>

/**
    Stand-ins for the tests of IO points and links (header only; the test
    program links the model library):

    - XTestConnectable, a connectable component that a test fills with points
      by hand, in place of the module and device classes of later subsystems;
    - XFakeLinkedContainer, a double of the container role that links and
      points call (LinkedComponentContainer), which keeps its children by
      identifier and notes what is recorded for undo;
    - XRecordingIOListener, which notes what a point tells its listeners;
    - XLinkFixture, which builds plain points and links and test components
      (as "XSystemComponent", type 70000 on) in a fake container.
*/
class XTestConnectable : public XConnectivityComponent
{
public:
    /** Makes a point of the type through the factory with this component as
        parent, numbered by its place in its list, and declares the lists'
        new sizes as the point counts. Null when the factory makes no point. */
    XIO* addPoint (int pointTypeID, int direction)
    {
        auto created = XBaseObject::XcreateObject (pointTypeID, this);
        auto* point = dynamic_cast<XIO*> (created.get());

        if (point == nullptr)
            return nullptr;

        created.release();
        point->setDirection (direction);

        if (direction == XIO::output)
        {
            point->setNumber (getOutputPoints().size());
            appendOutputPoint (std::unique_ptr<XIO> (point));
        }
        else
        {
            point->setNumber (getInputPoints().size());
            appendInputPoint (std::unique_ptr<XIO> (point));
        }

        setPointCounts (getInputPoints().size(), getOutputPoints().size());
        return point;
    }

    using XConnectivityComponent::setPointCounts;

    /** Refuses this label (when not empty) with the error text. */
    bool XvalidateIOPointLabel (bool propagate, XIO* origin, XIO* originatingPoint,
                                const juce::String& label, juce::String& errorText) override
    {
        ++validateRequests;

        if (refusedLabel.isNotEmpty() && label == refusedLabel)
        {
            errorText = refusalText;
            return false;
        }

        return XConnectivityComponent::XvalidateIOPointLabel (propagate, origin, originatingPoint, label, errorText);
    }

    bool XcheckLoopFree (XConnectivityComponent* startComponent, int, juce::int64) override
    {
        return startComponent != this;
    }

    juce::String refusedLabel;
    juce::String refusalText;
    int validateRequests = 0;
};

//==============================================================================
class XFakeLinkedContainer : public XComponent,
                             public LinkedComponentContainer
{
public:
    /** Takes the child, giving it the next identifier when it has none. */
    template <typename ObjectType>
    ObjectType* add (std::unique_ptr<ObjectType> child)
    {
        auto* added = child.get();

        if (added->XgetComponentID() == 0)
            added->XsetComponentID (nextID++);

        children.add (child.release());
        return added;
    }

    XBaseObject* XgetChildByComponentID (juce::uint16 childID) const override
    {
        for (auto* child : children)
            if (child->XgetComponentID() == childID)
                return child;

        return nullptr;
    }

    bool XisLinkTagNameFree (const juce::String& tagName, XIO* pointToSkip) override
    {
        for (auto* child : children)
            if (auto* connectable = dynamic_cast<XConnectivityComponent*> (child))
                if (! connectable->XisTagNameFree (tagName, pointToSkip))
                    return false;

        return true;
    }

    void startUndoGroup() override                       { journal.add ("group"); }
    bool isRecordingUndo() const override                { return recording; }

    void pushUndoEntry (UndoAction action, XBaseObject* link) override
    {
        if (action == linkRemoved)
        {
            journal.add ("removed");
            heldLinks.add (link);
            return;
        }

        journal.add ("added");
        addedLinks.add (link);
    }

    juce::OwnedArray<XBaseObject> children;
    juce::StringArray journal;
    juce::Array<XBaseObject*> addedLinks;
    bool recording = false;

    /** What a removal recorded hands over: the stack's to delete. */
    juce::OwnedArray<XBaseObject> heldLinks;

private:
    juce::uint16 nextID = 1;
};

//==============================================================================
class XRecordingIOListener : public XIOListener
{
public:
    void XIONewInputAndOutputSourceLinkCreatedHandler (XLink* link, juce::uint16 sourceID, int sourceIndex,
                                                       juce::uint16 destinationID, int destinationIndex) override
    {
        note ("in/out created", link, sourceID, sourceIndex, destinationID, destinationIndex);
    }

    void XIONewOutputSourceLinkCreatedHandler (XLink* link, juce::uint16 sourceID, int sourceIndex,
                                               juce::uint16 destinationID, int destinationIndex) override
    {
        note ("output created", link, sourceID, sourceIndex, destinationID, destinationIndex);
    }

    void XIOInputAndOutputSourceLinkDeletedHandler (XLink* link) override   { calls.add ("in/out deleted"); links.add (link); }
    void XIOOutputSourceLinkDeletedHandler (XLink* link) override           { calls.add ("output deleted"); links.add (link); }

    juce::StringArray calls;
    juce::Array<XLink*> links;

private:
    void note (const juce::String& what, XLink* link, juce::uint16 sourceID, int sourceIndex,
               juce::uint16 destinationID, int destinationIndex)
    {
        calls.add (what + " " + juce::String (sourceID) + ":" + juce::String (sourceIndex) + " -> "
                   + juce::String (destinationID) + ":" + juce::String (destinationIndex));
        links.add (link);
    }
};

//==============================================================================
/** Registers plain points, plain links and the test component while it lives
    and holds a fake container to put components in. */
struct XLinkFixture
{
    static constexpr int componentTypeID = 70000;   // XSystemComponent

    XScopedClassRegistration points { "XIO", makePlainCreator<XIO>() };
    XScopedClassRegistration links { "XLink", makePlainCreator<XLink>() };
    XScopedClassRegistration components { "XSystemComponent", makePlainCreator<XTestConnectable>() };
    XFakeLinkedContainer container;

    /** A test component made through the factory in the container. */
    XTestConnectable* addComponent (int typeID = componentTypeID)
    {
        return container.add (createObjectAs<XTestConnectable> (typeID, &container));
    }

    /** A component with the given numbers of plain inputs and outputs. */
    XTestConnectable* addComponent (int numInputs, int numOutputs, int typeID = componentTypeID)
    {
        auto* component = addComponent (typeID);

        for (int i = 0; i < numInputs; ++i)
            component->addPoint (XIO::plainPointTypeID, XIO::input);

        for (int i = 0; i < numOutputs; ++i)
            component->addPoint (XIO::plainPointTypeID, XIO::output);

        return component;
    }

    /** A normal link created from output `out` of one component to input `in` of another. */
    static XLink* connect (XTestConnectable& from, int out, XTestConnectable& to, int in)
    {
        return from.XgetOutputPoint (out)->XcreateNewOutputLink (from.XgetComponentID(), out, to.XgetComponentID(), in);
    }
};

/** True when a line logged since the capture began carries the message at the level. */
inline bool loggedAt (const XLogCapture& log, int level, const juce::String& message)
{
    const auto ending = juce::String ("*") + XUtility::XlogLevelNames[(size_t) level] + "* " + message;

    for (const auto& line : log.getLines())
        if (line.endsWith (ending))
            return true;

    return false;
}
