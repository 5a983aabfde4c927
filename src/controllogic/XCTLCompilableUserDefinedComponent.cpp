/*
 * Lets a block's user set how many points it has through six property rows. Filling the list and
 * setting a value both look the row up in one table, which gives the point type and direction, and
 * then go through the matching count getter or setter. Both run the base class first, and a row
 * the base accepts never reaches the counts. Changing a count also rebuilds the points, so
 * whatever depends on the old points must expect them to be replaced.
 */
#include "controllogic/XCTLCompilableUserDefinedComponent.h"

#include "model/XObjectPropertyTable.h"

#include <array>

namespace
{
    /** The control-logic point types: logic, numeric, byte stream. */
    constexpr int logicKind = 17;
    constexpr int numericKind = 18;
    constexpr int binaryKind = 19;
}

XCTLCompilableUserDefinedComponent::XCTLCompilableUserDefinedComponent() = default;
XCTLCompilableUserDefinedComponent::~XCTLCompilableUserDefinedComponent() = default;

void XCTLCompilableUserDefinedComponent::XobjectInitialize()
{
    XCTLCompilableComponent::XobjectInitialize();
    setUserDefinedIO (true);
}

const XCTLCompilableUserDefinedComponent::CountRow*
XCTLCompilableUserDefinedComponent::findCountRow (int propertyNumber) noexcept
{
    // Static storage keeps the returned pointer valid after the call ends.
    static constexpr std::array<CountRow, 6> rows
    {{
        { logicInputsRow,    logicKind,   true },
        { logicOutputsRow,   logicKind,   false },
        { numericInputsRow,  numericKind, true },
        { numericOutputsRow, numericKind, false },
        { binaryInputsRow,   binaryKind,  true },
        { binaryOutputsRow,  binaryKind,  false }
    }};

    for (const auto& countRow : rows)
        if (countRow.row == propertyNumber)
            return &countRow;

    return nullptr;
}

int XCTLCompilableUserDefinedComponent::getCount (const CountRow& countRow) const noexcept
{
    return countRow.isInput ? getUserInputCount (countRow.kind) : getUserOutputCount (countRow.kind);
}

bool XCTLCompilableUserDefinedComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1,
                                                            bool permission2)
{
    if (! XCTLCompilableComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    const bool readOnly = ! permission1 || ! permission2 || ! XisEditable();

    // Relies on the six row numbers being consecutive. With 3 logic inputs, row 189 shows 4.
    for (int row = logicInputsRow; row <= binaryOutputsRow; ++row)
        if (auto* countRow = findCountRow (row))
            table.XsetPropertyValue (row, readOnly, getCount (*countRow) + 1);

    return true;
}

bool XCTLCompilableUserDefinedComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    if (XCTLCompilableComponent::XsetPropertyValue (propertyNumber, value))
        return true;

    auto* countRow = findCountRow (propertyNumber);

    if (countRow == nullptr)
        return false;

    const int newCount = (int) value - 1;

    // Leaves before the setter, so an unchanged value neither rebuilds the points nor marks the
    // block modified.
    if (newCount == getCount (*countRow))
        return false;

    if (countRow->isInput)
        setUserInputCount (countRow->kind, newCount);
    else
        setUserOutputCount (countRow->kind, newCount);

    // Must follow the setter, because the points are built from the stored counts.
    XreConstructIOPointsFromDefinition();
    XsetModified (true);
    return true;
}
