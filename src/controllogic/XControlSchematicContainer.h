#pragma once

#include "containers/ControlSchematicRole.h"
#include "containers/XDocumentContainer.h"

class XCTLCompilableComponent;
class XDSPDravikNetlist;

/**
    The project's control schematic: a document whose children are
    control-logic blocks and the links between their points, compiled for the
    rack DSP device that runs the project controller.

    The pre-compile orders the blocks by hop level (signal outputs last) and
    numbers their logic buffers; the check runs it alone (the project save
    refuses to write when it fails), the compile also numbers the blocks in
    processing order, records the largest buffer number (MAX_IO_BUF) and
    writes the compiled schematic file, whose MD5 text the caller keeps. The
    netlist step writes every block's parameters into the controlling
    device's netlist.

    Saved as "CTL_SCHEMATIC": the document's attributes, then MAX_IO_BUF
    (decimal, absent: 0), then the blocks.

    The project and the devices reach it as a ControlSchematicRole.

    Owned by the project (at most one). Message thread only. Failures are a
    false result: compile failures set the level to 2 (error) and append their
    lines to the caller's error text; file-write failures log and leave the
    level alone. The compile's allocators are installed for a run only and
    cleared on every way out.
*/
class XControlSchematicContainer : public XDocumentContainer,
                                   public ControlSchematicRole
{
public:
    static constexpr int controlSchematicEditorTypeID = 220017;
    static constexpr int editorKind = 4;
    static constexpr int containerKindBit = 8;

    /** The component identifier the container answers as a device: the
        owner of every parameter a block holds. */
    static constexpr juce::uint16 deviceComponentID = 0xFFFE;

    /** The most parameters, and polled values, the controller takes. */
    static constexpr juce::uint32 netlistLimit = 100;

    /** The file name of the compiled schematic a controller device keeps. */
    static constexpr const char* compiledFileName = "ControlSchematic.xml";

    XControlSchematicContainer();
    ~XControlSchematicContainer() override;

    //==============================================================================
    /** A control-schematic editor (220017) for this schematic, editor kind 4;
        false when the factory makes none. */
    bool XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                              juce::OwnedArray<XBaseObject>& editors) override;

    /** Bit 8. */
    bool XisContainerKindInMask (int kindMask) const override;

    /** A control-logic block first gets the rack family's DSP type (1); then
        the document's undoable add and fit. */
    void XaddChild (std::unique_ptr<XBaseObject> child) override;

    /** Always 0xFFFE. */
    juce::uint16 XgetDeviceComponentID() override;

    bool XloadXMLAttribute (const juce::XmlElement& element) override;
    bool XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const override;
    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    //==============================================================================
    /** Orders and numbers the blocks with the current allocators: counts
        them, runs the hop step from every source and every block without a
        connected input, puts signal outputs (that are no sources) last, and
        places the blocks level by level, assigning their buffers. False when a
        block was never placed: logged, the current allocators cleared, the
        internal-error line "CTL0002" appended and the level set to 2. */
    bool xpreCompileSchematic (juce::Array<XCTLCompilableComponent*>& order, juce::uint16& blockCount,
                               juce::uint16& parameterCount, juce::uint16& largestBuffer,
                               int& level, juce::String& errorText);

    /** The pre-compile with fresh control-schematic allocators (0 empty
        input, 1 empty output, new numbers from 2); MAX_IO_BUF stays. */
    bool XvalidateControlSchematic (int& level, juce::String& errorText) override;

    /** Pre-compile, compile positions in processing order, MAX_IO_BUF, then
        the file (XsaveControlSchematicXML). The hash text is empty unless the
        file was written. */
    bool XsaveCompiledSchematic (const juce::File& target, juce::String& hashText,
                                 int& level, juce::String& errorText) override;

    /** The same, resolving the devices of the IO modules' bindings from the
        tables (XCTLIOModuleComponent::XresolveBindingDevice) in processing
        order before the compile positions are given. */
    bool XsaveCompiledSchematic (const juce::File& target, const DeviceRemapTables& tables,
                                 juce::String& hashText, int& level, juce::String& errorText) override;

    /** Writes the header (XML type 1), the element with the given save flag
        and the footer into the target, replacing it in one step; then clears
        the modified state of the schematic and its blocks and sets the hash
        text to the file's MD5 text. False, logged, when a write or the
        replacement fails; the target is then left as it was. The compiled
        schematic is a work file of the folder the application owns
        (XSystemSettings::getOwnedFolderFor, XUtility::saveOwnedFile): a link
        in its place is replaced, never written through, and a linked folder
        on the way fails the save. */
    bool XsaveControlSchematicXML (const juce::File& target, juce::String& hashText, bool saveFlag);

    /** Every block, in child order, rebuilds its current-value list from the
        device's proxies, keeping its shape. True. */
    bool XreGenerateCurrentValueLists (juce::uint64 deviceID) override;

    /** Every block, in child order, writes its parameters into the netlist;
        at the first that fails the level becomes 2 and the counters tell the
        error: parameters above 100, polled values above 100, or an internal
        error "SCH0006". */
    bool XgenerateNetlistParam (juce::uint32& parameterCount, juce::uint32& meterCount,
                                XDSPDravikNetlist* netlist, int& level, juce::String& errorText) override;

    /** Appends the generic protocol of every IO block, in child order, that is
        bound to a generic parameter, unless the list already holds it; the
        list keeps what it held. The controller device sends the definitions
        of these protocols along with the schematic. */
    void XcollectGenericProtocolIDs (juce::Array<int>& protocolIDs) const override;

    //==============================================================================
    /** The largest logic buffer number of the last compile (saved). */
    int getMaxIOBuffer() const noexcept                 { return maxIOBuffer; }

private:
    juce::Array<XCTLCompilableComponent*> getBlocks() const;
    bool saveCompiledSchematic (const juce::File& target, const DeviceRemapTables* tables, juce::String& hashText,
                                int& level, juce::String& errorText);

    int maxIOBuffer = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlSchematicContainer)
};
