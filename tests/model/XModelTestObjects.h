#pragma once

#include "model/XBaseObject.h"
#include "model/XObjectClassRegistry.h"
#include "model/XUniqueTableOwner.h"
#include "XScopedClassRegistration.h"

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
