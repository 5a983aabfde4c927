#pragma once

#include "schematic/XCompilableIO.h"

#include <functional>

/**
    What sets one kind of point of DSP modules and control-logic blocks
    apart: its point type, the element names of its points (input, output,
    in/out) and of its links, the link kind it creates, the line it logs when
    a loaded link is refused, and the pin it draws.
*/
struct IOKindDescription
{
    enum class Pin
    {
        rectangle,      ///< a 13 x 6 block in every direction
        arrow,          ///< a 13 x 6 triangle: pointing right on inputs, left on outputs
        control         ///< a 9 x 6 block with a 4 x 6 triangle: at its right on inputs, its left on outputs
    };

    const char* className;
    int pointType;
    const char* inputElement;
    const char* outputElement;
    const char* inOutElement;
    const char* linkElement;
    int linkTypeID;
    Pin pin;
    juce::uint32 connectedFill;
    juce::uint32 unconnectedFill;
};

//==============================================================================
/** What the compilable point kinds and the physical card points share. */
namespace IOKindSupport
{
    /** Hands a link just read over to the point that reads it; false when the
        point refuses it (the link then stays the caller's). */
    using AttachLoadedLink = std::function<bool (std::unique_ptr<XLink>&)>;

    /** Reads one link element of a point: an element without DEF_ID, or
        with 9999999, is skipped (true). A DEF_ID naming a class of another
        family than the links, or a link that is not compilable, is refused
        ("<className>::XloadXML: Not a link object type: <id>"), as are a link
        that cannot be made or read and one the point refuses ("<className>::
        XloadXML: Error Adding OLD Link."); false then. */
    bool loadLinkElement (XIO& point, const juce::XmlElement& child, const juce::String& className,
                          const AttachLoadedLink& attach);

    /** Draws a point's pin at the origin in the fill colour: the rectangle in
        every direction, the arrow and the control pin only on inputs and
        outputs (pointing left on outputs). */
    bool drawPin (juce::OutputStream& dxf, juce::Point<int> origin, int& handleCounter, IOKindDescription::Pin pin,
                  int direction, juce::uint32 fill);
}

//==============================================================================
/**
    A point that knows its kind (IOKindDescription): it starts as the kind's
    point type, saves itself as the element the kind names for its direction,
    reads the kind's link elements on outputs and in/out points, and draws its
    label and then the kind's pin. Built over a plain point (the physical card
    points) and over a compilable one (the module and block point kinds).

    Owned by its component; message thread only.
*/
template <typename PointBase>
class IOKindPoint : public PointBase
{
public:
    explicit IOKindPoint (const IOKindDescription& kindDescription) : kind (kindDescription) {}

    /** The point's reset, then the kind's point type. */
    void XobjectInitialize() override;

    bool XloadXML (const juce::XmlElement& element) override;
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    /** The type identifier of the kind's links. */
    int XgetLinkObjectID() const override    { return kind.linkTypeID; }

    const IOKindDescription& getKind() const noexcept   { return kind; }

    /** The element name for the point's direction (in/out for any but 0 and 1). */
    const char* getElementName() const noexcept;

private:
    const IOKindDescription& kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOKindPoint)
};

extern template class IOKindPoint<XIO>;
extern template class IOKindPoint<XCompilableIO>;

//==============================================================================
/**
    The base of the six point kinds: a compilable point that knows its kind
    (IOKindDescription).

    It starts as its kind's point type, saves itself as the element its kind
    names for its direction (the point's attributes and links between
    "\n<NAME" and "</NAME>"), reads the links of its kind's link element
    (after those of the older form) and draws its label and then its pin,
    filled 0xFFB8C4 when connected and 0x93777B when not.

    A link is built from its element's DEF_ID: an element without one, or
    with 9999999, is skipped; one that names a class of another family than
    the links, or a link that is not compilable, fails the load with a line
    at XlogError, as do a link that cannot be made or read and one the point
    refuses (the kind's "Error Adding OLD Link." line).

    Owned by its component; message thread only.
*/
class CompilableIOKind : public IOKindPoint<XCompilableIO>
{
public:
    using IOKindPoint::IOKindPoint;
};

//==============================================================================
/** Audio points of DSP modules (280000, point type 0, "LA_*"). */
class XLocalAudioIO final : public CompilableIOKind
{
public:
    static constexpr int typeID = 280000;
    XLocalAudioIO();
};

/** Logic points of DSP modules (280001, point type 1, "LL_*"). */
class XLocalLogicIO final : public CompilableIOKind
{
public:
    static constexpr int typeID = 280001;
    XLocalLogicIO();
};

/** Control points of DSP modules (280006, point type 6, "LC_*"). */
class XLocalControlIO final : public CompilableIOKind
{
public:
    static constexpr int typeID = 280006;
    XLocalControlIO();
};

/** Logic points of control-logic blocks (280017, point type 17, "CL_*"). */
class XCtlLogicIO final : public CompilableIOKind
{
public:
    static constexpr int typeID = 280017;
    XCtlLogicIO();
};

/** Numeric points of control-logic blocks (280018, point type 18, "CN_*"). */
class XCtlNumericIO final : public CompilableIOKind
{
public:
    static constexpr int typeID = 280018;
    XCtlNumericIO();
};

/** Byte-stream points of control-logic blocks (280019, point type 19, "CB_*"). */
class XCtlByteStreamIO final : public CompilableIOKind
{
public:
    static constexpr int typeID = 280019;
    XCtlByteStreamIO();
};
