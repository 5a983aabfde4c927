/*
 * Writes an element as start, body and end tag joined by &&, so a failed write skips everything
 * after it and yields false.
 */
#include "devices/DeviceElementWriting.h"

#include "foundation/XXmlText.h"
#include "model/XObjectXMLNames.h"

namespace Framing = XObjectXMLNames::Framing;

bool DeviceElementWriting::writeElement (juce::OutputStream& stream, const char* elementName,
                                         const std::function<bool()>& writeBody)
{
    return XUtility::writeToStream (stream, Framing::elementStart, elementName)
        && writeBody()
        && XUtility::writeToStream (stream, Framing::endTagStart, elementName, Framing::endTagEnd);
}
