/*
 * Turns a parameter data type index into a field type by a range-checked table lookup.
 */
#include "protocol/XGenericFieldTypes.h"

#include <iterator>

int XgetFieldTypeForParamType (int parameterTypeIndex) noexcept
{
    // Indexed by the parameter data type less one, X_BINARY to X_FLOAT.
    static constexpr int fieldTypes[] = {
        X_FIELD_BINARY, X_FIELD_UINT8, X_FIELD_UINT16, X_FIELD_UINT32, X_FIELD_UINT64,
        X_FIELD_INT8, X_FIELD_INT16, X_FIELD_INT32, X_FIELD_INT64, X_FIELD_DOUBLE,
        X_FIELD_BINARY, X_FIELD_ASCII, X_FIELD_FLOAT
    };

    // X_INVALID arrives as 0 - 1 = -1 and is caught here; X_FLOAT, 13 - 1 = 12, is the last valid
    // index.
    if (parameterTypeIndex < 0 || parameterTypeIndex >= (int) std::size (fieldTypes))
        return X_FIELD_UNKNOW_TYPE;

    return fieldTypes[parameterTypeIndex];
}
