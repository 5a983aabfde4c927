/*
 * Compiles the control schematic's blocks into a file and a netlist. Validation and both public
 * saves install a fresh pair of buffer allocators and share xpreCompileSchematic, which yields the
 * blocks in processing order. A save then gives the compile positions, records the largest logic
 * buffer and writes the XML, each step only if the one before it succeeded. The netlist step is
 * separate and walks the blocks in child order. Hop counts live in the blocks themselves, so even
 * a plain validation changes the blocks.
 */
#include "controllogic/XControlSchematicContainer.h"

#include "containers/ContainerEditors.h"
#include "controllogic/XCTLIOModuleComponent.h"
#include "foundation/XFileHelpers.h"
#include "foundation/XFileSaving.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "foundation/XXmlFileHeader.h"
#include "foundation/XXmlText.h"
#include "model/DeviceRemapTables.h"
#include "model/XDSPGenericParameterID.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectXMLNames.h"
#include "model/XObjectXMLWriting.h"
#include "model/XUniqueAudioIOBufferID.h"
#include "model/XUniqueLogicIOBufferID.h"

#include <vector>

namespace Attributes = XObjectXMLNames::Attributes;

namespace
{
    // These numbers select texts in XTextLookup, so they must stay in step with its message rows.
    enum MessageRow
    {
        parameterLimitRow = 65,
        meterLimitRow = 66,
        internalErrorRow = 71,
        maximumReachedRow = 164
    };

    juce::String message (MessageRow row)
    {
        return XTextLookup::XgetInstance().XgetMessageText (row);
    }

    // Written to the caller's level on a compile failure only; success leaves the level untouched,
    // so the caller has to initialise it.
    constexpr int errorLevel = 2;
    constexpr int compiledXMLType = 1;

    /** The control schematic's numbering: 0 for an unconnected input, 1 for
        an unconnected output, new numbers from 2. Installed as the current
        allocators while it lives, so that every way out of a compile clears
        them again. */
    class InstalledAllocators
    {
    public:
        InstalledAllocators()
        {
            XUniqueAudioIOBufferID::setCurrent (&audio);
            XUniqueLogicIOBufferID::setCurrent (&logic);
        }

        ~InstalledAllocators()
        {
            // Sets null rather than an earlier pair, so two of these must not live at the same
            // time: the inner one would leave the outer without current allocators.
            XUniqueAudioIOBufferID::setCurrent (nullptr);
            XUniqueLogicIOBufferID::setCurrent (nullptr);
        }

    private:
        XUniqueDravikAudioIOBufferID audio { 0 };
        XUniqueDravikLogicIOBufferID logic { 0 };

        // The destructor of a copy would clear the current allocators while the original is still
        // in use.
        JUCE_DECLARE_NON_COPYABLE (InstalledAllocators)
    };

    // Serves the failure path of the pre-compile, which is public and so may run with allocators
    // that no InstalledAllocators guards. When one does, its destructor just sets null a second
    // time.
    void clearCurrentAllocators()
    {
        XUniqueAudioIOBufferID::setCurrent (nullptr);
        XUniqueLogicIOBufferID::setCurrent (nullptr);
    }

    /** The step of the file write that failed first. */
    enum class WriteStep { none, header, schematic, footer };
}

XControlSchematicContainer::XControlSchematicContainer()
{
    setAllowedChildElements ({ XObjectXMLNames::Elements::component });
    setAllowedChildFamilies ({ XObjectFamily::controlLogicBlock });
    setEnlargedOnPaste (true);
    XsetComponentLibraryKind (3);
}

XControlSchematicContainer::~XControlSchematicContainer() = default;

//==============================================================================
bool XControlSchematicContainer::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                                      juce::OwnedArray<XBaseObject>& editors)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    editorPanelKind = editorKind;
    // The panel kind is already set here, so the caller's value changes even when no editor is
    // made and the result is false.
    auto editor = ContainerEditors::create (controlSchematicEditorTypeID, parentComponent, *this);

    if (editor == nullptr)
        return false;

    // The array owns the editor from here on; release() keeps the unique_ptr from deleting it as
    // well.
    editors.add (editor.release());
    return true;
}

bool XControlSchematicContainer::XisContainerKindInMask (int kindMask) const
{
    // The bit number is turned into a mask, 1 << 8 = 256: a kindMask of 0x180 matches, 0xFF does
    // not.
    return (kindMask & (1 << containerKindBit)) != 0;
}

void XControlSchematicContainer::XaddChild (std::unique_ptr<XBaseObject> child)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (auto* block = dynamic_cast<XCTLCompilableComponent*> (child.get()))
        block->XsetDSPType (XCTLCompilableComponent::rackDSPType);

    // Has to come last, because the move empties child. The document thus receives a block that
    // already has its DSP type; a child that is no block fails the cast above and is added
    // unchanged.
    XDocumentContainer::XaddChild (std::move (child));
}

juce::uint16 XControlSchematicContainer::XgetDeviceComponentID()
{
    return deviceComponentID;
}

bool XControlSchematicContainer::XloadXMLAttribute (const juce::XmlElement& element)
{
    // When the document's own attributes fail to load, maxIOBuffer keeps its old value.
    if (! XDocumentContainer::XloadXMLAttribute (element))
        return false;

    maxIOBuffer = XDefinitionAttributes::XreadInteger (element, Attributes::maxIOBuffer);
    return true;
}

bool XControlSchematicContainer::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    return XDocumentContainer::XsaveXMLAttribute (stream, flag2, flag3)
        && XObjectXML::XwriteAttribute (stream, Attributes::maxIOBuffer, maxIOBuffer);
}

bool XControlSchematicContainer::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    using namespace XObjectXMLNames;

    // The writes run from left to right and stop at the first failure, so a false result can leave
    // an unfinished element in the stream. The caller must then discard what was written.
    return XUtility::writeToStream (stream, Framing::elementStart, Elements::controlSchematic)
        && XSizableComponent::XsaveXML (stream, flag1, flag2, flag3)
        && XUtility::writeToStream (stream, Framing::endTagStart, Elements::controlSchematic, Framing::endTagEnd);
}

//==============================================================================
juce::Array<XCTLCompilableComponent*> XControlSchematicContainer::getBlocks() const
{
    juce::Array<XCTLCompilableComponent*> blocks;

    // Other children, such as links, fail the cast and are left out. The pointers are borrowed:
    // the container still owns the blocks, so the array is valid only while they stay in it.
    for (auto* child : getChildren())
        if (auto* block = dynamic_cast<XCTLCompilableComponent*> (child))
            blocks.add (block);

    return blocks;
}

void XControlSchematicContainer::XcollectGenericProtocolIDs (juce::Array<int>& protocolIDs) const
{
    // A dynamic_cast of null gives null, so an IO block without a binding is skipped just like one
    // bound to something that is not generic.
    for (auto* child : getChildren())
        if (auto* ioBlock = dynamic_cast<XCTLIOModuleComponent*> (child))
            if (auto* generic = dynamic_cast<const XDSPGenericParameterID*> (ioBlock->XgetBinding()))
                protocolIDs.addIfNotAlreadyThere (generic->getProtocolID());
}

// Needs an empty order, whose size is compared with blockCount at the end, and allocators that are
// already current. Outputs get blockCount as their hop, the highest the buckets accept: with 5
// blocks that is hop 5, behind every block at hops 1 to 4. A block that is both source and output
// is exempt and keeps the hop it already has.
bool XControlSchematicContainer::xpreCompileSchematic (juce::Array<XCTLCompilableComponent*>& order,
                                                       juce::uint16& blockCount, juce::uint16& parameterCount,
                                                       juce::uint16& largestBuffer, int& level, juce::String& errorText)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto blocks = getBlocks();
    // Both counts are handed from block to block during initialisation, so they must start from
    // zero on each run.
    blockCount = 0;
    parameterCount = 0;

    // A block that cannot initialise is never placed, which the count below reports.
    for (auto* block : blocks)
        block->XcompileInitialization (blockCount, parameterCount);

    for (auto* block : blocks)
        if (block->XisSourceModule() || block->XhasNoConnectedInput())
            block->XcompileObject();

    // Outputs act on what the rest has worked out, so they run last.
    for (auto* block : blocks)
        if (block->XisOutputModule() && ! block->XisSourceModule())
            block->setHopCount (blockCount);

    largestBuffer = 0;
    // XassignIOBuffer needs this running maximum too, but it is not handed back: the caller gets
    // the largest logic number only.
    juce::uint16 largestAudio = 0;
    int placed = 0;

    // Hop by hop, each in container order. The blocks are sorted into their
    // hops in one pass: searching all blocks per hop was quadratic on a chain.
    std::vector<std::vector<XCTLCompilableComponent*>> byHop ((size_t) blockCount + 1);

    // Hops start at 1, so bucket 0 stays empty: 3 blocks give 4 buckets, of which 1 to 3 are used.
    // A block with hop 0 or 4 is skipped here, which leaves placed below 3 and makes the run fail.
    for (auto* block : blocks)
        if (const int hop = block->getHopCount(); hop >= 1 && hop <= (int) blockCount)
            byHop[(size_t) hop].push_back (block);

    // Ends early once as many blocks are placed as were counted; a hop that has begun is still
    // finished.
    for (size_t hop = 1; hop < byHop.size() && placed < (int) blockCount; ++hop)
    {
        for (auto* block : byHop[hop])
        {
            ++placed;
            block->setReadyForAssignment (true);
            order.add (block);
            // Both maxima travel along the whole order, so their final values cover every placed
            // block.
            block->XassignIOBuffer (largestAudio, largestBuffer);
        }
    }

    if (placed == (int) blockCount && order.size() == (int) blockCount)
        return true;

    XUtility::XlogMessage (XUtility::XlogError, "XControlSchematicContainer::xpreCompileSchematic: Invalid Sequence!");
    clearCurrentAllocators();
    errorText << message (internalErrorRow) << "CTL0002\n";
    level = errorLevel;
    return false;
}

bool XControlSchematicContainer::XvalidateControlSchematic (int& level, juce::String& errorText)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    InstalledAllocators allocators;
    juce::Array<XCTLCompilableComponent*> order;
    juce::uint16 blockCount = 0, parameterCount = 0, largestBuffer = 0;

    // The order and the counts are dropped; the caller gets only the result, the level and the
    // error text.
    return xpreCompileSchematic (order, blockCount, parameterCount, largestBuffer, level, errorText);
}

bool XControlSchematicContainer::XsaveCompiledSchematic (const juce::File& target, juce::String& hashText,
                                                         int& level, juce::String& errorText)
{
    // Null tables mean that the bindings keep the devices they have.
    return saveCompiledSchematic (target, nullptr, hashText, level, errorText);
}

bool XControlSchematicContainer::XsaveCompiledSchematic (const juce::File& target, const DeviceRemapTables& tables,
                                                         juce::String& hashText, int& level, juce::String& errorText)
{
    return saveCompiledSchematic (target, &tables, hashText, level, errorText);
}

bool XControlSchematicContainer::saveCompiledSchematic (const juce::File& target, const DeviceRemapTables* tables,
                                                        juce::String& hashText, int& level, juce::String& errorText)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    hashText.clear();
    // Lives until the method returns, so the same allocators stay current through the compile
    // positions and the file write.
    InstalledAllocators allocators;
    juce::Array<XCTLCompilableComponent*> order;
    juce::uint16 blockCount = 0, parameterCount = 0, largestBuffer = 0;

    if (! xpreCompileSchematic (order, blockCount, parameterCount, largestBuffer, level, errorText))
        return false;

    // Runs only after a successful pre-compile, so a schematic that cannot be ordered keeps its
    // bindings as they were.
    if (tables != nullptr)
        for (auto* block : order)
            if (auto* module = dynamic_cast<XCTLIOModuleComponent*> (block))
                module->XresolveBindingDevice (tables->deviceKeys, tables->genericProtocols);

    juce::uint16 compileIndex = 0;

    // A failure in this loop returns before maxIOBuffer changes and before the target file is
    // touched.
    for (auto* block : order)
    {
        if (! block->XassignCompiledBuffers (compileIndex))
        {
            XUtility::XlogMessage (XUtility::XlogError, "XControlSchematicContainer::XsaveCompiledSchematic: Netlist generation error");
            errorText << "Error generating project controller data\n";
            level = errorLevel;
            return false;
        }
    }

    // Must be set before the write, because XsaveXMLAttribute puts this member into the file.
    maxIOBuffer = largestBuffer;
    return XsaveControlSchematicXML (target, hashText, true);
}

bool XControlSchematicContainer::XsaveControlSchematicXML (const juce::File& target, juce::String& hashText,
                                                           bool saveFlag)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    hashText.clear();
    // The writer below sets this and failedStep, and the error handling reads them afterwards. If
    // contentStarted is still false, saveOwnedFile gave up before it asked for any content.
    bool contentStarted = false;
    auto failedStep = WriteStep::none;

    const auto ownedFolder = XSystemSettings::XgetSystemSettings().getOwnedFolderFor (target);
    const bool saved = XUtility::saveOwnedFile (ownedFolder, target, [&] (juce::OutputStream& stream)
    {
        contentStarted = true;

        if (! XUtility::XwriteXMLFileHeader (stream, compiledXMLType))
            failedStep = WriteStep::header;
        else if (! XsaveXML (stream, saveFlag, false, false))
            failedStep = WriteStep::schematic;
        else if (! XUtility::XwriteXMLFileFooter (stream))
            failedStep = WriteStep::footer;

        return failedStep == WriteStep::none;
    });

    if (! saved)
    {
        // This text remains for the one case the tests below do not catch: all content was
        // written, but the file did not reach its target.
        const char* line = "XControlSchematicContainer::XsaveControlSchematicXML: Error copying temp file";

        if (! contentStarted)
            line = "XControlSchematicContainer::XsaveControlSchematicXML: Error creating temp file";
        else if (failedStep == WriteStep::header)
            line = "XControlSchematicContainer::XsaveControlSchematicXML: Error writing header";
        else if (failedStep == WriteStep::schematic)
            line = "XControlSchematicContainer::XsaveControlSchematicXML: Error writing schematic XML";
        else if (failedStep == WriteStep::footer)
            line = "XControlSchematicContainer::XsaveControlSchematicXML: Error writing footer";

        XUtility::XlogMessage (XUtility::XlogError, line);
        return false;
    }

    // Reached only on success, so a failed save does not clear the modified state.
    XsetModifiedState (false);
    // Taken from the finished file, so the hash covers the header and footer as well as the
    // schematic.
    hashText = XUtility::XgetFileMD5HexString (target);
    return true;
}

bool XControlSchematicContainer::XreGenerateCurrentValueLists (juce::uint64 deviceID)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    for (auto* block : getBlocks())
        block->xreGenerateCurrentValueList (false, true, deviceID);

    // No result of a block is looked at, so a caller cannot learn from this value whether a list
    // was rebuilt.
    return true;
}

bool XControlSchematicContainer::XgenerateNetlistParam (juce::uint32& parameterCount, juce::uint32& meterCount,
                                                        XDSPDravikNetlist* netlist, int& level, juce::String& errorText)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    for (auto* block : getBlocks())
    {
        if (block->XwriteNetlistParam (parameterCount, meterCount, netlist))
            continue;

        // The first failing block ends the walk. The counters are running totals, so the limit
        // applies to all blocks together. Exactly 100 passes both tests, and with 101 parameters
        // and 101 meters only the parameters are reported.
        level = errorLevel;

        if (parameterCount > netlistLimit)
        {
            XUtility::XlogMessageString (XUtility::XlogError,
                "XControlSchematicContainer::XgenerateNetlistParam: Parameter count exceed system limit. Count is:"
                    + juce::String (parameterCount));
            errorText << message (parameterLimitRow) << juce::String (parameterCount) << "\n"
                      << message (maximumReachedRow) << juce::String (netlistLimit) << "\n";
        }
        else if (meterCount > netlistLimit)
        {
            XUtility::XlogMessageString (XUtility::XlogError,
                "XControlSchematicContainer::XgenerateNetlistParam: Meter count exceed system limit. Count is:"
                    + juce::String (meterCount));
            errorText << message (meterLimitRow) << juce::String (meterCount) << "\n"
                      << message (maximumReachedRow) << juce::String (netlistLimit) << "\n";
        }
        else
        {
            // Both totals are within the limit, so the block failed for some other reason.
            XUtility::XlogMessage (XUtility::XlogError, "XControlSchematicContainer::XgenerateNetlistParam: Unknown compile error!");
            errorText << message (internalErrorRow) << "SCH0006\n";
        }

        return false;
    }

    return true;
}
