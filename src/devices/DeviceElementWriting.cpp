#include "devices/DeviceElementWriting.h"

#include "foundation/XXmlText.h"
#include "model/XObjectXMLNames.h"

namespace Framing = XObjectXMLNames::Framing;

bool DeviceElementWriting::writeElement (juce::OutputStream& stream, const char* elementName,
                                         const std::function<bool()>& writeBody)
{
    return XUtility::XwriteStringToStream (juce::String (Framing::elementStart) + elementName, stream)
        && writeBody()
        && XUtility::XwriteStringToStream (juce::String (Framing::endTagStart) + elementName + Framing::endTagEnd,
                                           stream);
}
