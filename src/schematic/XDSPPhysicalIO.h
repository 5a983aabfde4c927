#pragma once

#include "schematic/XIOKinds.h"

/**
    A point of a physical IO card module: the hardware input or output a card
    slot offers. It is a plain IO point, not a compilable one: hop ordering
    and buffer assignment pass it by, and the card computes the fixed buffer
    number of each of its points instead.

    Each kind (audio, logic, control) has its point type, its element names
    by direction, the link kind it creates and the link element it reads. A
    point saves itself as "\n<NAME", its attributes and links, "</NAME>";
    outputs and in/out points read their links as the compilable point kinds
    do (a DEF_ID of another family, or a link that is not compilable, fails
    the load). It draws its label and then its pin, filled 0x2020A0 when
    connected and 0x0C0C40 when not.

    Owned by its card module; message thread only.
*/
class XDSPPhysicalIO : public IOKindPoint<XIO>
{
public:
    using IOKindPoint::IOKindPoint;
};

//==============================================================================
/** Audio points of cards (280014, point type 14, "PA_*", links 290000). */
class XDSPPhysicalAudioIO final : public XDSPPhysicalIO
{
public:
    static constexpr int typeID = 280014;
    XDSPPhysicalAudioIO();
};

/** Logic points of cards (280015, point type 15, "PL_*", links 290001). */
class XDSPPhysicalLogicIO final : public XDSPPhysicalIO
{
public:
    static constexpr int typeID = 280015;
    XDSPPhysicalLogicIO();
};

/** Control points of cards (280016, point type 16, "PC_*", links 290006). */
class XDSPPhysicalControlIO final : public XDSPPhysicalIO
{
public:
    static constexpr int typeID = 280016;
    XDSPPhysicalControlIO();
};
