#pragma once

#include "schematic/XCompilableIO.h"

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
};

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
class CompilableIOKind : public XCompilableIO
{
public:
    explicit CompilableIOKind (const IOKindDescription& kindDescription);

    /** The point's reset, then the kind's point type. */
    void XobjectInitialize() override;

    bool XloadXML (const juce::XmlElement& element) override;
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;
    bool XexportDXFWithColour (juce::OutputStream& dxf, juce::Point<int> origin, juce::Point<int> extent,
                               int& handleCounter, juce::uint32 colour) override;

    /** The type identifier of the kind's links. */
    int XgetLinkObjectID() const override;

    const IOKindDescription& getKind() const noexcept   { return kind; }

    /** The element name for the point's direction (in/out for any but 0 and 1). */
    const char* getElementName() const noexcept;

private:
    bool loadLinkElement (const juce::XmlElement& child);
    bool drawPin (juce::OutputStream& dxf, juce::Point<int> origin, int& handleCounter) const;

    const IOKindDescription& kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompilableIOKind)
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
