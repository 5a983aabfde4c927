#pragma once

#include "controllogic/XCTLCompilableComponent.h"

/**
    The base of blocks whose points the user chooses (the script block): it
    marks its point counts as user-defined, so the module base builds the
    points from the six counts, logic, numeric and byte-stream inputs and
    outputs, and saves them with the block (U_IN_t, U_OUT_t).

    Property rows 189 to 194 ("# of Logic In", "# of Logic Out", "# of
    Numeric In", "# of Numeric Out", "# of Binary In", "# of Binary Out") show
    each count plus one; setting a row to v makes the count v - 1 and rebuilds
    the points.

    Ownership, thread and failures as XCTLCompilableComponent.
*/
class XCTLCompilableUserDefinedComponent : public XCTLCompilableComponent
{
public:
    static constexpr int logicInputsRow = 189;
    static constexpr int logicOutputsRow = 190;
    static constexpr int numericInputsRow = 191;
    static constexpr int numericOutputsRow = 192;
    static constexpr int binaryInputsRow = 193;
    static constexpr int binaryOutputsRow = 194;

    XCTLCompilableUserDefinedComponent();
    ~XCTLCompilableUserDefinedComponent() override;

    /** The compilable reset, then the point counts marked user-defined. */
    void XobjectInitialize() override;

    /** The base rows, then rows 189 to 194 (count + 1), read-only under the
        condition of the name row. */
    bool XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2) override;

    /** The base rows first; rows 189 to 194: a value other than count + 1
        sets the count to value - 1, rebuilds the points, marks the block
        modified and answers true; the same value answers false. */
    bool XsetPropertyValue (int propertyNumber, const juce::var& value) override;

private:
    struct CountRow
    {
        int row;
        int kind;
        bool isInput;
    };

    static const CountRow* findCountRow (int propertyNumber) noexcept;
    int getCount (const CountRow& countRow) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XCTLCompilableUserDefinedComponent)
};
