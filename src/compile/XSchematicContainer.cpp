/*
 * Holds a schematic's modules, loads and saves them as XML, copies them to another schematic and
 * offers its properties for editing. Ordinary modules are children of the base class, while the
 * four system modules sit in members of their own, so saving, loading, cloning, lookup and the
 * modified flag each treat them separately. A shared slot table ties each system module to its XML
 * element for both directions. Cards refer to system modules by pointer, so those references are
 * set again after a load or a clone. Changes to modules or sampling rate mark the resource figures
 * as dirty.
 */
#include "compile/XSchematicContainer.h"

#include "containers/ContainerEditors.h"
#include "containers/XDSPBaseDevice.h"
#include "foundation/XEmbeddedResources.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XUtf8Decoding.h"
#include "foundation/XXmlFileHeader.h"
#include "foundation/XXmlText.h"
#include "model/XCardConnectivityComponent.h"
#include "model/XDataHolderFiles.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectPropertyTable.h"
#include "model/XObjectXMLWriting.h"
#include "schematic/RealNumberText.h"
#include "schematic/XDSPCompilableComponent.h"
#include "schematic/XDSPPhysicalIOCardComponent.h"

#include <limits>

namespace
{
    using namespace XObjectXMLNames;

    constexpr int schematicEditorTypeID = 220001;
    constexpr int schematicFileType = 1;
    constexpr const char* workFileName = "temp_Schematic.xml";
    constexpr const char* modelValue = "Generic";

    // The position in this array is the memory kind used by getMemoryUse and setMemoryUse.
    // Reordering the keys would load the percentages of existing files under another kind.
    const std::array<const XObjectXMLKey*, XSchematicContainer::numMemoryKinds> memoryKeys
    {
        &Attributes::memory1, &Attributes::memory2, &Attributes::memory3, &Attributes::memory4,
        &Attributes::memory5, &Attributes::memory6, &Attributes::memory7
    };

    // Indexed by the sampling rate code: 0 is 48KHz, 1 is 96KHz and 2 is 192KHz. The property
    // table shows each code plus one.
    const char* const samplingRateTexts[] = { "48KHz", "96KHz", "192KHz" };

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    // Reads up to two blank-separated reals; pieces that are missing leave the value as it was.
    template <typename Setter>
    void readPerCoreValues (const juce::XmlElement& element, const XObjectXMLKey& key, Setter&& set)
    {
        // Without the attribute the setter is not called at all, so the values of an earlier load
        // remain.
        if (! element.hasAttribute (key.name))
            return;

        juce::StringArray pieces;
        pieces.addTokens (element.getStringAttribute (key.name), " \t\r\n", "");
        pieces.removeEmptyStrings();

        // Pieces beyond maxCores are ignored. The text "12.5 30" calls set with core 0 and 12.5,
        // then with core 1 and 30; a lone "12.5" leaves core 1 alone.
        for (int core = 0; core < juce::jmin (pieces.size(), XSchematicContainer::maxCores); ++core)
            set (core, pieces[core].getDoubleValue());
    }
}

//==============================================================================
XSchematicContainer::XSchematicContainer()
{
    setAllowedChildElements ({ Elements::component });
    setAllowedChildFamilies ({ XObjectFamily::dspModule });
    XsetComponentLibraryKind (2);
}

XSchematicContainer::~XSchematicContainer()
{
    // The system modules go in this order; the card modules forget each as it goes.
    hardwareModule.reset();
    systemModule.reset();
    systemCore2Module.reset();
    cpuModule.reset();
}

// One table serves loading and saving, so element names cannot drift apart between the two. The
// rows' order is the order of the elements in a saved file. Pointers to members, not to modules,
// let the static table work for every schematic object.
const std::array<XSchematicContainer::SystemSlot, 4>& XSchematicContainer::getSystemSlotsInSaveOrder()
{
    static const std::array<SystemSlot, 4> slots
    {{
        { Elements::cpuComponents, cpuComponentID, "XSchematicContainer::XloadXML: Error loading in cpu module.",
          &XSchematicContainer::cpuModule },
        { Elements::hardwareComponents, hardwareComponentID,
          "XSchematicContainer::XloadXML: Error loading in hardward module.", &XSchematicContainer::hardwareModule },
        { Elements::systemComponents, systemComponentID, "XSchematicContainer::XloadXML: Error loading in system module.",
          &XSchematicContainer::systemModule },
        { Elements::systemComponentsCore2, systemCore2ComponentID,
          "XSchematicContainer::XloadXML: Error loading in system module core2.", &XSchematicContainer::systemCore2Module },
    }};

    return slots;
}

//==============================================================================
double XSchematicContainer::getMipsUse (int core) const noexcept
{
    // Any core number may be passed: one out of range reads as 0.0 here, and the setter below
    // ignores it.
    return juce::isPositiveAndBelow (core, maxCores) ? mipsUse[(size_t) core] : 0.0;
}

void XSchematicContainer::setMipsUse (int core, double percent) noexcept
{
    if (juce::isPositiveAndBelow (core, maxCores))
        mipsUse[(size_t) core] = percent;
}

double XSchematicContainer::getMemoryUse (int core, int kind) const noexcept
{
    // Both indexes are checked before either is used, because core counts come from files and are
    // not bounded when loaded.
    return juce::isPositiveAndBelow (core, maxCores) && juce::isPositiveAndBelow (kind, numMemoryKinds)
               ? memoryUse[(size_t) core][(size_t) kind] : 0.0;
}

void XSchematicContainer::setMemoryUse (int core, int kind, double percent) noexcept
{
    if (juce::isPositiveAndBelow (core, maxCores) && juce::isPositiveAndBelow (kind, numMemoryKinds))
        memoryUse[(size_t) core][(size_t) kind] = percent;
}

//==============================================================================
bool XSchematicContainer::XloadXMLAttribute (const juce::XmlElement& element)
{
    using XDefinitionAttributes::XreadInteger;

    if (! XDocumentContainer::XloadXMLAttribute (element))
        return false;

    // Missing integers fall back to a default, so a file without these attributes gives family 0,
    // one core and sampling rate code 0. The values are stored without a range check; code that
    // uses coreCount as a loop bound has to limit it to maxCores itself.
    dspType = XreadInteger (element, Attributes::dspType, 0);
    coreCount = XreadInteger (element, Attributes::numDSPCore, 1);
    samplingRate = XreadInteger (element, Attributes::samplingRate, 0);

    readPerCoreValues (element, Attributes::mips, [this] (int core, double value) { setMipsUse (core, value); });

    for (int kind = 0; kind < numMemoryKinds; ++kind)
        readPerCoreValues (element, *memoryKeys[(size_t) kind],
                           [this, kind] (int core, double value) { setMemoryUse (core, kind, value); });

    audioIOBuffer = XreadInteger (element, Attributes::audioIOBuffer, 0);
    logicIOBuffer = XreadInteger (element, Attributes::logicIOBuffer, 0);
    return true;
}

bool XSchematicContainer::XsaveXMLAttribute (juce::OutputStream& stream, bool flag2, bool flag3) const
{
    using XObjectXML::XwriteAttribute;

    if (! XDocumentContainer::XsaveXMLAttribute (stream, flag2, flag3))
        return false;

    // Bounds only the per-core lists; coreCount itself is written as it stands. A count of 0 gives
    // empty lists.
    const int cores = juce::jlimit (0, maxCores, coreCount);

    const auto perCore = [cores] (auto&& valueOf)
    {
        juce::StringArray values;

        // One value per core, joined by single blanks, which is the form readPerCoreValues splits
        // again on loading.
        for (int core = 0; core < cores; ++core)
            values.add (formatRealNumber (valueOf (core)));

        return values.joinIntoString (" ");
    };

    // The && chain fixes the order of the attributes and stops at the first write that fails.
    if (! (XwriteAttribute (stream, Attributes::dspType, dspType)
           && XwriteAttribute (stream, Attributes::numDSPCore, (juce::uint32) coreCount)
           && XwriteAttribute (stream, Attributes::samplingRate, samplingRate)
           && XwriteAttribute (stream, Attributes::mips, perCore ([this] (int core) { return getMipsUse (core); }))))
        return false;

    for (int kind = 0; kind < numMemoryKinds; ++kind)
        if (! XwriteAttribute (stream, *memoryKeys[(size_t) kind],
                               perCore ([this, kind] (int core) { return getMemoryUse (core, kind); })))
            return false;

    // The file hash attribute is written as 32 blanks; no hash is calculated in this method.
    return XwriteAttribute (stream, Attributes::audioIOBuffer, audioIOBuffer)
        && XwriteAttribute (stream, Attributes::logicIOBuffer, logicIOBuffer)
        && XwriteAttribute (stream, Attributes::model, modelValue)
        && XwriteAttribute (stream, Attributes::fileHash, juce::String::repeatedString (" ", 32));
}

bool XSchematicContainer::XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const
{
    const auto write = [&stream] (const juce::String& text) { return XUtility::XwriteStringToStream (text, stream); };

    // The start tag is left open here and the base class carries on from it, so nothing may be
    // written between the two calls.
    if (! (write (juce::String (Framing::elementStart) + Elements::schematic)
           && XDocumentContainer::XsaveXML (stream, flag1, flag2, flag3)))
        return false;

    for (const auto& slot : getSystemSlotsInSaveOrder())
    {
        const auto& module = this->*(slot.module);

        // An empty slot writes no element, and on loading a missing element creates no module, so
        // an empty slot survives a save and a load into a new schematic.
        if (module == nullptr)
            continue;

        if (! (write (juce::String (Framing::elementStart) + slot.elementName + Framing::startTagEnd)
               && module->XsaveXML (stream, flag1, flag2, flag3)
               && write (juce::String (Framing::endTagStart) + slot.elementName + Framing::endTagEnd)))
            return false;
    }

    return write (juce::String (Framing::endTagStart) + Elements::schematic + Framing::endTagEnd);
}

//==============================================================================
bool XSchematicContainer::XloadXML (const juce::XmlElement& element)
{
    if (! XDocumentContainer::XloadXML (element))
        return false;

    // The base class loads first, so the card modules exist when their associates are set. A
    // failed system module does not skip that step: the cards still get the modules that are
    // present, and the failure is returned afterwards.
    const bool loaded = loadSystemModules (element);
    setCardAssociates();
    return loaded;
}

bool XSchematicContainer::loadSystemModules (const juce::XmlElement& element)
{
    for (auto* child : element.getChildIterator())
    {
        // Children that match no slot are passed over without an error, as ordinary modules are
        // the base class's concern.
        for (const auto& slot : getSystemSlotsInSaveOrder())
        {
            if (! child->hasTagName (slot.elementName))
                continue;

            auto& module = this->*(slot.module);

            for (auto* moduleElement : child->getChildWithTagNameIterator (Elements::component))
            {
                // A module that is already there is kept and loaded again, so a repeated load does
                // not replace the object that others may point to. The same holds for a second
                // component element under one slot: it is read into the same module.
                if (module == nullptr)
                {
                    // Only a processing module can stand for a system block.
                    auto created = XBaseObject::XcreateObject (XBaseObject::XreadDefinitionID (*moduleElement), this);

                    if (auto* processing = dynamic_cast<XDSPCompilableComponent*> (created.get()))
                    {
                        // Ownership moves only after the cast has succeeded. An object of another
                        // kind stays with created and is destroyed with it, the slot stays empty,
                        // and the test below reports the failure.
                        created.release();
                        module.reset (processing);
                    }
                }

                if (module == nullptr || ! module->XloadXML (*moduleElement))
                {
                    logError (slot.loadFailure);
                    return false;
                }
            }
        }
    }

    return true;
}

void XSchematicContainer::setCardAssociates (XDSPPhysicalIOCardComponent& card) const
{
    // Cards know these modules by number: 1 hardware, 2 system, 3 CPU. The second core's system
    // module is not handed to them. The pointers do not own anything and may be null, so this has
    // to be repeated whenever one of the three is replaced.
    card.setAssociatedModule (1, hardwareModule.get());
    card.setAssociatedModule (2, systemModule.get());
    card.setAssociatedModule (3, cpuModule.get());
}

void XSchematicContainer::setCardAssociates()
{
    for (auto* card : getCardModules())
        setCardAssociates (*card);
}

//==============================================================================
bool XSchematicContainer::loadSchematicText (const juce::String& text, const juce::String& parseFailure,
                                             const juce::String& nodeMissing)
{
    juce::String parseError;
    const auto document = XUtility::parseXmlText (text, &parseError);

    if (document == nullptr)
    {
        logError (parseFailure + " *** Error : " + parseError);
        return false;
    }

    // Only direct children of the root element are searched. The element belongs to document,
    // which stays alive until XloadXML has returned.
    const auto* schematic = document->getChildByName (Elements::schematic);

    if (schematic == nullptr)
    {
        logError (nodeMissing);
        return false;
    }

    return XloadXML (*schematic);
}

bool XSchematicContainer::XloadContainerXMLFromResource (const juce::String& resourceName)
{
    std::int32_t size = 0;
    const auto* bytes = XEmbeddedResources::XgetNamedResource (resourceName.toRawUTF8(), size);

    // An unknown resource name gives no bytes, and the length is then forced to 0 whatever size
    // holds.
    return loadSchematicText (XUtility::textFromUtf8Bytes (bytes, bytes != nullptr ? (size_t) size : 0),
                              "XSchematicContainer->XloadContainerXMLFromResource: Cannot Parse XML from resource:"
                                  + resourceName,
                              "XSchematicContainer->XloadContainerXMLFromResource: Node NOT found:");
}

bool XSchematicContainer::XloadContainerXMLFromDataBuffer (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
    {
        logError ("XSchematicContainer->XloadContainerXMLFromDataBuffer: No data.");
        return false;
    }

    return loadSchematicText (XUtility::textFromUtf8Bytes (data, size),
                              "XSchematicContainer->XloadContainerXMLFromDataBuffer: Cannot Parse XML from buffer. Buffer size:"
                                  + juce::String ((juce::uint64) size),
                              "XSchematicContainer->XloadContainerXMLFromDataBuffer: Node NOT found:");
}

bool XSchematicContainer::XloadSchematicXML (const juce::String& filePath)
{
    // juce::File expects an absolute path, so an empty or relative one is turned into an empty
    // File, which the test below reports as a missing file.
    const auto file = filePath.isNotEmpty() && juce::File::isAbsolutePath (filePath) ? juce::File (filePath) : juce::File();

    if (file == juce::File() || ! file.existsAsFile())
    {
        logError ("XSchematicContainer::XloadSchematicXML: Schematic file does not exists!");
        return false;
    }

    const auto document = XUtility::XparseXMLFile (file);
    // A file that cannot be parsed and one without the schematic element both end as null here and
    // share one message.
    const auto* schematic = document != nullptr ? document->getChildByName (Elements::schematic) : nullptr;

    if (schematic == nullptr)
    {
        logError ("XSchematicContainer::XloadSchematicXML: Schematic Node not found, Invalid XML file!");
        return false;
    }

    return XloadXML (*schematic);
}

// Writes header, body and footer in that order and logs which of them failed. After a failure the
// stream holds an incomplete document, so the caller must not use what was written.
bool XSchematicContainer::writeSchematicFile (juce::OutputStream& stream, bool withValues) const
{
    if (! XUtility::XwriteXMLFileHeader (stream, schematicFileType))
    {
        logError ("XSchematicContainer::XsaveSchematicXML: Error writing header");
        return false;
    }

    if (! XsaveXML (stream, withValues, false, false))
    {
        logError ("XSchematicContainer::XsaveSchematicXML: Error writing schematic XML");
        return false;
    }

    if (! XUtility::XwriteXMLFileFooter (stream))
    {
        logError ("XSchematicContainer::XsaveSchematicXML: Error writing footer");
        return false;
    }

    return true;
}

bool XSchematicContainer::XsaveSchematicXML (const juce::String& filePath, bool withValues)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto& folder = XSystemSettings::XgetSystemSettings().applicationDataFolder;
    // An empty or relative data folder setting gives an empty File, which is refused below instead
    // of being resolved against the current directory.
    const auto workFile = juce::File::isAbsolutePath (folder) ? juce::File (folder).getChildFile (workFileName)
                                                              : juce::File();

    // A real directory under the work file's name is refused. A link passes, even one that leads
    // to a directory, because deleteFile removes the link and not what it points to.
    if (workFile == juce::File() || (workFile.isDirectory() && ! workFile.isSymbolicLink()))
    {
        logError ("XSchematicContainer::XsaveSchematicXML: Error creating temp file");
        return false;
    }

    // The text goes straight into the work file, never whole into memory: with
    // its modules' presets a design runs to megabytes.
    bool composed = true;

    const auto writeText = [&] (juce::OutputStream& stream)
    {
        // Remembers whether the text itself failed. writeSchematicFile has logged the reason in
        // that case, so the outer test adds its message only when the file could not be written.
        composed = writeSchematicFile (stream, withValues);
        return composed;
    };

    workFile.deleteFile();

    if (! DataHolderFiles::saveDataFolderFile (workFile, writeText))
    {
        if (composed)
            logError ("XSchematicContainer::XsaveSchematicXML: Error creating temp file");

        return false;
    }

    // The work file stays beside the other work files; the target is replaced whole or not at all.
    const auto copyWorkFile = [&workFile] (juce::OutputStream& stream)
    {
        juce::FileInputStream work (workFile);
        // A length of -1 copies up to the end of the source. Comparing the copied bytes with the
        // full length turns a short copy into a failure, so a cut-off file is not taken for a
        // complete one.
        return work.openedOk() && stream.writeFromInputStream (work, -1) == work.getTotalLength();
    };

    const auto target = filePath.isNotEmpty() && juce::File::isAbsolutePath (filePath) ? juce::File (filePath)
                                                                                         : juce::File();

    // The compile's own work files go to the data folder, where no link is followed; a file the user chose
    // is written where the user's link leads.
    if (target == juce::File() || target.isDirectory() || ! DataHolderFiles::saveFileAt (target, copyWorkFile))
    {
        logError ("XSchematicContainer::XsaveSchematicXML: Error copying temp file");
        return false;
    }

    // Cleared only after the target has been written; each failure above returns earlier and
    // leaves the schematic marked as modified.
    XsetModifiedState (false);
    return true;
}

//==============================================================================
bool XSchematicContainer::XsetModifiedState (bool flag)
{
    XDocumentContainer::XsetModifiedState (flag);

    // The system modules are members, not children, so the flag has to be passed on to them here.
    for (auto* module : { hardwareModule.get(), systemModule.get(), systemCore2Module.get(), cpuModule.get() })
        if (module != nullptr)
            module->XsetModifiedState (flag);

    return true;
}

bool XSchematicContainer::XisContainerKindInMask (int kindMask) const
{
    return (kindMask & kindBit) != 0;
}

XBaseObject* XSchematicContainer::XgetChildByComponentID (juce::uint16 identifier) const
{
    // Ordinary children come first, so a child that carried one of the four system identifiers
    // would hide the system module. A system identifier whose slot is empty answers null, just
    // like an unknown one.
    if (auto* child = XDocumentContainer::XgetChildByComponentID (identifier))
        return child;

    switch (identifier)
    {
        case cpuComponentID:            return cpuModule.get();
        case hardwareComponentID:       return hardwareModule.get();
        case systemComponentID:         return systemModule.get();
        case systemCore2ComponentID:    return systemCore2Module.get();
        default:                        return nullptr;
    }
}

juce::String XSchematicContainer::XgetChildName (juce::uint16 identifier) const
{
    // The qualified call asks about ordinary children only, which keeps the base class from being
    // asked for the name of a system module. An unknown identifier or an empty slot gives an empty
    // name.
    if (XDocumentContainer::XgetChildByComponentID (identifier) != nullptr)
        return XDocumentContainer::XgetChildName (identifier);

    if (auto* module = dynamic_cast<XDSPCompilableComponent*> (XgetChildByComponentID (identifier)))
        return module->XgetName();

    return {};
}

bool XSchematicContainer::XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                                               juce::OwnedArray<XBaseObject>& editors)
{
    // Set even when no editor can be created, so the caller finds 0 after a failure too.
    editorPanelKind = 0;
    auto editor = ContainerEditors::create (schematicEditorTypeID, parentComponent, *this);

    if (editor == nullptr)
        return false;

    editors.add (editor.release());
    return true;
}

std::unique_ptr<XBaseObject> XSchematicContainer::XcreateObjectEditorForChild (juce::Component* parentComponent,
                                                                               XBaseObject* child)
{
    // System modules are not in the children list, so passing one is refused here as well. For an
    // accepted child the editor returned is that of the whole schematic.
    if (child == nullptr || ! getChildren().contains (child))
    {
        logError ("XSchematicContainer->XcreateObjectEditorForChild: Child not found!");
        return {};
    }

    return ContainerEditors::create (schematicEditorTypeID, parentComponent, *this);
}

//==============================================================================
void XSchematicContainer::XaddChild (std::unique_ptr<XBaseObject> child)
{
    // The plain pointer is taken first because child is empty after the move below. It is null for
    // anything that is not a module, and the module steps are then skipped.
    auto* module = dynamic_cast<XDSPModuleComponent*> (child.get());

    // The family has to be known to the module before the base class takes it in, so that the
    // module does not enter the schematic with another family's setting.
    if (module != nullptr)
        module->XsetDSPType (dspType);

    // The document's add fits the canvas to the children's extent plus its margins.
    XDocumentContainer::XaddChild (std::move (child));

    if (module != nullptr)
        module->XaddModuleListener (this);

    // A processing module's cost is known from the moment it is in the schematic.
    if (auto* processing = dynamic_cast<XDSPCompilableComponent*> (module))
        processing->XcalculateModuleResource (mipsPerCore, memorySizes, samplingRate);

    resourceDirty = true;

    // A load rebuilds the device's names once it is done; anything else that
    // brings names (a paste, an undo) must not bring one the device has.
    if (module != nullptr && module->hasModule3rdPartyControls() && ! isUndoSuspended())
        if (auto* device = dynamic_cast<XDSPBaseDevice*> (XgetParentObject()))
            device->settleThirdPartyControlNames();
}

void XSchematicContainer::XremoveChild (XBaseObject* child)
{
    if (auto* module = dynamic_cast<XDSPModuleComponent*> (child))
    {
        // Names and listener are withdrawn while the module is certain to exist; after the base
        // class has removed it, the pointer must not be used.
        module->withdrawModule3rdPartyControlNames();
        module->XremoveModuleListener (this);
    }

    XDocumentContainer::XremoveChild (child);
    resourceDirty = true;
}

void XSchematicContainer::moduleRebuilt (XCompilableComponent* module)
{
    // A rebuild can change what a module costs, so its figures are calculated again with the same
    // inputs as in XaddChild. Calls arrive through the listener registered there.
    if (auto* processing = dynamic_cast<XDSPCompilableComponent*> (module))
        processing->XcalculateModuleResource (mipsPerCore, memorySizes, samplingRate);

    resourceDirty = true;
}

bool XSchematicContainer::XcloneChildren (XBaseContainer* target)
{
    auto* schematic = dynamic_cast<XSchematicContainer*> (target);

    // The family first: the target gives it to every module it adds.
    if (schematic != nullptr)
        schematic->dspType = dspType;

    if (! XDocumentContainer::XcloneChildren (target))
        return false;

    // A target of another kind receives the ordinary children only, and that counts as success.
    if (schematic == nullptr)
        return true;

    using ModuleMember = std::unique_ptr<XDSPCompilableComponent> XSchematicContainer::*;
    const ModuleMember membersInCloneOrder[] { &XSchematicContainer::hardwareModule, &XSchematicContainer::systemModule,
                                               &XSchematicContainer::systemCore2Module, &XSchematicContainer::cpuModule };

    for (auto member : membersInCloneOrder)
    {
        const auto& source = this->*member;

        // A slot that is empty here is skipped, not cleared: a system module the target already
        // has stays in place.
        if (source == nullptr)
            continue;

        // The copy is created from the type with the target as its parent, and only then filled
        // from the source. If the new object is not a processing module, it is destroyed and the
        // slot stays as it was.
        auto copy = XBaseObject::XcreateObject (source->XgetObjectTypeID(), schematic);

        if (auto* processing = dynamic_cast<XDSPCompilableComponent*> (copy.get()))
        {
            copy.release();
            source->XobjectClone (*processing, true);
            (schematic->*member).reset (processing);
        }
    }

    // Comes last, so the target's cards point to the target's own new modules and not to those of
    // the source.
    schematic->setCardAssociates();
    return true;
}

XCardConnectivityComponent* XSchematicContainer::getCardDevice() const
{
    // Null when the parent is missing or has no card support, so callers have to test the result.
    return dynamic_cast<XCardConnectivityComponent*> (XgetParentObject());
}

//==============================================================================
bool XSchematicContainer::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    if (! XDocumentContainer::XfillPropertyList (table, permission1, permission2))
        return false;

    const bool readOnly = ! (permission1 && permission2 && XisEditable());

    for (int core = 0; core < juce::jmin (coreCount, maxCores); ++core)
    {
        table.XsetPropertyValue (firstUseRow + core, readOnly, getMipsUse (core));

        // Rows are laid out in pairs, one row per core: the first pair is processing use, then one
        // pair per memory kind. Kind 3 on core 1 is firstUseRow + 2 + 6 + 1, that is firstUseRow +
        // 9. The step of 2 is fixed, so a third core would run into the rows of the next pair.
        for (int kind = 0; kind < numMemoryKinds; ++kind)
            table.XsetPropertyValue (firstUseRow + 2 + 2 * kind + core, readOnly, getMemoryUse (core, kind));
    }

    if (! allowedSamplingRates.isEmpty())
    {
        juce::StringArray texts;
        juce::Array<int> values;

        for (auto code : allowedSamplingRates)
        {
            // A code without a text still adds an empty entry, because texts and values are
            // matched by position and must stay equally long.
            texts.add (juce::isPositiveAndBelow (code, (int) std::size (samplingRateTexts)) ? samplingRateTexts[code]
                                                                                             : juce::String());
            values.add (code + 1);
        }

        // The code is read from files: shown without wrapping round.
        table.XsetPropertyValue (samplingRateRow, false, (juce::int64) samplingRate + 1);

        if (auto* entry = table.XgetEntry (samplingRateRow))
            entry->XmergeChoices (texts, values);
    }

    // The card rows belong to the device, not to the schematic; without a suitable parent they are
    // left out and the list is still valid.
    if (isRackFamily())
        if (auto* device = getCardDevice())
            device->xgetCardProperties (table, permission1, permission2);

    return true;
}

bool XSchematicContainer::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    // The base class gets the first chance, and the numbers below are tried only when it does not
    // accept the property.
    if (XDocumentContainer::XsetPropertyValue (propertyNumber, value))
        return true;

    if (propertyNumber == samplingRateRow)
    {
        // Undoes the plus one of the property table: a choice of 2 becomes code 1, 96KHz. The
        // subtraction is done in 64 bits, so the smallest int does not overflow but falls below
        // the range and is refused in the next test.
        const auto newCode = (juce::int64) (int) value - 1;

        // Choosing the current rate again answers false and leaves the modified flag alone.
        if (newCode == samplingRate || newCode < std::numeric_limits<int>::min())
            return false;

        samplingRate = (int) newCode;
        // The sampling rate goes into each module's resource calculation, so the existing figures
        // no longer hold.
        resourceDirty = true;
        XsetModified (true);
        return true;
    }

    if (isRackFamily())
    {
        if (auto* device = getCardDevice())
        {
            // The schematic is marked as modified only if the device accepted the value; a refusal
            // falls through to the final false.
            if (device->xsetCardProperty (propertyNumber, value))
            {
                XsetModified (true);
                return true;
            }
        }
    }

    return false;
}
