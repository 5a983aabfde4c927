#pragma once

/**
    What an IO module reads of a panel control when it takes the control's
    range: the control's effective range and step (its own limits narrowed by
    its parameter definition), the definition's own limits, and the control's
    conversion of a value to a real number.

    The panel control base implements it; this library declares it because
    panels sit above control logic. Message thread, like the controls.
*/
class PanelControlRange
{
public:
    virtual ~PanelControlRange() = default;

    /** The smaller of the definition maximum and the control's MAX (MAX alone without definition). */
    virtual int XgetMaximumValue() const = 0;

    /** The larger of the definition minimum and the control's MIN (MIN alone without definition). */
    virtual int XgetMinimumValue() const = 0;

    /** STEP when it is set and larger than the definition step, else the definition step. */
    virtual int XgetStepValue() const = 0;

    /** The limits of the bound parameter's definition. */
    virtual int XgetDefinitionMinimum() const = 0;
    virtual int XgetDefinitionMaximum() const = 0;

    /** The control's conversion of a value in its domain to a real number. */
    virtual double XconvertValueToReal (int v) = 0;
};
