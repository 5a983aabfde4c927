#pragma once

#include <juce_core/juce_core.h>

/**
    The meaning of every type identifier: which class the factory builds for it,
    the GUI type identifier that class gets, whether its constructor takes the
    factory's context, which uniqueness tables a container gets, and which family
    of objects the class belongs to.

    The table is fixed data: it knows every identifier from the start, whether or
    not the library that implements its class has registered it yet
    (XObjectClassRegistry). It never changes at run time, so every function here
    may be called from any thread. Nothing here logs or fails.
*/
namespace XTypeIdentifiers
{
    /** "None": no type, no definition, no canvas object. */
    constexpr int XnoTypeID = 9999999;

    /** The first and last identifier that always build a Dante device. */
    constexpr int XfirstDanteDeviceID = 950000;
    constexpr int XlastDanteDeviceID  = 1999999;
}

//==============================================================================
/** What an identifier of the table stands for. */
enum class XTypeIdentifierKind
{
    object,         ///< a class the factory builds
    reserved,       ///< kept free: the factory builds nothing and says it is not implemented
    dspProcessor    ///< a DSP processor identifier: never instantiated
};

/**
    The family of a class: what kind of object it is. Loaders use it to refuse an
    element whose DEF_ID names a class that does not belong where the element
    stands (a proxy, an editor or a canvas class inside a project file, a device
    among IO points, ...).
*/
enum class XObjectFamily
{
    none,               ///< unknown, reserved and DSP processor identifiers
    dspModule,          ///< DSP modules, module IO blocks, DSP CPU, IO and trigger card modules
    controlLogicBlock,
    systemComponent,
    drawingItem,
    panelControl,
    projectRecord,      ///< project presets, schedule entries, 3rd party control entries
    container,
    projectDevice,
    ioPoint,
    link,
    moduleRecord,       ///< module presets, DSP 3rd party control lists
    editingAttributes,
    deviceIOCard,
    editorOrDisplay,
    deviceProxy,        ///< device proxies and DSP parameter proxies
    physicalDevice,
    canvasObject
};

/** True for the families whose objects are saved in files and may therefore be
    named by a DEF_ID read from one; false for editors, displays, proxies,
    physical devices, canvas objects and for none. */
bool XisSavedObjectFamily (XObjectFamily family) noexcept;

//==============================================================================
/** One row of the table: a run of identifiers that all mean the same. */
struct XTypeIdentifierRange
{
    /** Bits of flags. */
    enum : int
    {
        XtakesContext = 1,  ///< the constructor receives the factory's context argument
        XuniqueNames  = 2,  ///< a container built here gets a unique-name table
        XuniqueKeys   = 4   ///< a container built here gets a unique-key table
    };

    int first;
    int last;
    XTypeIdentifierKind kind;
    const char* className;  ///< null unless kind is object
    int guiTypeID;          ///< XnoTypeID when the class has no canvas object
    int flags;
    XObjectFamily family;

    bool XtakesContextArgument() const noexcept  { return (flags & XtakesContext) != 0; }
    bool XhasUniqueNameTable() const noexcept    { return (flags & XuniqueNames) != 0; }
    bool XhasUniqueKeyTable() const noexcept     { return (flags & XuniqueKeys) != 0; }
};

namespace XTypeIdentifiers
{
    /** The row that holds the identifier, or null when the identifier is unknown. */
    const XTypeIdentifierRange* XfindTypeIdentifier (int typeID) noexcept;

    /** The family of the identifier's class; none for unknown, reserved and DSP
        processor identifiers. */
    XObjectFamily XgetObjectFamily (int typeID) noexcept;

    /** The rows, sorted by identifier and never overlapping. */
    int XgetNumTypeIdentifierRanges() noexcept;
    const XTypeIdentifierRange& XgetTypeIdentifierRange (int index) noexcept;

    /** True when the table has at least one row of that class name. */
    bool XisKnownClassName (const juce::String& className) noexcept;
}
