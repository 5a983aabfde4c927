/*
 * Derives an entry's channel, name and limit texts without shared state; the negative channel from
 * getInputChannel makes makeEntryName leave out the suffix.
 */
#include "gui/editors/ThirdPartyEntryTexts.h"

#include "model/XDSPTavrinParameterID.h"

#include <locale>
#include <sstream>

int ThirdPartyEntryTexts::getInputChannel (const XDSPTavrinParameterID& identity)
{
    // A channel byte of 0xff becomes -1 here.
    return (int) (juce::int8) identity.XgetChannelID();
}

juce::String ThirdPartyEntryTexts::makeEntryName (const juce::String& module, const juce::String& parameter,
                                                  int inputChannel, int maxLength)
{
    auto name = module + "_" + parameter;

    if (inputChannel >= 0)
        name << "_" << (inputChannel + 1);

    // The characters a rename refuses.
    for (auto forbidden : { ' ', '=', '"' })
        name = name.replaceCharacter (forbidden, '_');

    // Cut last, so a long name loses its channel suffix first.
    return name.substring (0, maxLength);
}

juce::String ThirdPartyEntryTexts::formatReal (double value)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << value;
    return stream.str();
}
