/*
 * Keeps the buffer numbers that tie a block's inputs and outputs to the driver's arrays, and
 * carries them through reset, cloning, loading and saving. Each list has a fixed size, so loops
 * over the points take their limit from a clamped point count. Processing is requested when the
 * block is pending or when a flag at one of its input buffer numbers is set.
 */
#include "controllogic/XCTLCompilableComponent.h"

#include "foundation/XLog.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    using BufferNumbers = std::array<int, XCTLModuleComponent::maxBufferedPoints>;

    // Zero numbers are left out, which loses nothing because a missing attribute reads back as 0.
    // The first failed write ends the loop.
    bool writeBuffers (juce::OutputStream& stream, const char* prefix, const BufferNumbers& buffers, int count)
    {
        for (int i = 0; i < count; ++i)
            if (buffers[(size_t) i] != 0
                 && ! XObjectXML::XwriteNamedAttribute (stream, XObjectXML::XgetNumberedName (prefix, i),
                                                        juce::String (buffers[(size_t) i])))
                return false;

        return true;
    }

    void readBuffers (const juce::XmlElement& element, const char* prefix, BufferNumbers& buffers, int count)
    {
        // Each number below the count is overwritten, so a missing attribute replaces an older
        // number with 0.
        for (int i = 0; i < count; ++i)
            buffers[(size_t) i] = XDefinitionAttributes::XreadInteger (element, XObjectXML::XgetNumberedName (prefix, i));
    }

    // Keeps loops inside the fixed arrays: 70 points give 64, and a negative count gives 0.
    int bufferedCount (int pointCount) noexcept
    {
        return juce::jlimit (0, XCTLModuleComponent::maxBufferedPoints, pointCount);
    }
}

//==============================================================================
XCTLCompilableComponent::XCTLCompilableComponent() = default;
XCTLCompilableComponent::~XCTLCompilableComponent() = default;

void XCTLCompilableComponent::XobjectInitialize()
{
    XCTLModuleComponent::XobjectInitialize();

    inputBuffers.fill (0);
    outputBuffers.fill (0);
    moduleDefinition = getDSPModuleDefinition();
}

void XCTLCompilableComponent::XobjectClone (XBaseObject& target, bool complete) const
{
    XCTLModuleComponent::XobjectClone (target, complete);

    auto* block = dynamic_cast<XCTLCompilableComponent*> (&target);

    // The base class has already copied its part by now; a target of another type only goes
    // without the buffer numbers.
    if (block == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XCTLCompilableComponent::XobjectClone: Invalid object type!");
        return;
    }

    // One loop serves both lists, so the larger count is needed: 3 inputs and 5 outputs copy five
    // entries of each.
    const int count = bufferedCount (juce::jmax (getInputCount(), getOutputCount()));

    for (int i = 0; i < count; ++i)
    {
        block->inputBuffers[(size_t) i] = inputBuffers[(size_t) i];
        block->outputBuffers[(size_t) i] = outputBuffers[(size_t) i];
    }
}

bool XCTLCompilableComponent::XloadXMLAttribute (const juce::XmlElement& element)
{
    // The base class must load first, because the point counts it takes from the element decide
    // how many buffer numbers are read below.
    if (! XCTLModuleComponent::XloadXMLAttribute (element))
        return false;

    // The cast keeps the low 16 bits, so 65537 would load as 1.
    dynamicID = (juce::uint16) XDefinitionAttributes::XreadInteger (element, Attributes::dynamicId);
    readBuffers (element, Attributes::inputBufferPrefix, inputBuffers, getNumBufferedInputs());
    readBuffers (element, Attributes::outputBufferPrefix, outputBuffers, getNumBufferedOutputs());
    return true;
}

bool XCTLCompilableComponent::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    // The chain fixes the order of the attributes and stops at the first write that fails.
    return XCTLModuleComponent::XsaveXMLAttribute (stream, flag2, flag3)
        && XObjectXML::XwriteAttribute (stream, Attributes::dynamicId, dynamicID)
        && writeBuffers (stream, Attributes::inputBufferPrefix, inputBuffers, getNumBufferedInputs())
        && writeBuffers (stream, Attributes::outputBufferPrefix, outputBuffers, getNumBufferedOutputs());
}

//==============================================================================
bool XCTLCompilableComponent::XisSourceModule()
{
    return moduleDefinition != nullptr && moduleDefinition->XisSignalSource();
}

bool XCTLCompilableComponent::XisOutputModule()
{
    return moduleDefinition != nullptr && moduleDefinition->XisSignalOutput();
}

int XCTLCompilableComponent::XgetDSPType() const
{
    return rackDSPType;
}

bool XCTLCompilableComponent::XisProcessRequired (const juce::uint8* flags)
{
    // A pending block answers before the flags are looked at, so it needs no flag array.
    if (isProcessPending())
        return true;

    if (flags == nullptr)
        return false;

    for (int i = 0, count = getNumBufferedInputs(); i < count; ++i)
        if (flags[inputBuffers[(size_t) i]] != 0)
            return true;

    return false;
}

//==============================================================================
int XCTLCompilableComponent::getInputBuffer (int index) const noexcept
{
    // An index outside the array gives 0, which is also the value of a point without an assigned
    // number, so callers cannot tell the two apart.
    return juce::isPositiveAndBelow (index, maxBufferedPoints) ? inputBuffers[(size_t) index] : 0;
}

int XCTLCompilableComponent::getOutputBuffer (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, maxBufferedPoints) ? outputBuffers[(size_t) index] : 0;
}

void XCTLCompilableComponent::setInputBuffer (int index, int buffer) noexcept
{
    if (juce::isPositiveAndBelow (index, maxBufferedPoints))
        inputBuffers[(size_t) index] = buffer;
}

void XCTLCompilableComponent::setOutputBuffer (int index, int buffer) noexcept
{
    if (juce::isPositiveAndBelow (index, maxBufferedPoints))
        outputBuffers[(size_t) index] = buffer;
}

int XCTLCompilableComponent::getNumBufferedInputs() const noexcept
{
    // Worked out on each call, so it follows a change of the point count without a stored copy to
    // update.
    return bufferedCount (getInputCount());
}

int XCTLCompilableComponent::getNumBufferedOutputs() const noexcept
{
    return bufferedCount (getOutputCount());
}
