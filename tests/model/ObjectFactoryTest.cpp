/*
 * Drives XBaseObject::XcreateObject and the class registry behind it: a test registers a creator
 * under a class name, passes a type identifier to the factory and inspects the object or null that
 * comes back, together with the captured log. The registry is static and shared by the tests, so
 * registrations are held by scoped objects that withdraw them at the end of their block. That is
 * why one identifier can build nothing in one test and an object in another, as 130001 does. The
 * recording classes note what the factory passed to them and in which order it called them.
 */
#include "XModelTestObjects.h"

#include "XLogCapture.h"
#include "foundation/XLog.h"

#include <gtest/gtest.h>

namespace
{
    const juce::String factoryPrefix ("XBaseObject->XcreateObject: ");

    juce::String unknownLine (int typeID)         { return factoryPrefix + "Unknown object ID " + juce::String (typeID); }
    juce::String notImplementedLine (int typeID)  { return factoryPrefix + "Not Yet Implemented object ID " + juce::String (typeID); }
    juce::String processorLine (int typeID)
    {
        return factoryPrefix + "Should not instantiate DSP Processor Object object ID " + juce::String (typeID);
    }

    // Log lines joined one per line, so that a failure shows them.
    std::string lines (std::initializer_list<juce::String> texts)
    {
        juce::StringArray result;

        for (const auto& text : texts)
            result.add (text);

        return result.joinIntoString ("\n").toStdString();
    }

    // Joins with the same separator as lines(), so one string comparison checks the number, the
    // text and the order of the log lines.
    std::string loggedLines (const XLogCapture& log)
    {
        return log.getMessages().joinIntoString ("\n").toStdString();
    }
}

//==============================================================================
TEST (ObjectFactory, IdentifiersThatBuildNothingLogWhyAndGiveNull)
{
    struct Case
    {
        int typeID;
        std::string expectedLines;
    };

    // Each refusal ends with the not-implemented line. An unknown number or a processor number
    // gets its own line before it, so 136 logs two lines, while 0 logs one.
    const Case cases[] =
    {
        { 136,      lines ({ unknownLine (136), notImplementedLine (136) }) },
        { -5,       lines ({ unknownLine (-5), notImplementedLine (-5) }) },
        { 9999999,  lines ({ unknownLine (9999999), notImplementedLine (9999999) }) },
        { 610000,   lines ({ processorLine (610000), notImplementedLine (610000) }) },
        { 610016,   lines ({ processorLine (610016), notImplementedLine (610016) }) },
        { 0,        lines ({ notImplementedLine (0) }) },
        { 240040,   lines ({ notImplementedLine (240040) }) },
        { 2000000,  lines ({ notImplementedLine (2000000) }) },
        // A class of the table that no library has registered yet.
        { 130001,   lines ({ notImplementedLine (130001) }) },
    };

    for (const auto& c : cases)
    {
        // A new capture for each case keeps the lines of the previous identifier out of the
        // comparison.
        XLogCapture log (XUtility::XlogError);
        EXPECT_EQ (XBaseObject::XcreateObject (c.typeID), nullptr) << "type identifier " << c.typeID;
        EXPECT_EQ (loggedLines (log), c.expectedLines) << "type identifier " << c.typeID;
    }
}

TEST (ObjectFactory, ErrorLinesAreFilteredLikeEveryOtherError)
{
    // The capture level decides what is logged, not what is returned: 136 still gives null, but
    // the two error lines expected for it at the error level are absent.
    XLogCapture log (XUtility::XlogNone);
    EXPECT_EQ (XBaseObject::XcreateObject (136), nullptr);
    EXPECT_TRUE (log.getMessages().isEmpty());
}

TEST (ObjectFactory, BuildsARegisteredClassForEveryIdentifierOfItsRows)
{
    XScopedClassRegistration registration ("XDSPCompilableComponent", makeCreator<XRecordingObject>());
    // Without the registration every identifier below would give null, so the test stops here
    // rather than report each of them.
    ASSERT_TRUE (registration.isRegistered());
    // Built directly instead of through the factory, since the checks need only its address as the
    // expected parent.
    XRecordingObject parent (nullptr, nullptr);

    // Pairs of type identifier and expected GUI type. One class name serves several rows, and the
    // GUI type follows the row and not the class: 137 and 138 give 500002, while 1 and 65531 give
    // 500000.
    const std::pair<int, int> cases[] = { { 1, 500000 }, { 137, 500002 }, { 138, 500002 }, { 65531, 500000 } };

    for (const auto& [typeID, guiTypeID] : cases)
    {
        // Captured at the debug level, because a successful creation must leave no debug lines
        // either.
        XLogCapture log (XUtility::XlogDebug);
        const auto object = XBaseObject::XcreateObject (typeID, &parent);
        const auto* recording = asRecording<XRecordingObject> (object);
        ASSERT_NE (recording, nullptr) << "type identifier " << typeID;

        EXPECT_EQ (object->XgetObjectTypeID(), typeID);
        EXPECT_EQ (object->XgetParentObject(), &parent) << "type identifier " << typeID;
        EXPECT_EQ (object->XgetGUITypeID(), guiTypeID) << "type identifier " << typeID;
        EXPECT_EQ (object->XgetComponentID(), 0) << "type identifier " << typeID;
        EXPECT_EQ (object->XgetDisplayOrder(), -1) << "type identifier " << typeID;
        EXPECT_FALSE (object->XisHeldByUndo()) << "type identifier " << typeID;
        EXPECT_TRUE (log.getMessages().isEmpty()) << "type identifier " << typeID;
    }

    // Its neighbours of another class stay unimplemented.
    EXPECT_EQ (XBaseObject::XcreateObject (3), nullptr);
}

// The object records what it can see while it is being initialised, which makes the order of the
// factory's steps visible. For 137 it must already see its parent and its type, but the GUI type
// 500002 may appear only after initialisation, because an earlier value would be cleared.
TEST (ObjectFactory, InitialisesAfterParentAndTypeAndBeforeTheGUIType)
{
    XScopedClassRegistration registration ("XDSPCompilableComponent", makeCreator<XRecordingObject>());
    XRecordingObject parent (nullptr, nullptr);

    const auto object = XBaseObject::XcreateObject (137, &parent);
    const auto* recording = asRecording<XRecordingObject> (object);
    ASSERT_NE (recording, nullptr);

    EXPECT_EQ (recording->initializeCount, 1);
    EXPECT_EQ (recording->constructorParent, &parent);
    EXPECT_EQ (recording->parentSeenByInitialize, &parent);
    EXPECT_EQ (recording->typeSeenByInitialize, 137);
    // The base initialisation clears the GUI type; the factory sets it afterwards.
    EXPECT_EQ (recording->guiTypeSeenAfterInitialize, XTypeIdentifiers::XnoTypeID);
    EXPECT_EQ (object->XgetGUITypeID(), 500002);
}

TEST (ObjectFactory, DanteRangeAndPanelIdentifiersKeepTheirOwnNumber)
{
    XScopedClassRegistration dante ("XDanteDevice", makeCreator<XRecordingContainer>());
    XScopedClassRegistration touch ("XHalvoranTouchDevice", makeCreator<XRecordingContainer>());

    // Both class names create the same recording class, so the GUI type is what separates the two
    // groups here: 400007 or 400004. The object must report the identifier it was asked for, such
    // as 1500000, and not one number standing for the whole group.
    const std::pair<int, int> cases[] = { { 950000, 400007 }, { 1500000, 400007 }, { 1999999, 400007 },
                                          { 900003, 400007 }, { 130012, 400004 }, { 700642, 400004 } };

    for (const auto& [typeID, guiTypeID] : cases)
    {
        const auto object = XBaseObject::XcreateObject (typeID);
        ASSERT_NE (object, nullptr) << "type identifier " << typeID;
        EXPECT_EQ (object->XgetObjectTypeID(), typeID);
        EXPECT_EQ (object->XgetGUITypeID(), guiTypeID) << "type identifier " << typeID;
    }
}

TEST (ObjectFactory, ContainersGetTheUniqueTablesOfTheirRow)
{
    XScopedClassRegistration project ("XProjectContainer", makeCreator<XRecordingContainer>());
    XScopedClassRegistration schematic ("XSchematicContainer", makeCreator<XRecordingContainer>());
    XScopedClassRegistration controlSchematic ("XControlSchematicContainer", makeCreator<XRecordingContainer>());
    XScopedClassRegistration schedule ("XProjectScheduleContainer", makeCreator<XRecordingContainer>());
    XScopedClassRegistration plexcon ("XPlexconDevice", makeCreator<XRecordingContainer>());

    struct Case { int typeID; bool names; bool keys; };
    // Whether unique names and unique keys are requested depends on the identifier: 130001 asks
    // for both, 200000 for names only and 130022 for neither.
    const Case cases[] = { { 130001, true, true }, { 130005, true, true }, { 130022, false, false },
                           { 78102, true, false }, { 130017, true, false }, { 200000, true, false } };

    for (const auto& c : cases)
    {
        const auto object = XBaseObject::XcreateObject (c.typeID);
        const auto* container = asRecording<XRecordingContainer> (object);
        ASSERT_NE (container, nullptr) << "type identifier " << c.typeID;

        // The setup call is expected exactly once even for 130022, which requests no table, and it
        // must come after initialisation.
        EXPECT_EQ (container->setupCount, 1) << "type identifier " << c.typeID;
        EXPECT_EQ (container->namesRequested, c.names) << "type identifier " << c.typeID;
        EXPECT_EQ (container->keysRequested, c.keys) << "type identifier " << c.typeID;
        EXPECT_TRUE (container->initializedBeforeSetup) << "type identifier " << c.typeID;
    }
}

TEST (ObjectFactory, HandsTheContextOnlyToClassesThatTakeIt)
{
    XScopedClassRegistration proxy ("XDeviceProxy", makeCreator<XRecordingObject>());
    XScopedClassRegistration preset ("XModulePreset", makeCreator<XRecordingObject>());
    // Only the address of this variable matters; it stands in for any context pointer and its
    // value is not read.
    int context = 0;

    // Both calls pass the same context and both creators accept one, so the factory itself must
    // choose: the creator for 300000 receives the pointer and the one for 230000 receives null.
    const auto withContext = XBaseObject::XcreateObject (300000, nullptr, &context);
    const auto withoutContext = XBaseObject::XcreateObject (230000, nullptr, &context);

    ASSERT_NE (asRecording<XRecordingObject> (withContext), nullptr);
    ASSERT_NE (asRecording<XRecordingObject> (withoutContext), nullptr);
    EXPECT_EQ (asRecording<XRecordingObject> (withContext)->constructorContext, &context);
    EXPECT_EQ (asRecording<XRecordingObject> (withoutContext)->constructorContext, nullptr);
}

TEST (ObjectFactory, ACreatorThatBuildsNothingIsNotYetImplemented)
{
    // The class is registered here, but its creator returns an empty pointer. The factory must
    // report that just as it reports a class without a creator, with the single not-implemented
    // line.
    XScopedClassRegistration registration ("XModulePreset",
                                           [] (XBaseObject*, void*) { return std::unique_ptr<XBaseObject>(); });
    XLogCapture log (XUtility::XlogError);

    EXPECT_EQ (XBaseObject::XcreateObject (230000), nullptr);
    EXPECT_EQ (loggedLines (log), lines ({ notImplementedLine (230000) }));
}

TEST (ObjectClassRegistry, RefusesNamesOutsideTheTableAndEmptyCreators)
{
    // A name must match the table exactly: XBaseObject is not accepted, and xmodulepreset differs
    // from an accepted name only in case. A valid name with a null creator is refused too.
    EXPECT_FALSE (XObjectClassRegistry::XregisterClass ("XBaseObject", makeCreator<XRecordingObject>()));
    EXPECT_FALSE (XObjectClassRegistry::XregisterClass ("xmodulepreset", makeCreator<XRecordingObject>()));
    EXPECT_FALSE (XObjectClassRegistry::XregisterClass ("XModulePreset", nullptr));
    // A refused registration must not leave an empty entry behind, so the lookup finds nothing and
    // the factory gives null.
    EXPECT_FALSE (static_cast<bool> (XObjectClassRegistry::XfindCreator ("XModulePreset")));
    EXPECT_EQ (XBaseObject::XcreateObject (230000), nullptr);
}

TEST (ObjectClassRegistry, ALaterRegistrationReplacesAndUnregisteringForgets)
{
    int firstCalls = 0, secondCalls = 0;

    // Makes a creator that counts its own calls. The lambda keeps a reference to the caller's
    // counter, which remains valid after this helper returns, but the counter must outlive every
    // registration using it. Both counters are therefore declared outside the block below.
    auto counting = [] (int& calls)
    {
        return [&calls] (XBaseObject* parent, void* context) -> std::unique_ptr<XBaseObject>
        {
            ++calls;
            return std::make_unique<XRecordingObject> (parent, context);
        };
    };

    {
        // Both registrations use one name, so the later one wins and only secondCalls rises. They
        // are destroyed in reverse order, and once both are gone the name has no creator: the next
        // request gives null and secondCalls stays at 1.
        XScopedClassRegistration first ("XModulePreset", counting (firstCalls));
        XScopedClassRegistration second ("XModulePreset", counting (secondCalls));

        EXPECT_NE (XBaseObject::XcreateObject (230000), nullptr);
        EXPECT_EQ (firstCalls, 0);
        EXPECT_EQ (secondCalls, 1);
    }

    EXPECT_EQ (XBaseObject::XcreateObject (230000), nullptr);
    EXPECT_EQ (secondCalls, 1);
}

TEST (ObjectFactory, AnswersTheFamilyOfAnIdentifierForLoaders)
{
    // No class is registered in this test, so the family must come from the identifier alone.
    // Neighbours can differ: 130001 is a container, while 130000 has no family. The processor
    // identifier 610000 has none either.
    const std::pair<int, XObjectFamily> cases[] =
    {
        { 130001, XObjectFamily::container },      { 700104, XObjectFamily::projectDevice },
        { 280000, XObjectFamily::ioPoint },        { 290000, XObjectFamily::link },
        { 300007, XObjectFamily::deviceProxy },    { 220001, XObjectFamily::editorOrDisplay },
        { 500000, XObjectFamily::canvasObject },   { 320000, XObjectFamily::physicalDevice },
        { 136, XObjectFamily::none },              { 130000, XObjectFamily::none },
        { 610000, XObjectFamily::none },
    };

    for (const auto& [typeID, family] : cases)
        EXPECT_EQ (XBaseObject::XgetObjectFamily (typeID), family) << "type identifier " << typeID;
}
