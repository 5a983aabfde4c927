/*
 * Checks what every model object inherits from the base: its identity, the XML it writes and
 * reads, cloning, initialising, the property list, the DXF export and the making of its canvas
 * object. Small subclasses complete the XML element or record the arguments of a virtual call.
 * Tests that need a type ID register a class under a class name and then ask the factory for a
 * number, so the registration has to exist before the object is created. The other tests construct
 * the object directly and see the values it has without a type.
 */
#include "XModelTestObjects.h"

#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLNames.h"

#include "foundation/XLog.h"
#include "XLogCapture.h"
#include "XRefusingOutputStream.h"
#include "foundation/XXmlText.h"

#include <gtest/gtest.h>

namespace
{
    /** Writes a whole element the way every concrete class does. */
    class XElementObject : public XRecordingObject
    {
    public:
        using XRecordingObject::XRecordingObject;

        // Puts the start of the tag before the inherited output and the end tag after it. The
        // inherited part writes the attributes and the ">" that closes the start tag. The && chain
        // ends at the first refused write, so nothing follows a part that failed.
        bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override
        {
            using namespace XObjectXMLNames;

            return XUtility::XwriteStringToStream (juce::String (Framing::elementStart) + Elements::component, stream)
                && XRecordingObject::XsaveXML (stream, flag1, flag2, flag3)
                && XUtility::XwriteStringToStream (juce::String (Framing::endTagStart) + Elements::component
                                                   + Framing::endTagEnd, stream);
        }
    };

    /** Records the arguments its DXF slot receives. */
    class XDrawingObject : public XRecordingObject
    {
    public:
        using XRecordingObject::XRecordingObject;

        // Keeps the addresses of the stream and the counter, so a test can tell that the caller's
        // own objects arrived and not copies. It draws nothing and returns the preset answer,
        // which lets a test play a failing drawing.
        bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                                   int& handleCounter, juce::uint32 colour) override
        {
            ++calls;
            streamSeen = &dxf;
            originSeen = origin;
            extentSeen = extent;
            counterSeen = &handleCounter;
            colourSeen = colour;
            return answer;
        }

        int calls = 0;
        juce::OutputStream* streamSeen = nullptr;
        juce::Point<int> originSeen, extentSeen;
        int* counterSeen = nullptr;
        juce::uint32 colourSeen = 0;
        bool answer = true;
    };

    // Registered as the concrete class while the tests ask for XTestCanvasBase, so a derived class
    // has to pass the type check.
    class XTestCanvas : public XTestCanvasBase
    {
    public:
        using XTestCanvasBase::XTestCanvasBase;
    };

    // Everything that a factory-made XDSPCompilableComponent (137) needs.
    struct FactoryMadeObject : public ::testing::Test
    {
        // A fixture member, so the class name stays registered for the whole test body and is
        // released after the objects made there are gone.
        XScopedClassRegistration registration { "XDSPCompilableComponent", makeCreator<XElementObject>() };

        std::unique_ptr<XBaseObject> create (XBaseObject* parent = nullptr)
        {
            // The expectation is not fatal, because a fatal GoogleTest assertion cannot be used in
            // a function that returns a value. Callers therefore assert on the result before they
            // use it.
            auto object = XBaseObject::XcreateObject (137, parent);
            EXPECT_NE (object, nullptr);
            return object;
        }
    };

    juce::String savedText (const XBaseObject& object, bool flag1, bool flag2, bool flag3)
    {
        juce::MemoryOutputStream stream;
        // A failed save is reported, but the text written so far is still returned, so the
        // comparison in the caller shows how far it got.
        EXPECT_TRUE (object.XsaveXML (stream, flag1, flag2, flag3));
        return stream.toUTF8();
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        // Gives null for text that does not parse, which is why callers assert before they
        // dereference the result.
        return juce::parseXML (text);
    }
}

//==============================================================================
TEST (BaseObject, AnObjectNotMadeByTheFactoryHasNoIdentity)
{
    // Constructed directly instead of through XcreateObject, so no type number is ever given to
    // it.
    XRecordingObject object (nullptr, nullptr);

    EXPECT_EQ (object.XgetObjectTypeID(), XTypeIdentifiers::XnoTypeID);
    EXPECT_EQ (object.XgetParentObject(), nullptr);
    EXPECT_EQ (object.XgetComponentID(), 0);
    EXPECT_EQ (object.XgetDisplayOrder(), -1);
    EXPECT_EQ (object.XgetGUITypeID(), XTypeIdentifiers::XnoTypeID);
    EXPECT_FALSE (object.XisHeldByUndo());
}

TEST_F (FactoryMadeObject, FreshObjectWritesOnlyItsDefinitionIDWhateverTheFileKind)
{
    auto object = create();
    ASSERT_NE (object, nullptr);
    // The first line break belongs to the start of the element and the second to its end tag; a
    // fresh object has no content between them.
    const juce::String expected ("\n<COMPONENT DEF_ID=\"137\">\n</COMPONENT>");

    // Project file, wall-panel, touch-panel and PC-panel device files.
    EXPECT_EQ (savedText (*object, true, false, false), expected);
    EXPECT_EQ (savedText (*object, false, true, false), expected);
    EXPECT_EQ (savedText (*object, false, true, true), expected);
    EXPECT_EQ (savedText (*object, false, false, true), expected);
}

TEST_F (FactoryMadeObject, ComponentIDAndDisplayOrderAreNotBaseAttributes)
{
    auto object = create();
    ASSERT_NE (object, nullptr);
    object->XsetComponentID (12);
    object->XsetDisplayOrder (4);

    juce::MemoryOutputStream stream;
    // Calls the attribute step alone, so no tag appears in the text, and neither the 12 nor the 4
    // set above may show up.
    ASSERT_TRUE (object->XsaveXMLAttribute (stream, false, false));
    EXPECT_EQ (stream.toUTF8(), " DEF_ID=\"137\"");
}

TEST_F (FactoryMadeObject, SavingStopsAtTheFirstRefusedWrite)
{
    auto object = create();
    ASSERT_NE (object, nullptr);

    {
        XRefusingOutputStream stream (0);
        // The qualified call goes past the overrides, so only the base's own writes are counted:
        // first the attribute, then the ">".
        EXPECT_FALSE (object->XBaseObject::XsaveXML (stream, true, false, false));
        EXPECT_EQ (stream.getAttempts(), 1) << "no \">\" after a refused attribute";
        EXPECT_EQ (stream.getDataSize(), 0u);
    }
    {
        // With one write accepted the attribute gets through and the ">" is refused. That makes
        // two attempts, with only the attribute in the stream.
        XRefusingOutputStream stream (1);
        EXPECT_FALSE (object->XBaseObject::XsaveXML (stream, true, false, false));
        EXPECT_EQ (stream.getAttempts(), 2);
        EXPECT_EQ (stream.toUTF8(), " DEF_ID=\"137\"");
    }
}

TEST_F (FactoryMadeObject, WhatItWritesIsReadBackAsItsDefinitionID)
{
    auto object = create();
    ASSERT_NE (object, nullptr);

    const auto element = parse (savedText (*object, true, false, false));
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (XBaseObject::XreadDefinitionID (*element), 137);
}

TEST (BaseObject, ReadsTheDefinitionIDByItsLeadingNumber)
{
    // Leading blanks and a sign are accepted and reading stops at the first other character, so
    // "12ab" gives 12. Text without leading digits gives 0, while a missing attribute gives
    // 9999999. Attribute names are case-sensitive, so def_id counts as missing. An attribute that
    // really holds 9999999 cannot be told from a missing one.
    const std::pair<const char*, int> cases[] =
    {
        { "<COMPONENT/>", 9999999 },
        { "<COMPONENT DEF_ID=\"12ab\"/>", 12 },
        { "<COMPONENT DEF_ID=\"ab\"/>", 0 },
        { "<COMPONENT DEF_ID=\"\"/>", 0 },
        { "<COMPONENT DEF_ID=\"  130001\"/>", 130001 },
        { "<COMPONENT DEF_ID=\"-5\"/>", -5 },
        { "<COMPONENT DEF_ID=\"+7x\"/>", 7 },
        { "<COMPONENT DEF_ID=\"9999999\"/>", 9999999 },
        { "<COMPONENT def_id=\"5\"/>", 9999999 },
    };

    for (const auto& [text, expected] : cases)
    {
        const auto element = parse (text);
        ASSERT_NE (element, nullptr) << text;
        EXPECT_EQ (XBaseObject::XreadDefinitionID (*element), expected) << text;
    }
}

TEST_F (FactoryMadeObject, LoadingReadsNothingIntoTheBase)
{
    auto object = create();
    ASSERT_NE (object, nullptr);
    object->XsetComponentID (3);

    // Each value differs from what the object holds (138 against 137, 9 against 3, 2 against -1),
    // so anything taken over from the element would show.
    const auto element = parse ("<COMPONENT DEF_ID=\"138\" COMP_ID=\"9\" DISPLAY_ORDER=\"2\"/>");
    ASSERT_NE (element, nullptr);
    EXPECT_TRUE (object->XloadXML (*element));

    EXPECT_EQ (object->XgetObjectTypeID(), 137);
    EXPECT_EQ (object->XgetComponentID(), 3);
    EXPECT_EQ (object->XgetDisplayOrder(), -1);
}

TEST_F (FactoryMadeObject, CloneCopiesIdentityWithinTheContainerOnly)
{
    // Two different parents, so a parent pointer copied by the clone would be noticed. They are
    // declared before the objects and therefore outlive them.
    XRecordingObject sourceParent (nullptr, nullptr), targetParent (nullptr, nullptr);
    auto source = create (&sourceParent);
    auto target = create (&targetParent);
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    source->XsetComponentID (7);
    source->XsetDisplayOrder (3);
    // Set on the source only; the clone must not carry it over, as the last expectation checks.
    source->XsetHeldByUndo (true);

    source->XobjectClone (*target, true);

    EXPECT_EQ (target->XgetComponentID(), 7);
    EXPECT_EQ (target->XgetDisplayOrder(), 3);
    EXPECT_EQ (target->XgetGUITypeID(), 500002);
    EXPECT_EQ (target->XgetParentObject(), &targetParent);
    EXPECT_EQ (target->XgetObjectTypeID(), 137);
    EXPECT_FALSE (target->XisHeldByUndo());
}

TEST (BaseObject, CloneDoesNotTouchTheTypeOfATargetOfAnotherType)
{
    // Two types are needed here, so both class names are registered in the test itself, ahead of
    // the objects made from them.
    XScopedClassRegistration compilable ("XDSPCompilableComponent", makeCreator<XRecordingObject>());
    XScopedClassRegistration audio ("XDSPAudioIOModuleComponent", makeCreator<XRecordingObject>());
    auto source = XBaseObject::XcreateObject (137);
    auto target = XBaseObject::XcreateObject (3);
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    source->XobjectClone (*target, false);

    EXPECT_EQ (target->XgetObjectTypeID(), 3);
    EXPECT_EQ (target->XgetGUITypeID(), 500002) << "the GUI type is copied, the type is not";
}

TEST (BaseObject, InitialisingResetsPlacementCanvasAndUndoButKeepsTheComponentID)
{
    XRecordingObject object (nullptr, nullptr);
    // The values set here differ from those of a fresh object, so a reset can be told from a field
    // that was never touched: the order must go from 8 back to -1, while the ID must stay 5.
    object.XsetComponentID (5);
    object.XsetDisplayOrder (8);
    object.XsetHeldByUndo (true);

    object.XobjectInitialize();

    EXPECT_EQ (object.XgetComponentID(), 5);
    EXPECT_EQ (object.XgetDisplayOrder(), -1);
    EXPECT_EQ (object.XgetGUITypeID(), XTypeIdentifiers::XnoTypeID);
    EXPECT_FALSE (object.XisHeldByUndo());
}

TEST (BaseObject, FillsTheComponentIDReadOnlyAndHandlesNoEdit)
{
    XRecordingObject object (nullptr, nullptr);
    object.XsetComponentID (65535);
    XObjectPropertyTable table;

    EXPECT_TRUE (object.XfillPropertyList (table, true, true));

    const auto* entry = table.XgetEntry (0);
    ASSERT_NE (entry, nullptr);
    EXPECT_TRUE (entry->XhasValue());
    EXPECT_TRUE (entry->XisReadOnly());
    EXPECT_TRUE (entry->XgetValue().isInt());
    EXPECT_EQ ((int) entry->XgetValue(), 65535);

    // Starts at 1 because property 0 is the component ID checked above; the base must leave all
    // the others without a value.
    for (int number = 1; number < XObjectPropertyTable::XnumProperties; ++number)
        EXPECT_FALSE (table.XgetEntry (number)->XhasValue()) << "property " << number;

    // False means that the edit was not handled, and the ID must still be 65535 and not the 12
    // offered.
    EXPECT_FALSE (object.XsetPropertyValue (0, 12));
    EXPECT_EQ (object.XgetComponentID(), 65535);
}

TEST (BaseObject, DXFExportDrawsWithTheDefaultColour)
{
    XDrawingObject object (nullptr, nullptr);
    juce::MemoryOutputStream dxf;
    int counter = 1000;

    EXPECT_TRUE (object.XexportDXF (dxf, { 50, 60 }, { 800, 600 }, counter));
    EXPECT_EQ (object.calls, 1);
    EXPECT_EQ (object.streamSeen, &dxf);
    EXPECT_EQ (object.originSeen, juce::Point<int> (50, 60));
    EXPECT_EQ (object.extentSeen, juce::Point<int> (800, 600));
    EXPECT_EQ (object.counterSeen, &counter);
    // The call names no colour, so this opaque black has to be supplied by the base on its way to
    // the drawing slot.
    EXPECT_EQ (object.colourSeen, 0xFF000000u);

    object.answer = false;
    EXPECT_FALSE (object.XexportDXF (dxf, { 0, 0 }, { 0, 0 }, counter)) << "a failed drawing is passed up";
}

TEST (BaseObject, TheBaseDrawsNothing)
{
    XRecordingObject object (nullptr, nullptr);
    juce::MemoryOutputStream dxf;
    int counter = 1000;

    // Having nothing to draw counts as success: the result is true, while the stream stays empty
    // and no handle is used up.
    EXPECT_TRUE (object.XexportDXF (dxf, { 50, 50 }, { 10, 10 }, counter));
    EXPECT_EQ (dxf.getDataSize(), 0u);
    EXPECT_EQ (counter, 1000);
}

//==============================================================================
TEST (BaseObject, AnObjectWithoutGUITypeGetsNoCanvasObjectAndNoLogLine)
{
    XRecordingObject model (nullptr, nullptr), display (nullptr, nullptr);
    XLogCapture log (XUtility::XlogDebug);

    // A missing GUI type is an ordinary case, so null comes back without the line that the factory
    // logs for an unregistered class.
    EXPECT_EQ (model.xcreateGUIComponentFromTypeID<XTestCanvasBase> (&display), nullptr);
    EXPECT_TRUE (log.getMessages().isEmpty());
}

TEST_F (FactoryMadeObject, CanvasObjectShowsTheModelOnTheDisplay)
{
    // The class name behind type 500002, the GUI type that an object of type 137 receives from the
    // factory.
    XScopedClassRegistration canvasClass ("XGUIDSPPhysicalIOCardComponent", makeCreator<XTestCanvas>());
    XRecordingObject display (nullptr, nullptr);
    auto model = create();
    ASSERT_NE (model, nullptr);

    const auto canvas = model->xcreateGUIComponentFromTypeID<XTestCanvasBase> (&display);
    ASSERT_NE (canvas, nullptr);

    EXPECT_EQ (canvas->XgetObjectTypeID(), 500002);
    EXPECT_EQ (canvas->XgetParentObject(), &display);
    // The model reaches the canvas object as its constructor context, while the display becomes
    // its parent; swapping the two would fail here or on the line before.
    EXPECT_EQ (canvas->constructorContext, model.get());
    EXPECT_EQ (canvas->XgetGUITypeID(), XTypeIdentifiers::XnoTypeID);
}

TEST_F (FactoryMadeObject, SomethingThatIsNotACanvasObjectIsDropped)
{
    // The factory can make this object, but it is no XTestCanvasBase, so the type check has to
    // turn it into null.
    XScopedClassRegistration canvasClass ("XGUIDSPPhysicalIOCardComponent", makeCreator<XRecordingObject>());
    XRecordingObject display (nullptr, nullptr);
    auto model = create();
    ASSERT_NE (model, nullptr);

    EXPECT_EQ (model->xcreateGUIComponentFromTypeID<XTestCanvasBase> (&display), nullptr);
}

TEST_F (FactoryMadeObject, AnUnregisteredCanvasClassGivesNullAndTheFactoryLine)
{
    XRecordingObject display (nullptr, nullptr);
    auto model = create();
    ASSERT_NE (model, nullptr);
    // Capturing starts after the model is made, so the line found below comes from the lookup of
    // the canvas class.
    XLogCapture log (XUtility::XlogError);

    EXPECT_EQ (model->xcreateGUIComponentFromTypeID<XTestCanvasBase> (&display), nullptr);
    EXPECT_TRUE (log.hasMessage ("XBaseObject->XcreateObject: Not Yet Implemented object ID 500002"));
}
