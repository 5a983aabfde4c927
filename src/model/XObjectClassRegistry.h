#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class XBaseObject;

/**
    Where the libraries of the system tell the factory (XBaseObject::XcreateObject)
    how to build their classes.

    The type identifier table (XTypeIdentifiers.h) names the class of every
    identifier from the start; the classes themselves live in the libraries of
    their subsystems, above this one. Each of those libraries offers one explicit
    function, named after it (for example XregisterProxyClasses), that registers
    a creator under the class name of each of its classes; the application calls
    these functions once at start-up, before it creates any object. Static
    initialisers are not used: a static library drops the ones nobody refers to.

    A class registered once is built for every identifier the table gives it
    (XDSPCompilableComponent, for example, for 137 as much as for 1). An
    identifier whose class nobody has registered yet is answered by the factory
    as not yet implemented.

    Thread: registration belongs to start-up (and to tests); lookups may come from
    any thread, including network threads that hold the message-manager lock.
    The registry guards itself with a lock that it never holds while a creator
    runs.
*/
class XObjectClassRegistry
{
public:
    /** Builds one object of the class. The parent is the object the factory was
        given (stored by the factory as well, not owned); the context is the
        factory's context argument for classes whose table row takes it, else
        null. A creator may answer null; the factory then builds nothing. */
    using XCreator = std::function<std::unique_ptr<XBaseObject> (XBaseObject* parent, void* context)>;

    /** Registers the creator of a class of the type identifier table. A class
        registered before gets the new creator. Returns false, and registers
        nothing, when the table has no class of that name or the creator is
        empty. */
    static bool XregisterClass (const juce::String& className, XCreator creator);

    /** Forgets the creator of a class; unknown names are ignored. */
    static void XunregisterClass (const juce::String& className);

    /** The creator registered for the class, or an empty function. */
    static XCreator XfindCreator (const juce::String& className);

private:
    XObjectClassRegistry() = delete;
};
