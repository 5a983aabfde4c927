#pragma once

/**
    What the system drawing needs to know of a sizable component that is not
    drawn as a plain box: a DSP module (its box shows whether it is marked
    invalid), a physical IO card module of a DSP schematic (its box is filled
    and labelled by slot and card type) or a drawing item (nothing of it is
    drawn).

    The DSP module, card module and drawing classes of the libraries above
    implement it; XSizableComponent looks at itself as an XDXFBoxStyle when it
    draws its box. Message thread only.
*/
class XDXFBoxStyle
{
public:
    enum class Kind
    {
        dspModule,
        physicalIOCard,
        drawing
    };

    virtual ~XDXFBoxStyle() = default;

    virtual Kind getDXFBoxKind() const = 0;

    /** DSP modules: true when the module is marked invalid (not supported). */
    virtual bool isMarkedInvalid() const  { return false; }

    /** Physical IO card modules: the card's slot number (31 Dante, 32 action
        trigger, 33 network logic, 34 network voltage, otherwise the card slot). */
    virtual int getCardSlotNumber() const { return 0; }

    /** Physical IO card modules: the card type. */
    virtual int getCardType() const       { return 0; }
};
