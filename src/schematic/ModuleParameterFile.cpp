/*
 * Writes one module's current values as a small XML file and reads them back into a new preset
 * object. Both directions rest on the same four attributes: the writer puts them on the start tag,
 * and the reader compares them before it looks at values. Writing runs its steps in a fixed order
 * inside the atomic save and reports the step that failed; reading checks the header, then parses,
 * then takes the first usable preset. The caller's pointer is set only on success.
 */
#include "schematic/ModuleParameterFile.h"

#include "foundation/XFileSaving.h"
#include "foundation/XXmlFileHeader.h"
#include "foundation/XXmlText.h"
#include "model/XDefinitionAttributes.h"
#include "model/XObjectXMLWriting.h"
#include "schematic/XSchematicXMLNames.h"

namespace Framing = XObjectXMLNames::Framing;
namespace Names = XSchematicXMLNames;

namespace ModuleParameterFile
{
    namespace
    {
        // The chain stops at the first failed write. The attributes must stay the ones matchesKind
        // compares, or files written here would be refused on reading.
        bool writeStart (juce::OutputStream& stream, const ModuleKind& kind)
        {
            using XObjectXML::XwriteAttribute;

            // The element name is followed by a blank of its own before the
            // first attribute's blank: files have always had two there.
            return XUtility::writeToStream (stream, Framing::elementStart, Names::Elements::dspParameter, " ")
                && XObjectXML::writeEncodedAttribute (stream, Names::Attributes::dspDefinitionName,
                                    kind.definitionName)
                && XwriteAttribute (stream, Names::Attributes::numInGroup, kind.numIn)
                && XwriteAttribute (stream, Names::Attributes::numOutGroup, kind.numOut)
                && XwriteAttribute (stream, Names::Attributes::numAux, kind.numAux)
                && XUtility::XwriteStringToStream (Framing::startTagEnd, stream);
        }

        bool writeEnd (juce::OutputStream& stream)
        {
            return XUtility::writeToStream (stream, Framing::endTagStart, Names::Elements::dspParameter, Framing::endTagEnd, "\n");
        }

        bool matchesKind (const juce::XmlElement& element, const ModuleKind& kind)
        {
            using XDefinitionAttributes::XreadInteger;

            // All four must be equal: a file saved from a module with 2 inputs and 2 outputs is
            // refused by one with 2 and 4.
            return element.getStringAttribute (Names::Attributes::dspDefinitionName.name) == kind.definitionName
                && XreadInteger (element, Names::Attributes::numInGroup) == kind.numIn
                && XreadInteger (element, Names::Attributes::numOutGroup) == kind.numOut
                && XreadInteger (element, Names::Attributes::numAux) == kind.numAux;
        }

        std::unique_ptr<XModulePreset> loadCurrentValues (const juce::XmlElement& element, XBaseObject* presetParent)
        {
            for (auto* child : element.getChildWithTagNameIterator (XObjectXMLNames::Elements::preset))
            {
                auto created = XBaseObject::XcreateObject (XModulePreset::typeID, presetParent);
                auto* preset = dynamic_cast<XModulePreset*> (created.get());

                // A preset that fails to load or carries another ID is freed with `created`, and
                // the next element is tried.
                if (preset != nullptr && preset->XloadXML (*child)
                    && preset->XgetPresetID() == XModulePreset::currentValuesID)
                {
                    // Ownership moves from the base-class pointer to the typed one only after
                    // every test has passed.
                    created.release();
                    return std::unique_ptr<XModulePreset> (preset);
                }
            }

            return {};
        }
    }

    //==============================================================================
    WriteResult write (const juce::File& target, const ModuleKind& kind, const XModulePreset& values)
    {
        // This answer stands unless a step overwrites it, which tells a failed save from a failed
        // write.
        auto result = WriteResult::saveFailed;

        const auto saved = XUtility::XsaveFileAtomically (target, [&] (juce::OutputStream& stream)
        {
            // Hands the step's success back to the && chain below. The chain ends at the first
            // false, so no later step can overwrite the recorded failure.
            const auto step = [&result] (bool succeeded, WriteResult failure)
            {
                if (! succeeded)
                    result = failure;

                return succeeded;
            };

            const bool complete = step (XUtility::XwriteXMLFileHeader (stream, XUtility::XXmlType::dspParameterExport),
                                        WriteResult::headerFailed)
                && step (writeStart (stream, kind), WriteResult::startFailed)
                && step (values.XsaveXML (stream, true, false, false), WriteResult::valuesFailed)
                && step (writeEnd (stream), WriteResult::endFailed)
                && step (XUtility::XwriteXMLFileFooter (stream), WriteResult::footerFailed);

            return complete;
        });

        return saved ? WriteResult::written : result;
    }

    ReadResult read (const juce::File& source, const ModuleKind& kind, XBaseObject* presetParent,
                     std::unique_ptr<XModulePreset>& values)
    {
        juce::String application, version;
        int edition = 0;

        // The header is checked before parsing, so a file of another type gets its own answer
        // instead of nothingUsable.
        if (XUtility::XreadXMLFileHeader (source, application, version, edition)
                != XUtility::XXmlType::dspParameterExport)
            return ReadResult::wrongFileType;

        const auto document = XUtility::XparseXMLFile (source);

        if (document == nullptr)
            return ReadResult::nothingUsable;

        for (auto* element : document->getChildWithTagNameIterator (Names::Elements::dspParameter))
        {
            // One element of another kind ends the read, even if a later one would match. The loop
            // goes on only past a matching element that held no current values.
            if (! matchesKind (*element, kind))
                return ReadResult::otherModuleKind;

            if (auto loaded = loadCurrentValues (*element, presetParent))
            {
                values = std::move (loaded);
                return ReadResult::loaded;
            }
        }

        return ReadResult::nothingUsable;
    }
}
