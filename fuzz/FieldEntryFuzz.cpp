// Texts typed into the typed-field rows of the set-up dialogs: the first byte
// picks the type code (any value, as protocol files give them), the rest is
// the typed text. Every type is stored into a field of its own kind between
// two others, shown again, and the neighbours must survive.

#include "support/FuzzSupport.h"

#include "protocol/GenericFieldEntry.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::prepareQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    const int type = (int) (data[0] % 16);
    const auto text = FuzzSupport::toText (data + 1, size - 1);

    XGenericFieldBuffer fields;
    fields.XappendStringField ("before");
    fields.appendFromText (type, "1");
    fields.XappendInt32Field (42);

    GenericFieldEntry::storeFieldText (fields, 1, type, text);
    GenericFieldEntry::fieldText (fields, 1, type);
    GenericFieldEntry::typeName (type);
    GenericFieldEntry::readBinaryText (text);

    juce::String before;
    juce::int32 after = 0;

    if (! fields.XgetStringField (0, before) || before != "before" || ! fields.XgetInt32Field (2, after) || after != 42)
        std::abort();

    return 0;
}
