/*
 * Keeps a processing module's core number and displayed cost through reset, copying, loading,
 * saving and the property table. Each override runs the XDSPModuleComponent version as well, and
 * loading and filling properties stop when that refuses. The source and output queries read a
 * cached definition pointer, so they follow a changed definition only after cacheDefinition has
 * run again.
 */
#include "schematic/XDSPCompilableComponent.h"

#include "foundation/XLog.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"
#include "schematic/RealNumberText.h"

namespace Attributes = XObjectXMLNames::Attributes;

XDSPCompilableComponent::XDSPCompilableComponent() = default;

void XDSPCompilableComponent::XobjectInitialize()
{
    core = 0;
    compilePair = {};
    compileValues = {};
    clearCost();
    // The base reset comes before the lookup, so the cached pointer belongs to the module as
    // reset.
    XDSPModuleComponent::XobjectInitialize();
    cacheDefinition();
}

void XDSPCompilableComponent::cacheDefinition() noexcept
{
    cachedDefinition = getDSPModuleDefinition();
}

// Only the displayed doubles are zeroed; the integer mipsCost and memoryCost keep their values.
void XDSPCompilableComponent::clearCost() noexcept
{
    mips = 0.0;
    memory = {};
}

void XDSPCompilableComponent::setMemory (int kind, double value) noexcept
{
    // Kinds outside 0 to 6 are ignored; the test for negatives must precede the cast to size_t,
    // which would turn them into huge indexes.
    if (kind >= 0 && kind < numMemoryKinds)
        memory[(size_t) kind] = value;
}

void XDSPCompilableComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XDSPModuleComponent::XobjectClone (target, complete);

    // The base part is already copied when this cast fails. The cached definition and the compile
    // scratch values are not carried over.
    auto* module = dynamic_cast<XDSPCompilableComponent*> (&target);

    if (module == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XDSPCompilableComponent::XobjectClone: Invalid object type!");
        return;
    }

    module->core = core;
    module->mips = mips;
    module->memory = memory;
}

bool XDSPCompilableComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    if (! XDSPModuleComponent::XloadXMLAttribute (element))
        return false;

    core = XDefinitionAttributes::XreadInteger (element, Attributes::core);
    mips = element.getDoubleAttribute (Attributes::mips.name, 0.0);
    // Zeroed first because the loop fills only the values present: "10 20" gives 10, 20 and five
    // zeros, and an eighth number is ignored.
    memory = {};

    auto pieces = juce::StringArray::fromTokens (element.getStringAttribute (Attributes::memory.name), " \n\r\t", {});
    pieces.removeEmptyStrings();

    for (int i = 0; i < juce::jmin (pieces.size(), numMemoryKinds); ++i)
        memory[(size_t) i] = pieces[i].getDoubleValue();

    return true;
}

bool XDSPCompilableComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    // Written from buffers on the stack: texts made for them took a tenth of
    // writing a large schematic.
    char mipsText[maxRealNumberTextBytes];
    const auto mipsLength = writeRealNumber (mips, mipsText);

    // Room for each value at its longest plus the blank that follows it, the last one included.
    char memoryText[numMemoryKinds * (maxRealNumberTextBytes + 1)];
    size_t memoryLength = 0;

    for (auto value : memory)
    {
        memoryLength += writeRealNumber (value, memoryText + memoryLength);
        memoryText[memoryLength++] = ' ';
    }

    using XUtility::TextPiece;
    using XObjectXMLNames::Framing::closingQuote;

    // The chain stops at the first failed write, and its order is the attribute order in the file.
    return XDSPModuleComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && XObjectXML::XwriteAttribute (stream, Attributes::core, (juce::uint32) core)
        && XUtility::writeToStream (stream, Attributes::mips.key, TextPiece (mipsText, mipsLength), closingQuote)
        && XUtility::writeToStream (stream, Attributes::memory.key, TextPiece (memoryText, memoryLength), closingQuote);
}

bool XDSPCompilableComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XDSPModuleComponent::XfillPropertyList (table, permission1, permission2))
        return false;

    // The core is stored from 0 and shown from 1, so core 0 appears as 1.
    table.XsetPropertyValue (coreRow, true, core + 1);
    table.XsetPropertyValue (mipsRow, true, mips);

    for (int i = 0; i < numMemoryKinds; ++i)
        table.XsetPropertyValue (firstMemoryRow + i, true, memory[(size_t) i]);

    return true;
}

bool XDSPCompilableComponent::XreConstructIOPointsFromDefinition()
{
    const bool rebuilt = XDSPModuleComponent::XreConstructIOPointsFromDefinition();
    // Listeners are told even when the rebuild answers false; the result is held back until they
    // have run.
    callModuleRebuilt();
    return rebuilt;
}

bool XDSPCompilableComponent::XisSourceModule()
{
    return cachedDefinition != nullptr && cachedDefinition->XisSignalSource();
}

bool XDSPCompilableComponent::XisOutputModule()
{
    return cachedDefinition != nullptr && cachedDefinition->XisSignalOutput();
}

int XDSPCompilableComponent::XgetCoreNumber() const
{
    return core;
}

void XDSPCompilableComponent::setDeviceInputChannels (int count)
{
    // The count must be stored before the points are rebuilt; the rebuild also notifies the module
    // listeners.
    setInputChannels (count);
    XreConstructIOPointsFromDefinition();
}
