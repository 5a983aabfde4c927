/*
 * Writes compilable links to XML, each kind under its own element name. The constructors at the
 * end bind a kind to its name, and the shared save wraps the base's output in it.
 */
#include "schematic/XLinkKinds.h"

#include "foundation/XXmlText.h"
#include "model/XObjectXMLNames.h"

namespace Elements = XObjectXMLNames::Elements;
namespace Framing = XObjectXMLNames::Framing;

// Keeps the pointer, not a copy of the text, so the name must outlive the link.
CompilableLinkKind::CompilableLinkKind (const char* elementName)
    : element (elementName)
{
}

// Stops at the first failed write, leaving what was already written.
bool CompilableLinkKind::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    return XUtility::writeToStream (stream, Framing::elementStart, element)
        && XCompilableLink::XsaveXML (stream, flag1, flag2, flag3)
        && XUtility::writeToStream (stream, Framing::endTagStart, element, Framing::endTagEnd);
}

XLocalAudioLink::XLocalAudioLink()        : CompilableLinkKind (Elements::laLink) {}
XLocalLogicLink::XLocalLogicLink()        : CompilableLinkKind (Elements::llLink) {}
XLocalControlLink::XLocalControlLink()    : CompilableLinkKind (Elements::lcLink) {}
XCtlLogicLink::XCtlLogicLink()            : CompilableLinkKind (Elements::clLink) {}
XCtlNumericLink::XCtlNumericLink()        : CompilableLinkKind (Elements::cnLink) {}
XCtlByteStreamLink::XCtlByteStreamLink()  : CompilableLinkKind (Elements::cbLink) {}
