/*
 * Checks the XML documents of the definition libraries against rules and collects each breach as a
 * line of text that starts with the resource name. The static lint overloads end in one that
 * builds a Linter, feeds it one document after another and then has it judge the references
 * between documents. While it reads, the Linter reports what a single definition shows and stores
 * names, identifiers and references in sets, maps and lists. The cross-document pass reads only
 * those stores, so it must come after the last document. A document whose frame or root is refused
 * adds nothing to them, and references into it are then reported as well.
 */
#include "XDefinitionCatalogueLint.h"

#include "foundation/XEmbeddedResources.h"
#include "foundation/XXmlFileHeader.h"
#include "model/DeviceDefinitionFields.h"
#include "model/XDefinitionKeyTables.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDefinitionAttributes.h"
#include "model/XDefinitionXMLNames.h"
#include "model/XHardwareDefinitions.h"
#include "model/XParameterDefinition.h"
#include "model/XTypeIdentifiers.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace A = XDefinitionXMLNames::Attributes;
namespace E = XDefinitionXMLNames::Elements;
using Manager = XDefinitionLibraryManager;

namespace
{
    /** The document whose opening comment comes before its declaration. */
    constexpr const char* processorDocument = "TavrinDeviceProcessorConf_xml";

    /** Control-logic modules all name this icon, which is no resource of ours. */
    constexpr const char* pinnedControlLogicImage = "comp_tavrin.png";

    /** An OEM text that marks a definition for every edition, and the brand a
        rebadged definition may name. */
    constexpr const char* everyEdition = "OEM_ALL";
    constexpr const char* rebadgeBrand = "Brenn";

    /** The first and last identifier of the reserved runs the device-model and
        protocol documents use. */
    constexpr int firstDeviceModelID = 240000, lastDeviceModelID = 240040;
    constexpr int firstProtocolID = 2000000, lastProtocolID = 2000036;

    /** A control-logic module outside the factory's table: the hardware module's
        control-logic twin. */
    constexpr int hardwareControlLogicModuleID = 850000;

    /** The proxy and network-view classes a device model may name. */
    constexpr int firstProxyID = 300000, lastProxyID = 300012;
    constexpr int firstNetworkViewID = 410000, lastNetworkViewID = 410011;

    /** Option-card slots a rack device definition may use. */
    constexpr int numCardSlots = 24;

    /** The default layout element each device class loads from its CHILD. */
    struct ChildElement { const char* className; const char* element; };

    // A class with no row here counts as one that loads no default layout, and checkChild reports
    // a CHILD attribute on it. A device class that starts to load a layout therefore needs a row.
    constexpr ChildElement childElements[] {
        { "XHalvoranDSPDevice", "SCHEMATIC" },  { "XDravikDSPDevice", "SCHEMATIC" },
        { "XHalvoranMiniDevice", "MINI_PANEL" }, { "XPelmaDevice", "PELMA_PANEL" },
        { "XHalvoranTouchDevice", "TOUCH_PANEL" }, { "XHalvoranPCDevice", "PC_PANEL" },
        { "XDravikControlDevice", "DRAVIK_PANEL" },
    };

    // Goes from the type identifier to its class name and from there to the table above. Gives
    // null for an unknown identifier, for a row without a class name and for a class outside the
    // table; checkChild treats the three alike.
    const char* childElementOf (int identifier)
    {
        const auto* row = XTypeIdentifiers::XfindTypeIdentifier (identifier);

        // Both names are C strings, so one side is wrapped in a juce::String to compare the
        // characters and not the pointers.
        if (row != nullptr && row->className != nullptr)
            for (const auto& entry : childElements)
                if (juce::String (entry.className) == row->className)
                    return entry.element;

        return nullptr;
    }

    /** The IO kinds IO boards carry, in card kind order. */
    constexpr int cardKinds[] { 4, 2, 5, 3, 8, 7, 9, 10, 11, 12, 13 };

    /** The group of a board's points. */
    constexpr int cardGroup = 3;

    /** Parameter keys run to 127 (the non-negative signed bytes); value type and
        module type codes to these. */
    constexpr int lastParameterID = 127, lastValueType = 4, lastModuleType = 9;

    /** The meter module type: read from the DSP, never written. */
    constexpr int meterModuleType = 1;

    /** Sampling-rate indices, and the supported rate that means every rate. */
    constexpr int lastSamplingRate = 2, everyRate = 4;

    /** THIRD_TYPE fills two bits of a 3rd-party control entry's flag byte. */
    constexpr int lastThirdPartyType = 3;

    /** The modules the compile prices from fixed tables: the FIR filters (per
        channel, by band count up to 12) and the room combiner (by channel
        product up to 32). */
    constexpr int firDesignedID = 65, firLoadedID = 66, roomCombinerID = 125;
    constexpr int firTableBands = 12, roomTableChannels = 32;

    /** Parameter policies repeated per auxiliary index. */
    const juce::StringArray auxiliaryPolicies { "AUX", "AUX_CHNL0", "CHANNEL_AUX" };

    //==============================================================================
    /** The fixed modules of a device schematic, by role and device family. */
    enum class Role { cpu, hardware, system, secondSystem };
    // The value both marks a module that fits either family. It says nothing about the processor
    // that names it, so checkProcessor leaves it out when it works out the family.
    enum class Family { compact, rack, both };

    struct FixedModule { int id; Role role; Family family; };

    // The secondSystem row is matched by no slot of checkProcessor: a processor that gives 65528
    // as its system module finds a row, but with another role, and is reported.
    constexpr FixedModule fixedModules[] {
        { 65529, Role::cpu, Family::compact },      { 65517, Role::cpu, Family::rack },
        { 65531, Role::hardware, Family::compact }, { 65516, Role::hardware, Family::rack },
        { 65530, Role::system, Family::both },      { 65528, Role::secondSystem, Family::rack },
    };

    // Null means that the identifier is in no row. The caller tests for that before it reads the
    // role or the family.
    const FixedModule* findFixedModule (int id)
    {
        for (const auto& module : fixedModules)
            if (module.id == id)
                return &module;

        return nullptr;
    }

    // Anything but compact reads as rack, so Family::both must not be passed. checkProcessor skips
    // such modules before it builds its message.
    const char* familyName (Family family)
    {
        return family == Family::compact ? "compact" : "rack";
    }

    //==============================================================================
    /** What a board's points must be for the card module it names: one of the
        kinds, and inputs only, outputs only, or both directions (a paired card,
        named by its input half; a serial port counts as both). */
    enum class Sides { inputs, outputs, both };

    struct CardModule
    {
        int id;
        Sides sides;
        int kind;
        // The -1 matches no point kind, because kinds are read from unsigned digits. A row with a
        // single kind can thus leave this field out.
        int otherKind = -1;

        // True for either of the row's kinds. The row of 65507 takes 10 and 11, so a board with
        // points of both kinds still fits it.
        bool takes (int pointKind) const noexcept   { return pointKind == kind || pointKind == otherKind; }
    };

    // Each row gives the identifier, the sides, the kind and, if there is one, a second kind.
    // checkBoard compares these with the counts above zero of the board that names the module, so
    // a new card module needs a row before a board may name it.
    constexpr CardModule cardModules[] {
        { 65527, Sides::inputs, 4 },  { 65526, Sides::outputs, 4 },
        { 65515, Sides::inputs, 4 },  { 65514, Sides::outputs, 4 },
        { 65513, Sides::inputs, 4 },  { 65512, Sides::outputs, 4 },
        { 65523, Sides::inputs, 5 },  { 65522, Sides::outputs, 5 },
        { 65505, Sides::outputs, 5 }, { 65521, Sides::inputs, 8 },
        { 65525, Sides::both, 2 },    { 65511, Sides::both, 3 },
        { 65509, Sides::both, 7 },    { 65507, Sides::both, 10, 11 },
    };

    // Null for an identifier outside the table, which checkBoard reports as a module that a board
    // may not name.
    const CardModule* findCardModule (int id)
    {
        for (const auto& card : cardModules)
            if (card.id == id)
                return &card;

        return nullptr;
    }

    // Built once, on the first call, and kept for the life of the program. checkValues looks names
    // up here to demand TRUE or FALSE even of a value that doesn't look like a flag: "1" is a
    // breach under a listed name and passes unnoticed under another.
    const juce::StringArray& getFlagNames()
    {
        static const juce::StringArray names = []
        {
            juce::StringArray result;

            for (const auto* key : { &A::hidden, &A::limitedObject, &A::supportPropagate, &A::inputs1To64,
                                     &A::inputs2To64, &A::outputs1To64, &A::dravikOnly, &A::noRead, &A::mapStrings,
                                     &A::nonCurrentValue, &A::noPreset, &A::micPreParameter,
                                     &A::hardwareLogicOutParameter, &A::thirdPartyToggle, &A::thirdPartyIncrement,
                                     &A::obsolete, &A::signalSource, &A::signalOutput, &A::usesAuxiliary,
                                     &A::multiFrequency, &A::physicalIO, &A::networkIO, &A::expanderNetworkIO,
                                     &A::supportExportConfig, &A::channelOnly, &A::mipsHardCoded,
                                     &A::dataMemoryHardCoded, &A::singleMips, &A::ioFixed, &A::master,
                                     &A::cardSlotsConfigurable, &A::danteOptionAvailable, &A::networkGPIOAvailable,
                                     &A::custom })
                result.add (key->name);

            // Walks the enumerators by number from 0 up to numFlags, so the device flags follow
            // their enumeration and needn't be listed here by hand.
            for (int flag = 0; flag < DeviceDefinitionFields::numFlags; ++flag)
                result.add (DeviceDefinitionFields::getFlagName ((DeviceFlag) flag));

            for (const auto& key : XDefinitionKeys::XgetInputFlagKeys())      result.add (key);
            for (const auto& key : XDefinitionKeys::XgetOutputFlagKeys())     result.add (key);
            for (const auto& key : XDefinitionKeys::XgetFrequencyFlagKeys())  result.add (key);
            for (const auto& key : XDefinitionKeys::XgetDelayFlagKeys())      result.add (key);

            return result;
        }();

        return names;
    }

    // The attributes whose values are lists split at white space by tokensOf or a loader. A comma
    // would stay inside a token there, which is why checkValues reports a comma under one of these
    // names.
    const juce::StringArray& getTokenListNames()
    {
        static const juce::StringArray names = []
        {
            juce::StringArray result;

            for (const auto* key : { &A::exclusiveModuleIDs, &A::singleDataMemoryBase, &A::memoryBase,
                                     &A::memoryFirstChannel, &A::memoryAdditionalChannel, &A::hardcodedCards,
                                     &A::seriesModels, &A::commonSlotTypes, &A::danteType, &A::danteDefaultType,
                                     &A::maxMemory, &A::sampleRates, &A::affiliates })
                result.add (key->name);

            // Adds the numbered names for slots 0 to 23. The bound equals numCardSlots, and the
            // two have to change together for the comma check to reach the same slots as
            // checkDevice.
            for (int slot = 0; slot < 24; ++slot)
                result.add (A::slotTypesPrefix + juce::String (slot));

            return result;
        }();

        return names;
    }

    // The limit of nine digits keeps the later getIntValue within range: 999999999 fits a 32-bit
    // int, while ten digits might not. Empty text, a sign and a space fail, so a value that passes
    // is never negative. Leading zeros are accepted.
    bool isDecimal (const juce::String& text)
    {
        return text.isNotEmpty() && text.length() <= 9 && text.containsOnly ("0123456789");
    }

    // Drops one leading minus and leaves the rest to isDecimal. "-12" passes; "-", "--12" and "+5"
    // do not.
    bool isSignedDecimal (const juce::String& text)
    {
        return isDecimal (text.startsWithChar ('-') ? text.substring (1) : text);
    }

    /** A token list as the loaders split it. */
    juce::StringArray tokensOf (const juce::String& text)
    {
        auto tokens = juce::StringArray::fromTokens (text, " \t\r\n", "");
        // Two separators in a row leave an empty token between them. Without this step "4  7"
        // would give three tokens, and the empty one would be reported as a bad name or number.
        tokens.removeEmptyStrings();
        return tokens;
    }

    // Matches the exact upper-case text. An absent attribute and "true" both count as not set
    // here; the wrong spelling itself is reported by checkValues.
    bool isTrue (const juce::XmlElement& element, const char* name)
    {
        return element.getStringAttribute (name) == "TRUE";
    }

    /** The largest count a module instance may choose from its IO children's
        flags ("IN_1_TO_64" and the like, or single "IN_n"), 0 when none. */
    int largestChoice (const juce::XmlElement& definition, const juce::StringArray& toSixtyFour,
                       const std::array<juce::String, XDefinitionKeys::XnumCountFlags>& single)
    {
        int largest = 0;

        for (auto* io : definition.getChildIterator())
        {
            if (! io->getTagName().equalsIgnoreCase (XDefinitionXMLNames::Elements::io))
                continue;

            // A range flag counts as its upper end, since an instance may be given that many
            // channels. The checks in checkCosts need the worst case and not the usual one.
            for (const auto& key : toSixtyFour)
                if (isTrue (*io, key.toRawUTF8()))
                    largest = juce::jmax (largest, 64);

            // Index n stands for a count of n + 1. With the entries at index 1 and index 3 set,
            // the result is 4. The maximum runs over the IO children together, so the order of the
            // children doesn't matter.
            for (size_t n = 0; n < single.size(); ++n)
                if (isTrue (*io, single[n].toRawUTF8()))
                    largest = juce::jmax (largest, (int) n + 1);
        }

        return largest;
    }

    /** The largest band count of the DSP_FREQUENCY children, 0 when none. */
    int largestBandCount (const juce::XmlElement& definition)
    {
        // Works like largestChoice: the flag at index n offers n + 1 bands, and the highest one
        // set in any of the children wins. The 0 for no flag is what checkModule compares with the
        // multi-frequency flag.
        int largest = 0;

        for (auto* child : definition.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (XDefinitionXMLNames::Elements::dspFrequency))
                for (size_t n = 0; n < XDefinitionKeys::XgetFrequencyFlagKeys().size(); ++n)
                    if (isTrue (*child, XDefinitionKeys::XgetFrequencyFlagKeys()[n].toRawUTF8()))
                        largest = juce::jmax (largest, (int) n + 1);

        return largest;
    }

    /** The names of a processor list "(A)(B)...", or nothing when the text is
        not such a run. */
    std::optional<juce::StringArray> processorNamesOf (const juce::String& text)
    {
        // For "(A)(B)" the first turn finds the closing bracket at 2, takes "A" and moves on to 3;
        // the second finds 5, takes "B" and stops at 6, the length. Empty text gives an empty list
        // and not a failure.
        juce::StringArray result;

        for (int start = 0; start < text.length();)
        {
            const auto end = text.indexOfChar (start, ')');

            // Each name must open exactly where the last one closed, so "(A) (B)" fails at the
            // space. A negative end means that the bracket is never closed.
            if (text[start] != '(' || end < 0)
                return std::nullopt;

            const auto name = text.substring (start + 1, end);

            // An opening bracket inside a name shows a missing closing one: "((A)" would otherwise
            // yield the name "(A". White space is refused too, since names are later matched as
            // written.
            if (name.isEmpty() || name.containsAnyOf ("( \t\r\n"))
                return std::nullopt;

            result.add (name);
            start = end + 1;
        }

        return result;
    }

    bool hasTag (const juce::XmlElement& element, const char* tag)
    {
        // Definition loaders match element names without regard to case.
        return element.getTagName().equalsIgnoreCase (tag);
    }

    /** The group, IO kind and direction of a point-count attribute such as
        "G_3_T_4_IN"; nothing for any other attribute. */
    struct CountKey { int group; int kind; juce::String direction; };

    std::optional<CountKey> countKeyOf (const juce::String& name)
    {
        // "G_3_T_4_IN" splits into G, 3, T, 4 and IN and gives group 3, kind 4, direction IN. Only
        // the form is judged here. "G_5_T_4_IN" comes back as a key too, so that checkBoard can
        // report its group instead of passing over it.
        const auto parts = juce::StringArray::fromTokens (name, "_", "");

        if (parts.size() != 5 || parts[0] != "G" || parts[2] != "T" || ! isDecimal (parts[1]) || ! isDecimal (parts[3])
             || ! juce::StringArray { "IN", "OUT", "INOUT" }.contains (parts[4]))
            return std::nullopt;

        return CountKey { parts[1].getIntValue(), parts[3].getIntValue(), parts[4] };
    }

    /** Whether the identifier belongs in a library of the kind. */
    bool fitsKind (int identifier, int kind)
    {
        using F = XObjectFamily;
        // The row is null for an identifier without an entry, so the cases that need a row test
        // for that. The other cases go by the family alone.
        const auto* row = XTypeIdentifiers::XfindTypeIdentifier (identifier);
        const auto family = XTypeIdentifiers::XgetObjectFamily (identifier);
        const auto isReserved = row != nullptr && row->kind == XTypeIdentifierKind::reserved;

        switch (kind)
        {
            case Manager::XkindIO:                  return family == F::ioPoint;
            case Manager::XkindLink:                return family == F::link;
            // Subtracting the first identifier turns a test of two bounds into one, with both ends
            // included: 240040 gives 40 and fits, 240041 gives 41 and does not. The identifier
            // must also have a reserved row, so a number inside the run without one is a breach.
            case Manager::XkindDeviceModel:         return isReserved && juce::isPositiveAndNotGreaterThan (identifier - firstDeviceModelID, lastDeviceModelID - firstDeviceModelID);
            case Manager::XkindProcessor:           return row != nullptr && row->kind == XTypeIdentifierKind::dspProcessor;
            case Manager::XkindIOBoard:             return family == F::deviceIOCard;
            case Manager::XkindControl:
            case Manager::XkindThirdPartyControl:
            case Manager::XkindGenericControl:      return family == F::panelControl || family == F::drawingItem;
            case Manager::XkindContainer:           return family == F::container || family == F::projectRecord
                                                        || family == F::moduleRecord || family == F::editingAttributes;
            case Manager::XkindEditor:              return family == F::editorOrDisplay;
            case Manager::XkindMiniPanel:           return family == F::container;
            case Manager::XkindDSP:                 return family == F::dspModule;
            case Manager::XkindCTL:                 return family == F::controlLogicBlock || identifier == hardwareControlLogicModuleID;
            case Manager::XkindSystemComponent:     return family == F::systemComponent || family == F::drawingItem;
            case Manager::XkindHalvoranDevice:
            case Manager::XkindDravikDevice:        return family == F::projectDevice;
            case Manager::XkindGenericProtocol:     return isReserved && juce::isPositiveAndNotGreaterThan (identifier - firstProtocolID, lastProtocolID - firstProtocolID);
            // A library kind without a case accepts no identifier, so its definitions are reported
            // until a rule is added here.
            default:                                return false;
        }
    }

    /** Checks one document at a time, remembering what later documents must not repeat. */
    class Linter
    {
    public:
        // Only references to the two callbacks are kept. They must outlive the Linter, which holds
        // because lint creates it as a local variable and drops it before its arguments go.
        Linter (const XDefinitionCatalogueLint::ResourceCheck& check, const XDefinitionCatalogueLint::ResourceReader& reader)
            : resourceExists (check), readResource (reader) {}

        void lintDocument (const XDefinitionCatalogueLint::Document& document)
        {
            // Set before anything else, because report takes the resource name from it.
            current = &document;

            // The raw bytes are judged before the parser sees them, since the tree no longer shows
            // where the declaration stood. A failure here or at the root ends the work on this
            // document only; the next one is still read.
            if (! checkFrame())
                return;

            juce::XmlDocument parser (juce::String::fromUTF8 (document.bytes.data(), (int) document.bytes.size()));
            const auto root = parser.getDocumentElement();

            if (root == nullptr)
                return report ("does not parse: " + parser.getLastParseError());

            if (! checkRoot (*root))
                return;

            // Counts DEFINITION elements from 1 and skips other children. The number names a
            // definition in messages when its ID can't serve.
            int position = 0;

            // The library child can be used without a null test because checkRoot has just made
            // sure that there is exactly one.
            for (auto* definition : root->getChildByName (E::library)->getChildIterator())
                if (definition->hasTagName (E::definition))
                    lintDefinition (*definition, ++position);
        }

        // Runs once, after the last document. It adds to breaches directly instead of calling
        // report, because current still points to the last document read; the stored texts already
        // begin with the resource name they belong to.
        void lintAcrossLibraries()
        {
            for (const auto& device : devices)
                checkDevice (device.qualified, device.identifier, *device.definition);

            // The names come from device models and must equal the NAME of a device in the Dravik
            // library. They are held back until now because that library may be read after the
            // models.
            for (const auto& [text, name] : modelNames)
                if (dravikNames.count (name) == 0)
                    breaches.add (text + " names no device of library kind 13");

            // The digits are tested first, so an attribute that is present but empty is a breach
            // too. The value 0 and the no-type identifier pass without a lookup, and anything else
            // must be the ID of a board that was read.
            for (const auto& [text, value] : boardTypes)
                if (! isDecimal (value) || (value.getIntValue() != 0 && value.getIntValue() != XTypeIdentifiers::XnoTypeID
                                            && boardIdentifiers.count (value.getIntValue()) == 0))
                    breaches.add (text + " is neither an IO board, 0 nor 9999999");

            for (const auto& [name, where] : dravikNames)
                if (dspNames.count (name) != 0)
                    breaches.add (where + ": NAME \"" + name + "\" is also the NAME of a DSP module");

            // This one list holds the fixed modules named by processors, the card modules named by
            // boards and the exclusions of DSP modules. A number found in the tables above still
            // needs a DSP definition with that ID.
            for (const auto& [text, identifier] : moduleReferences)
                if (dspIdentifiers.count (identifier) == 0)
                    breaches.add (text + " names no DSP module");

            for (const auto& [text, name] : processorReferences)
                if (names[Manager::XkindProcessor].count (name) == 0)
                    breaches.add (text + " names no processor");

            // The FIR table has nothing for the compact family.
            for (const auto& fir : firModules)
                for (const auto& processor : compactProcessors)
                {
                    // The brackets make the search match whole names: "(AB)" is not found inside
                    // "(ABC)". Without them a processor whose name is part of another one would
                    // match by mistake.
                    const auto named = "(" + processor + ")";
                    // A supported list that isn't empty decides alone, and the excluded list
                    // counts only when the supported one is empty. With supported "(A)", processor
                    // B is ruled out even if nothing excludes it.
                    const auto allowed = fir.supported.isNotEmpty() ? fir.supported.contains (named) : ! fir.excluded.contains (named);

                    if (allowed)
                        breaches.add (fir.text + ": may run on the compact processor " + processor
                                      + ", where the FIR table prices it at nothing");
                }

            // The editor asks only the new module's list, so both must name each other.
            for (const auto& reference : exclusionReferences)
                if (dspIdentifiers.count (reference.excluded) != 0 && exclusions[reference.excluded].count (reference.module) == 0)
                    breaches.add (reference.text + " is not answered: " + juce::String (reference.excluded) + " does not exclude "
                                  + juce::String (reference.module));
        }

        // The result, in the order found: breaches inside the documents first, then those between
        // them. Its owner reads it once lintAcrossLibraries has returned.
        juce::StringArray breaches;

    private:
        // For use while a document is being read, since it takes the resource name from current.
        // Checks that run afterwards carry their own qualified text.
        void report (const juce::String& text)
        {
            breaches.add (current->resourceName + ": " + text);
        }

        /** Reports a breach that ends the checks of the document. */
        bool refuse (const juce::String& text)
        {
            report (text);
            return false;
        }

        bool checkFrame()
        {
            const auto& bytes = current->bytes;

            // The cast matters where char is signed: a byte of 0x80 or more would be negative
            // there and the comparison would never hold. The loop ends at the first such byte and
            // gives its offset, counted from 0.
            for (size_t i = 0; i < bytes.size(); ++i)
                if ((unsigned char) bytes[i] >= 0x80)
                    return refuse ("not plain ASCII (byte " + juce::String ((int) i) + ")");

            const std::string declaration = XUtility::XXmlFrame::declaration;
            auto start = bytes.cbegin();

            if (current->resourceName == processorDocument)
            {
                const auto commentEnd = bytes.find ("-->");

                // Searching backwards from position 0 can match only at the very start, so this is
                // a test for a prefix. The end of the comment must exist as well, because the next
                // step moves past it.
                if (bytes.rfind ("<!--", 0) != 0 || commentEnd == std::string::npos)
                    return refuse ("must open with a comment before the declaration");

                // The 3 is the length of "-->", which puts the iterator on the first character
                // behind the comment.
                start += (std::ptrdiff_t) (commentEnd + 3);

                // Only line breaks may stand between the comment and the declaration. A space or a
                // tab there stops the loop and makes the next test fail.
                while (start != bytes.cend() && (*start == '\n' || *start == '\r'))
                    ++start;
            }

            // Again a prefix test, on what is left after the comment. An empty document fails here
            // too, which is how a resource that could not be loaded turns into a breach.
            if (std::string (start, bytes.cend()).rfind (declaration, 0) != 0)
                return refuse ("the declaration is not first");

            return true;
        }

        // Sets up what lintDocument relies on: after a true result the root holds a header and
        // exactly one library element. Each failure ends the checks of the document, so only the
        // first of them is reported.
        bool checkRoot (const juce::XmlElement& root)
        {
            if (! root.hasTagName (XUtility::XXmlFrame::rootTag))
                return refuse ("the root is " + root.getTagName() + ", not TAVRIN");

            const auto* header = root.getChildByName (XUtility::XXmlFrame::headerTag);

            if (header == nullptr || header->getStringAttribute (XUtility::XXmlFrame::typeAttribute) != "4")
                return refuse ("no TAVRIN_HEADER of XML_TYPE \"4\"");

            int libraries = 0;

            for (auto* child : root.getChildIterator())
                if (child->hasTagName (E::library))
                    ++libraries;

            if (libraries != 1)
                return refuse (juce::String (libraries) + " LIBRARY elements, not one");

            return true;
        }

        // Settles how the definition is named in messages, enters its identifier and name in the
        // shared sets, runs the checks that apply to each library kind and then the one for its
        // own kind. A bad ID doesn't stop the rest, so one run can show several breaches of a
        // definition.
        void lintDefinition (const juce::XmlElement& definition, int position)
        {
            const auto idText = definition.getStringAttribute (A::id.name);
            const auto kind = current->kind;
            // Two labels are in use: where, which report completes with the resource name, and
            // qualified below, which has it already and goes into the stores for the later pass.
            // Swapping them would double the resource name or lose it.
            juce::String where = "DEFINITION #" + juce::String (position);

            if (! definition.hasAttribute (A::id.name))
                report (where + ": ID absent");
            else if (! isDecimal (idText))
                report (where + ": ID \"" + idText + "\" is not decimal");
            else if (idText.getIntValue() == 0)
                report (where + ": ID 0");
            else
                where = "ID " + idText;

            // Text that is no number may still convert to some value here. That is why the steps
            // below ask whether the label starts with "ID ", which it does only after the ID has
            // passed its tests.
            const auto identifier = idText.getIntValue();
            const auto name = definition.getStringAttribute (A::name.name);
            const auto qualified = current->resourceName + ": " + where;

            if (where.startsWith ("ID "))
            {
                // A failed emplace leaves the first entry in place, so the message names the
                // document that had the identifier first. Identifiers must be unique over the
                // documents of all kinds, unlike names, which are compared within one kind.
                if (const auto [earlier, added] = identifiers.emplace (identifier, current->resourceName); ! added)
                    report (where + ": also in " + earlier->second);

                if (! fitsKind (identifier, kind))
                    report (where + ": not an identifier of library kind " + juce::String (kind));
            }

            // The set belongs to the library kind and not to the document, so two documents of one
            // kind can clash. An absent NAME is entered as empty text, and a second definition
            // without a name is reported as a repeat.
            if (! names[kind].insert (name).second)
                report (where + ": NAME \"" + name + "\" twice in library kind " + juce::String (kind));

            if (kind == Manager::XkindDSP)
            {
                dspNames.insert (name);

                // Only an ID that passed its tests is entered. A reference is therefore never
                // satisfied by a definition whose own identifier is malformed.
                if (where.startsWith ("ID "))
                    dspIdentifiers.insert (identifier);
            }

            if (kind == Manager::XkindDravikDevice)
                dravikNames.emplace (name, qualified);

            if ((kind == Manager::XkindDSP || kind == Manager::XkindCTL) && ! isModuleName (name))
                report (where + ": NAME \"" + name + "\" is not 8 characters of A-Z, a-z, 0-9 and _");

            // These four apply to any library kind. The chain below adds the rules of six kinds,
            // and the remaining kinds get nothing beyond the common checks.
            checkCategories (definition, where);
            checkOEM (definition, where);
            checkImage (definition, where);
            checkValues (definition, where);

            if (kind == Manager::XkindProcessor)
                checkProcessor (definition, where, qualified);
            else if (kind == Manager::XkindIOBoard)
                checkBoard (definition, where, qualified);
            else if (kind == Manager::XkindDSP)
                checkModule (definition, where, qualified);
            else if (kind == Manager::XkindDeviceModel)
                checkDeviceModel (definition, where, qualified);
            else if (kind == Manager::XkindDravikDevice)
                devices.push_back ({ qualified, identifier, std::make_unique<juce::XmlElement> (definition) });
            else if (kind == Manager::XkindGenericProtocol)
                protocolIdentifiers.insert (identifier);
        }

        //==============================================================================
        /** Proxy and network-view classes the factory has for device models, and
            a boot identifier of its own. */
        void checkDeviceModel (const juce::XmlElement& definition, const juce::String& where, const juce::String& qualified)
        {
            // The struct holds a reference to its key, which works because the keys belong to a
            // namespace and outlast the loop. Both bounds are part of the range.
            struct Range { const XObjectXMLKey& key; int first; int last; };

            for (const auto& range : { Range { A::proxyID, firstProxyID, lastProxyID },
                                        Range { A::networkViewGUI, firstNetworkViewID, lastNetworkViewID } })
            {
                // An absent attribute reads as empty text and fails the digit test, so a device
                // model has to state both of these.
                const auto text = definition.getStringAttribute (range.key.name);

                if (! isDecimal (text) || ! juce::isPositiveAndNotGreaterThan (text.getIntValue() - range.first, range.last - range.first))
                    report (where + ": " + range.key.name + " \"" + text + "\" is not " + juce::String (range.first) + " to "
                            + juce::String (range.last));
            }

            // The value is compared as a number, so two spellings of the same hexadecimal value
            // count as one. The map keeps the first model for the message, and checkDevice later
            // looks up the boot identifiers of devices in it.
            const auto bootID = XDefinitionAttributes::XreadHexadecimal (definition, A::bootID);

            if (bootID == 0)
                report (where + ": BOOT_ID absent or 0: no device finds the model");
            else if (const auto [earlier, added] = bootIDs.emplace (bootID, qualified); ! added)
                report (where + ": BOOT_ID " + definition.getStringAttribute (A::bootID.name) + " is also the boot identifier of "
                        + earlier->second);

            // An empty or absent name is left out, as it refers to nothing. For the others the
            // finished start of the message is stored beside the name, because the definition
            // itself is gone by the time the name is looked up.
            for (const auto& key : XDefinitionKeys::XgetModelNameKeys())
                if (const auto name = definition.getStringAttribute (key); name.isNotEmpty())
                    modelNames.emplace_back (qualified + ": " + key + " \"" + name + "\"", name);

            for (int type = 0; type < XDeviceModelDefinition::XnumIOBoardTypes; ++type)
            {
                const auto key = A::ioBoardTypePrefix + juce::String (type);

                // Asks whether the attribute exists and not whether it has text. An empty value is
                // stored as well and fails the digit test in the later pass.
                if (definition.hasAttribute (key))
                    boardTypes.emplace_back (qualified + ": " + key + " " + definition.getStringAttribute (key),
                                             definition.getStringAttribute (key));
            }
        }

        /** A device definition's references, once every document was read:
            processor, boot identifier, boards by NAME and by identifier,
            control protocol, slot count, a default Dante board for each rate
            of its processor, and a CHILD layout of its class's element. */
        void checkDevice (const juce::String& qualified, int identifier, const juce::XmlElement& definition)
        {
            // Used in place of report because this runs after the last document, when current no
            // longer points to the one that holds the device.
            const auto breach = [&] (const juce::String& text) { breaches.add (qualified + ": " + text); };

            // An empty PROCESSOR links nothing on purpose; an absent one the
            // default processor, which the processor rules see to.
            if (const auto processor = definition.getStringAttribute (A::processor.name);
                processor.isNotEmpty() && processorRates.count (processor) == 0)
                breach ("PROCESSOR \"" + processor + "\" names no processor");

            // Unlike a device model, a device may leave its boot identifier out or give 0. Only
            // another value has to belong to a model that was read.
            if (const auto bootID = XDefinitionAttributes::XreadHexadecimal (definition, A::bootID); bootID != 0 && bootIDs.count (bootID) == 0)
                breach ("BOOT_ID " + definition.getStringAttribute (A::bootID.name) + " names no device model");

            // The attributes that name boards by NAME. The hard-coded cards are left out because
            // they give identifiers and have a check of their own below.
            juce::StringArray boardKeys { A::masterCard.name, A::commonSlotTypes.name, A::danteType.name, A::danteDefaultType.name,
                                          A::networkLogicType.name, A::networkVoltageType.name };

            for (int slot = 0; slot < numCardSlots; ++slot)
            {
                boardKeys.add (A::fixedCardPrefix + juce::String (slot));
                boardKeys.add (A::slotTypesPrefix + juce::String (slot));
            }

            // An absent attribute yields no tokens and passes. The keys of boardRates serve as the
            // set of known board names, since checkBoard makes an entry for each board whether or
            // not it states a rate.
            for (const auto& key : boardKeys)
                for (const auto& token : tokensOf (definition.getStringAttribute (key)))
                    if (boardRates.count (token) == 0)
                        breach (key + " \"" + token + "\" names no IO board");

            for (const auto& token : tokensOf (definition.getStringAttribute (A::hardcodedCards.name)))
                if (! isDecimal (token) || boardIdentifiers.count (token.getIntValue()) == 0)
                    breach (juce::String (A::hardcodedCards.name) + " \"" + token + "\" is no IO board identifier");

            if (definition.hasAttribute (A::controlProtocol.name))
            {
                // The digit test comes first, so an attribute that is present but empty is a
                // breach. Leaving CTL_PCOL out altogether is allowed.
                const auto text = definition.getStringAttribute (A::controlProtocol.name);

                if (! isDecimal (text) || (text.getIntValue() != XTypeIdentifiers::XnoTypeID && protocolIdentifiers.count (text.getIntValue()) == 0))
                    breach ("CTL_PCOL \"" + text + "\" is neither a generic protocol nor 9999999");
            }

            if (definition.hasAttribute (A::cardSlotCount.name))
            {
                const auto text = definition.getStringAttribute (A::cardSlotCount.name);

                // Zero is allowed, and the digit test already rules out a negative number, so only
                // the upper bound needs a comparison.
                if (! isDecimal (text) || text.getIntValue() > numCardSlots)
                    breach ("IOCARD_MAX \"" + text + "\" is not 0 to " + juce::String (numCardSlots));
            }

            if (isTrue (definition, A::danteOptionAvailable.name))
            {
                const auto defaults = tokensOf (definition.getStringAttribute (A::danteDefaultType.name));
                // When PROCESSOR is absent, the text NO_PROCESSOR is used to look up the rates. An
                // unknown name has no rates, so the loop below then has nothing to ask for.
                const auto processor = definition.getStringAttribute (A::processor.name, "NO_PROCESSOR");

                for (auto rate : processorRates[processor])
                {
                    auto found = false;

                    // The count test stands before the lookup, so only known boards are read. For
                    // a processor with rates 0 and 1, a default board for rate 0 alone leaves a
                    // breach for rate 1, while a single board with rate 4 covers both.
                    for (const auto& token : defaults)
                        found = found || (boardRates.count (token) != 0 && (boardRates[token] == everyRate || boardRates[token] == rate));

                    if (! found)
                        breach ("DANTE_DEFAULT_TYPE has no Dante board for sampling rate " + juce::String (rate) + " of " + processor);
                }
            }

            if (definition.hasAttribute (A::child.name))
                checkChild (definition.getStringAttribute (A::child.name), identifier, breach);
        }

        // A template, so that it can take the lambda of checkDevice and its messages carry the
        // device's label. The tests run from the class to the resource, the file frame and the
        // element, and the first one that fails ends the check.
        template <typename Breach>
        void checkChild (const juce::String& child, int identifier, const Breach& breach)
        {
            const auto* element = childElementOf (identifier);

            if (element == nullptr)
                return breach ("CHILD \"" + child + "\" on a class that loads no default layout");

            // The reader gives nothing for an unknown name. With the overload of lint that takes
            // no reader, this is the answer for any name, so a CHILD on a class that loads a
            // layout is then always reported.
            const auto bytes = readResource (child);

            if (! bytes.has_value())
                return breach ("CHILD \"" + child + "\" names no resource");

            const auto root = juce::XmlDocument::parse (juce::String::fromUTF8 (bytes->data(), (int) bytes->size()));

            // The null test must stay first, because a text that does not parse gives no root to
            // ask.
            if (root == nullptr || ! root->hasTagName (XUtility::XXmlFrame::rootTag) || root->getChildByName (XUtility::XXmlFrame::headerTag) == nullptr)
                return breach ("CHILD \"" + child + "\" is no layout with the file header");

            // The element is looked for only directly below the root. One that sits deeper in the
            // layout does not count.
            if (root->getChildByName (element) == nullptr)
                breach ("CHILD \"" + child + "\" holds no " + element + " element, which the device loads");
        }

        //==============================================================================
        /** Sampling rates 0 to 2; CPU, hardware and system modules of one device
            family; one core, or two on a rack processor. */
        void checkProcessor (const juce::XmlElement& definition, const juce::String& where, const juce::String& qualified)
        {
            for (const auto& token : tokensOf (definition.getStringAttribute (A::sampleRates.name)))
                if (! isDecimal (token) || token.getIntValue() > lastSamplingRate)
                    report (where + ": SAMPLE_RATES token \"" + token + "\" is no sampling-rate index 0 to 2");

            struct Slot { const XObjectXMLKey& key; Role role; const char* roleName; };
            const Slot slots[] { { A::cpuModuleDefinition, Role::cpu, "CPU" },
                                 { A::hardwareModuleDefinition, Role::hardware, "hardware" },
                                 { A::systemModuleDefinition, Role::system, "system" } };
            // Stays empty until a module that belongs to just one family turns up. From then on it
            // is the family that the later modules are compared with.
            std::optional<Family> family;

            for (const auto& slot : slots)
            {
                if (! definition.hasAttribute (slot.key.name))
                    continue;

                const auto text = definition.getStringAttribute (slot.key.name);
                // Text that is no number never reaches the table and is treated like an identifier
                // without a row. One message then covers both cases.
                const auto* module = isDecimal (text) ? findFixedModule (text.getIntValue()) : nullptr;
                const auto named = juce::String (slot.key.name) + " " + text;

                if (module == nullptr || module->role != slot.role)
                {
                    report (where + ": " + named + " names no " + slot.roleName + " module");
                    continue;
                }

                // Being in the fixed table isn't enough: the DSP library must also define the
                // module. That can be judged only once it was read, so the identifier is stored
                // for the later pass.
                moduleReferences.emplace_back (qualified + ": " + named, module->id);

                if (module->family == Family::both)
                    continue;

                // The first module with a family of its own decides. After 65529 has set compact,
                // the rack module 65516 is reported, while 65530 passes because it fits both.
                if (! family.has_value())
                    family = module->family;
                else if (*family != module->family)
                    report (where + ": " + named + " is a " + familyName (module->family) + " module beside "
                            + familyName (*family) + " ones");
            }

            // Collected for the FIR check in the later pass. A processor whose slots name no
            // module of a single family stays out of this set.
            if (family == Family::compact)
                compactProcessors.insert (definition.getStringAttribute (A::name.name));

            // Taking the reference creates the entry even when no rates follow. checkDevice relies
            // on that, as it uses the keys of this map as the list of known processor names.
            auto& rates = processorRates[definition.getStringAttribute (A::name.name)];

            for (const auto& token : tokensOf (definition.getStringAttribute (A::sampleRates.name)))
                rates.insert (token.getIntValue());

            const auto cores = definition.getStringAttribute (A::numDSPCores.name, "1");
            // An empty optional equals no value, so a processor of unknown family is held to the
            // rule for one core.
            const auto isRack = family == Family::rack;

            // Two cores pass on a rack processor and are a breach on a compact one, while 0 and 3
            // are breaches on both. An absent attribute counts as one core.
            if (! isDecimal (cores) || cores.getIntValue() < 1 || cores.getIntValue() > (isRack ? 2 : 1))
                report (where + ": NUM_OF_DSP_CORE \"" + cores + "\" is not "
                        + (isRack ? "1 or 2" : "1: only rack processors have two cores"));
        }

        /** Group-3 counts of the card kinds only; a card module that stands for
            boards of these points; MIN_NUM_OF_POINTS not above NUM_OF_POINTS;
            a known supported rate. */
        void checkBoard (const juce::XmlElement& definition, const juce::String& where, const juce::String& qualified)
        {
            // An absent SUPPORT_RATE is stored as the value for every rate, so such a board can
            // serve as the Dante default for any rate of a processor. The entry also makes the
            // board's name known to checkDevice.
            boardRates[definition.getStringAttribute (A::name.name)] = definition.getIntAttribute (A::supportRate.name, everyRate);
            boardIdentifiers.insert (definition.getIntAttribute (A::id.name));

            // These two sets gather the kinds and directions of the counts above zero over the IO
            // children, so points spread over several IO elements are judged together.
            std::set<int> kinds;
            std::set<juce::String> directions;

            for (auto* io : definition.getChildIterator())
            {
                if (! hasTag (*io, E::io))
                    continue;

                for (int i = 0; i < io->getNumAttributes(); ++i)
                {
                    const auto name = io->getAttributeName (i);
                    const auto key = countKeyOf (name);

                    if (! key.has_value())
                        continue;

                    // A wrong group or kind is reported even when its count is 0. A valid
                    // attribute with a count of 0 is legal but adds nothing to the sets, so it has
                    // no say in which card module fits.
                    if (key->group != cardGroup || std::find (std::begin (cardKinds), std::end (cardKinds), key->kind) == std::end (cardKinds))
                        report (where + ": IO " + name + " is no group-3 count of a card kind");
                    else if (io->getAttributeValue (i).getIntValue() > 0)
                    {
                        kinds.insert (key->kind);
                        directions.insert (key->direction);
                    }
                }
            }

            if (definition.hasAttribute (A::cardModuleID.name))
            {
                const auto text = definition.getStringAttribute (A::cardModuleID.name);
                const auto* card = isDecimal (text) ? findCardModule (text.getIntValue()) : nullptr;

                if (card == nullptr)
                {
                    report (where + ": CARD_MODULE_ID " + text + " is no card module a board may name");
                }
                else
                {
                    moduleReferences.emplace_back (qualified + ": CARD_MODULE_ID " + text, card->id);

                    const auto inputs = directions.count ("IN") != 0;
                    const auto outputs = directions.count ("OUT") != 0;
                    const auto inOut = directions.count ("INOUT") != 0;
                    // A board without any points fits no card module, so naming one is a breach.
                    // The loop below can only turn this value to false, never back to true.
                    auto kindsFit = ! kinds.empty();

                    for (auto kind : kinds)
                        kindsFit = kindsFit && card->takes (kind);

                    // With 8 kind-4 inputs and an output count of 0 only IN is in the set, and the
                    // input module 65527 fits. With 8 outputs as well, neither 65527 nor 65526
                    // does. A module for both sides needs inputs and outputs together, or INOUT.
                    const auto sidesFit = card->sides == Sides::inputs  ? inputs && ! outputs && ! inOut
                                        : card->sides == Sides::outputs ? outputs && ! inputs && ! inOut
                                                                        : (inputs && outputs) || inOut;

                    if (! kindsFit || ! sidesFit)
                        report (where + ": CARD_MODULE_ID " + text + " is no card module for the board's points");
                }
            }

            if (definition.hasAttribute (A::minNumPoints.name))
            {
                // An absent NUM_OF_POINTS reads as 0, so any minimum above 0 is reported in that
                // case.
                const auto minimum = definition.getIntAttribute (A::minNumPoints.name);
                const auto number = definition.getIntAttribute (A::numPoints.name);

                if (minimum > number)
                    report (where + ": MIN_NUM_OF_POINTS " + juce::String (minimum) + " is above NUM_OF_POINTS "
                            + juce::String (number));
            }

            if (definition.hasAttribute (A::supportRate.name))
            {
                const auto rate = definition.getStringAttribute (A::supportRate.name);

                // The value 4 stands apart from the indices, so 3 lies between the two and is
                // refused. Leaving the attribute out is allowed and means every rate.
                if (! isDecimal (rate) || (rate.getIntValue() > lastSamplingRate && rate.getIntValue() != everyRate))
                    report (where + ": SUPPORT_RATE \"" + rate + "\" is not 0, 1, 2 or 4");
            }
        }

        /** Both cost elements once; processor lists of processor names;
            exclusive modules that exist; parameters by checkParameter. */
        void checkModule (const juce::XmlElement& definition, const juce::String& where, const juce::String& qualified)
        {
            // Each of the two elements must occur exactly once, so a module that runs on one
            // product line only still needs both. The count is taken without regard to case, as
            // for other children.
            for (const auto* tag : { E::dspHalvoranMips, E::dspDravikMips })
            {
                int count = 0;

                for (auto* child : definition.getChildIterator())
                    if (hasTag (*child, tag))
                        ++count;

                if (count != 1)
                    report (where + ": " + tag + (count == 0 ? juce::String (" absent") : " " + juce::String (count) + " times"));
            }

            for (const auto* key : { &A::supportedProcessors, &A::excludedProcessors })
            {
                const auto text = definition.getStringAttribute (key->name);

                if (text.isEmpty())
                    continue;

                // The list is split now, but the names are only stored, since the processor
                // library may be read later. Text that can't be split is reported at once and adds
                // no names.
                if (const auto processors = processorNamesOf (text))
                {
                    for (const auto& processor : *processors)
                        processorReferences.emplace_back (qualified + ": " + key->name + " (" + processor + ")", processor);
                }
                else
                {
                    report (where + ": " + key->name + " \"" + text + "\" is not a run of (NAME)");
                }
            }

            const auto identifier = definition.getIntAttribute (A::id.name);

            for (const auto& token : tokensOf (definition.getStringAttribute (A::exclusiveModuleIDs.name)))
            {
                if (isDecimal (token))
                {
                    // The same text goes into two stores. moduleReferences asks whether the other
                    // module exists, and exclusionReferences whether it answers. If 10 names 20,
                    // the later pass looks for 10 among the exclusions of 20, and skips that
                    // question when 20 is no known module, as this was reported already.
                    const auto text = qualified + ": EXCLUSIVE_MOD_ID " + token;
                    moduleReferences.emplace_back (text, token.getIntValue());
                    exclusions[identifier].insert (token.getIntValue());
                    exclusionReferences.push_back ({ text, identifier, token.getIntValue() });
                }
                else
                {
                    report (where + ": EXCLUSIVE_MOD_ID token \"" + token + "\" is not decimal");
                }
            }

            for (const auto& token : tokensOf (definition.getStringAttribute (A::excludedSamplingRates.name)))
                if (! isDecimal (token) || token.getIntValue() > lastSamplingRate)
                    report (where + ": EXCLUDED_SAMPLING_RATE token \"" + token + "\" is no sampling-rate index 0 to 2");

            checkCosts (definition, where, identifier);

            // Only stored here, because the compact processors are known for certain only after
            // the last processor document.
            if (identifier == firDesignedID || identifier == firLoadedID)
                firModules.push_back ({ qualified, definition.getStringAttribute (A::supportedProcessors.name),
                                        definition.getStringAttribute (A::excludedProcessors.name) });

            const auto multiFrequency = isTrue (definition, A::multiFrequency.name);
            const auto bands = largestBandCount (definition);

            // The flag and the bands are of use only together, so either one alone is a breach.
            // The band count comes from the flags of the DSP_FREQUENCY children and not from the
            // number of those children.
            if (multiFrequency && bands == 0)
                report (where + ": IS_MULTI_FREQUENCY without DSP_FREQUENCY bands");
            else if (! multiFrequency && bands != 0)
                report (where + ": DSP_FREQUENCY bands without IS_MULTI_FREQUENCY: no instance takes them");

            // Created afresh for each module, because a parameter ID must be unique only within
            // its module. It is passed by reference, so each call sees the IDs of the parameters
            // before it.
            std::set<int> parameterIDs;
            int position = 0;
            const auto usesAux = isTrue (definition, A::usesAuxiliary.name);

            for (auto* child : definition.getChildIterator())
                if (hasTag (*child, E::dspParameter))
                    checkParameter (*child, where, ++position, parameterIDs, usesAux);
        }

        /** Per cost element: shared groups that can share, limits that limit,
            fixed tables only for the modules that have them and instances that
            stay within them. */
        void checkCosts (const juce::XmlElement& definition, const juce::String& where, int identifier)
        {
            const auto limited = isTrue (definition, A::limitedObject.name);
            const auto totalLimit = definition.getIntAttribute (A::totalLimit.name);
            const auto isFIR = identifier == firDesignedID || identifier == firLoadedID;
            // The upper limits of what an instance may choose, used below to see whether it could
            // run past a fixed table. Each is 0 when the module offers no such choice.
            const auto inputs = largestChoice (definition, { A::inputs1To64.name, A::inputs2To64.name }, XDefinitionKeys::XgetInputFlagKeys());
            const auto outputs = largestChoice (definition, { A::outputs1To64.name }, XDefinitionKeys::XgetOutputFlagKeys());
            const auto bands = largestBandCount (definition);

            // The total limit belongs to the definition and so is judged once, before the loop.
            // The limit per core is given by each cost element and is judged inside it.
            if (totalLimit != 0 && ! limited)
                report (where + ": TOTAL_LIMIT without LIMITED_OBJ limits nothing");

            for (auto* cost : definition.getChildIterator())
            {
                if (! hasTag (*cost, E::dspHalvoranMips) && ! hasTag (*cost, E::dspDravikMips))
                    continue;

                const auto element = where + ": " + cost->getTagName() + " ";
                const auto perCoreLimit = cost->getIntAttribute (A::perCoreLimit.name);
                const auto singleMips = isTrue (*cost, A::singleMips.name);
                const auto mipsGroup = cost->getIntAttribute (A::singleMipsGroup.name);
                const auto memoryGroup = cost->getIntAttribute (A::singleDataMemoryGroup.name);
                const auto memoryBase = tokensOf (cost->getStringAttribute (A::singleDataMemoryBase.name));
                const auto hardCoded = isTrue (*cost, A::mipsHardCoded.name) || isTrue (*cost, A::dataMemoryHardCoded.name);
                const auto channelOnly = isTrue (*cost, A::channelOnly.name);

                // The flag and the group number are of use only as a pair. A group of 0, which is
                // also what an absent attribute reads as, means that there is none.
                if (singleMips && mipsGroup == 0)
                    report (element + "SINGLE_MIPS without SINGLE_MIPS_GROUP");
                else if (! singleMips && mipsGroup != 0)
                    report (element + "SINGLE_MIPS_GROUP " + juce::String (mipsGroup) + " without SINGLE_MIPS");

                // The first token is the amount for Data Mem A, and the test for a group looks at
                // that one alone. An empty list counts as nothing shared.
                const auto dataMemAShared = ! memoryBase.isEmpty() && memoryBase[0].getIntValue() != 0;
                auto anyShared = false;

                for (const auto& token : memoryBase)
                    anyShared = anyShared || token.getIntValue() != 0;

                // Take the base "0 16". With group 3 the first branch reports it, since its first
                // amount is 0; with group 0 the second does, since an amount is shared without a
                // group. "0 0" and no group passes.
                if (memoryGroup != 0 && ! dataMemAShared)
                    report (element + "SINGLE_DM_GROUP " + juce::String (memoryGroup)
                            + " without a Data Mem A amount in SINGLE_DM_BASE: the group is never paid for the others");
                else if (memoryGroup == 0 && anyShared)
                    report (element + "SINGLE_DM_BASE without SINGLE_DM_GROUP");

                // The first branch finds a limit that has no effect, the second a flag that has no
                // limit. Either the limit per core or the total one is enough to satisfy the
                // second.
                if (perCoreLimit != 0 && ! limited)
                    report (element + "PER_CORE_LIMIT without LIMITED_OBJ limits nothing");
                else if (limited && perCoreLimit == 0 && totalLimit == 0)
                    report (element + "neither PER_CORE_LIMIT nor TOTAL_LIMIT: the LIMITED_OBJ module can never be placed");

                // What follows concerns only costs that come from the compile's fixed tables, so
                // other cost elements are finished here.
                if (! hardCoded)
                    continue;

                if (! isFIR && identifier != roomCombinerID)
                {
                    report (element + "MIPS_HARDCODE or DM_HARDCODE on a module without a fixed cost table");
                }
                else if (isFIR)
                {
                    if (! channelOnly)
                        report (element + "a FIR table without CH_ONLY: its entries are per channel, the bands would count twice");

                    if (bands > firTableBands)
                        report (element + "DSP_FREQUENCY offers " + juce::String (bands) + " bands, beyond the FIR table's "
                                + juce::String (firTableBands));
                }
                else
                {
                    // The outputs and bands are raised to at least 1, so that a module without
                    // such a choice doesn't turn the product into 0. With 8 inputs and 4 outputs
                    // it is 32 and fits; with 16 inputs it is 64 and is reported. When the cost
                    // goes by channel only, the inputs alone count.
                    const auto product = channelOnly ? inputs : inputs * juce::jmax (outputs, 1) * juce::jmax (bands, 1);

                    if (product > roomTableChannels)
                        report (element + "a channel product of up to " + juce::String (product)
                                + ", beyond the room-combiner table's " + juce::String (roomTableChannels));
                }
            }
        }

        /** ID 0 to 127 once per module, VT 0 to 4, MODTYPE 0 to 9, one of the
            six policy texts, a numeric default inside the raw range (a double
            default is a real value: its range is the raw one over
            10^PRECISION), and no 3rd-party toggle or increment on a meter. */
        void checkParameter (const juce::XmlElement& parameter, const juce::String& where, int position, std::set<int>& parameterIDs,
                             bool moduleUsesAux)
        {
            const auto idText = parameter.getStringAttribute (A::id.name);
            auto label = where + ": " + E::dspParameter + " ";

            if (! isDecimal (idText) || idText.getIntValue() > lastParameterID)
            {
                // Without a usable ID the parameter is named by its position, counted from 1 in
                // the module. The label has to be complete before the first report, as the checks
                // below reuse it.
                label += "#" + juce::String (position);
                report (label + ": ID \"" + idText + "\" is not 0 to 127");
            }
            else
            {
                label += idText;

                // The number is compared and not the text, so "7" and "07" are the same ID.
                if (! parameterIDs.insert (idText.getIntValue()).second)
                    report (label + ": ID given twice in the module");
            }

            // An absent VT or MODTYPE is read as "0" and passes. The policy has no such default:
            // an absent one is looked up as empty text among the policy names.
            const auto valueType = parameter.getStringAttribute (A::valueType.name, "0");
            const auto moduleType = parameter.getStringAttribute (A::moduleType.name, "0");
            const auto policy = parameter.getStringAttribute (A::duplicatePolicy.name);
            const auto& policies = XDefinitionKeys::XgetDuplicatePolicyNames();

            // The default is checked only when the value type is valid, because the type decides
            // how the default is read.
            if (! isDecimal (valueType) || valueType.getIntValue() > lastValueType)
                report (label + ": VT \"" + valueType + "\" is not 0 to 4");
            else
                checkDefault (parameter, valueType.getIntValue(), label);

            if (! isDecimal (moduleType) || moduleType.getIntValue() > lastModuleType)
                report (label + ": MODTYPE \"" + moduleType + "\" is not 0 to 9");

            if (std::find (policies.begin(), policies.end(), policy) == policies.end())
                report (label + ": DUPLICATE_POLICY \"" + policy + "\" is none of "
                        + juce::StringArray (policies.data(), (int) policies.size()).joinIntoString (", "));

            // The digit test is repeated because a bad MODTYPE was only reported above and did not
            // end the method.
            if (isDecimal (moduleType) && moduleType.getIntValue() == meterModuleType)
                for (const auto* key : { &A::thirdPartyToggle, &A::thirdPartyIncrement })
                    if (parameter.getStringAttribute (key->name) == "TRUE")
                        report (label + ": " + key->name + " on a meter (MODTYPE 1)");

            // These policies repeat a parameter for each auxiliary index, so they need a module
            // that declares auxiliaries. The flag comes from the module's definition, not from the
            // parameter.
            if (auxiliaryPolicies.contains (policy) && ! moduleUsesAux)
                report (label + ": DUPLICATE_POLICY " + policy + " in a module without IS_USE_AUX");

            if (parameter.hasAttribute (A::thirdPartyType.name))
            {
                const auto type = parameter.getStringAttribute (A::thirdPartyType.name);

                if (! isDecimal (type) || type.getIntValue() > lastThirdPartyType)
                    report (label + ": THIRD_TYPE \"" + type + "\" is not 0 to 3");
            }

            if (parameter.hasAttribute (A::miniControlType.name))
            {
                namespace V = XDefinitionXMLNames::Values;
                const juce::StringArray kinds { V::miniControlDial, V::miniControlButton, V::miniControlDialButton };
                const auto kind = parameter.getStringAttribute (A::miniControlType.name);

                if (! kinds.contains (kind))
                    report (label + ": MINI_CONTROL_TYPE \"" + kind + "\" is none of " + kinds.joinIntoString (", "));
            }
        }

        void checkDefault (const juce::XmlElement& parameter, int valueType, const juce::String& label)
        {
            // The enumerators match the value types 0, 1 and 2. The other types have no numeric
            // default to compare with a range, so the method returns for them.
            enum { integer, boolean, real };

            if (valueType > real)
                return;

            // The parameter is loaded by the model class itself, so the default, the range and the
            // precision are those the program would work with. The raw text is read as well,
            // because a loaded value no longer shows whether the text was a number.
            XDSPParameterDefinition loaded;
            loaded.XloadXML (&parameter);

            const auto text = parameter.getStringAttribute (A::defaultValue.name);
            const auto& value = loaded.XgetDefaultValue();
            // An absent or empty default is accepted as text. The loaded value still has to lie
            // inside the range, so a range that excludes it is reported.
            bool numeric = text.isEmpty();
            double raw = 0;

            if (valueType == integer)
            {
                numeric = numeric || isSignedDecimal (text);
                raw = (int) value;
            }
            else if (valueType == boolean)
            {
                // Only these two digits are accepted for a boolean, so "TRUE" is reported as no
                // number of its type.
                numeric = numeric || text == "0" || text == "1";
                raw = (bool) value ? 1 : 0;
            }
            else
            {
                // Judges the characters and asks for at least one digit. "1.5e2" passes, while "."
                // and "e" do not.
                numeric = numeric || (text.containsOnly ("0123456789+-.eE") && text.containsAnyOf ("0123456789"));
                // Brings the real value to the raw scale of the limits. A default of 1.25 with a
                // precision of 2 becomes 125 and is compared with D_MIN and D_MAX as they are
                // stored.
                raw = (double) value * std::pow (10.0, (double) loaded.XgetPrecision());
            }

            // The range is looked at only for a default that is a number, so one default gives one
            // message at most. Both limits belong to the range.
            if (! numeric)
                report (label + ": DEFAULT \"" + text + "\" is not a number of its VT");
            else if (raw < loaded.XgetMinimum() || raw > loaded.XgetMaximum())
                report (label + ": DEFAULT \"" + text + "\" lies outside D_MIN..D_MAX (" + juce::String (loaded.XgetMinimum())
                        + ".." + juce::String (loaded.XgetMaximum()) + ")");
        }

        static bool isModuleName (const juce::String& name)
        {
            return name.length() == 8
                && name.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_");
        }

        void checkCategories (const juce::XmlElement& definition, const juce::String& where)
        {
            for (const auto* key : { &A::category1, &A::category2 })
            {
                const auto value = definition.getStringAttribute (key->name);

                // Leaving a category out is allowed, but an attribute that is present must hold a
                // key from the list. Empty text is no key and is reported.
                if (definition.hasAttribute (key->name) && ! XDefinitionCatalogueLint::getCategoryKeys().contains (value))
                    report (where + ": " + key->name + " \"" + value + "\" is no category key");
            }
        }

        void checkOEM (const juce::XmlElement& definition, const juce::String& where)
        {
            const auto oem = definition.getStringAttribute (A::oem.name);

            // An empty or absent text passes. The brand only has to occur somewhere in the text,
            // in this spelling, while the text for every edition must match as a whole.
            if (oem.isNotEmpty() && oem != everyEdition && ! oem.contains (rebadgeBrand))
                report (where + ": OEM \"" + oem + "\" is neither " + everyEdition + " nor names " + rebadgeBrand);
        }

        void checkImage (const juce::XmlElement& definition, const juce::String& where)
        {
            const auto image = definition.getStringAttribute (A::image.name);

            // The pinned icon is let through only in the control-logic library. The same name in a
            // definition of another kind has to exist as a resource.
            if (image.isEmpty() || (current->kind == Manager::XkindCTL && image == pinnedControlLogicImage))
                return;

            if (! resourceExists (image))
                report (where + ": IMAGE \"" + image + "\" names no resource");
        }

        /** Flags and token lists, in the definition and in every element inside it. */
        void checkValues (const juce::XmlElement& element, const juce::String& where)
        {
            // Attributes of the definition itself are shown bare, and those of an element inside
            // it are preceded by its tag, so a message tells the two apart.
            const auto prefix = element.hasTagName (E::definition) ? juce::String() : element.getTagName() + " ";

            for (int i = 0; i < element.getNumAttributes(); ++i)
            {
                const auto name = element.getAttributeName (i);
                const auto value = element.getAttributeValue (i);
                // Finds flags that are missing from the list of names: "True" under an unlisted
                // name still looks like a flag and is reported for its spelling.
                const auto looksLikeFlag = value.equalsIgnoreCase ("TRUE") || value.equalsIgnoreCase ("FALSE");

                if ((looksLikeFlag || getFlagNames().contains (name)) && value != "TRUE" && value != "FALSE")
                    report (where + ": " + prefix + "flag " + name + "=\"" + value + "\" is not TRUE or FALSE");

                if (getTokenListNames().contains (name) && value.containsChar (','))
                    report (where + ": " + prefix + name + "=\"" + value + "\" separates its tokens with commas");
            }

            // The label of the definition is handed down unchanged, so a breach deep inside still
            // names the definition it belongs to.
            for (auto* child : element.getChildIterator())
                checkValues (*child, where);
        }

        const XDefinitionCatalogueLint::ResourceCheck& resourceExists;
        const XDefinitionCatalogueLint::ResourceReader& readResource;
        // Points into the caller's list of documents and is null until the first one is read. It
        // isn't reset after a document, so it means nothing during the later pass.
        const XDefinitionCatalogueLint::Document* current = nullptr;
        // Maps each usable identifier to the resource that had it first, over the libraries of all
        // kinds.
        std::map<int, juce::String> identifiers;
        // The names seen so far for each library kind. The entry for processors is also what the
        // processor lists of DSP modules are checked against.
        std::map<int, std::set<juce::String>> names;
        std::set<juce::String> dspNames;
        // Maps a device's NAME to its label. A multimap, so that two devices sharing a name both
        // keep their label and each is reported if a DSP module has that name too.
        std::multimap<juce::String, juce::String> dravikNames;

        // References into other documents, checked once every document was read:
        // the breach text so far and the DSP module or processor it needs.
        std::set<int> dspIdentifiers;
        std::vector<std::pair<juce::String, int>> moduleReferences;
        std::vector<std::pair<juce::String, juce::String>> processorReferences;

        // Keeps the two processor lists as written, since the later pass searches them for a
        // bracketed name and needs no split list.
        struct FIRModule { juce::String text, supported, excluded; };
        std::vector<FIRModule> firModules;
        std::set<juce::String> compactProcessors;

        // Devices and what their references need.
        struct Device { juce::String qualified; int identifier; std::unique_ptr<juce::XmlElement> definition; };
        // Each device owns a copy of its XML element. The parsed tree ends with lintDocument, so a
        // pointer into it would dangle by the time checkDevice runs.
        std::vector<Device> devices;
        // Maps a processor's NAME to its sampling-rate indices. A processor without rates still
        // has an entry, with an empty set.
        std::map<juce::String, std::set<int>> processorRates;
        std::map<juce::String, int> boardRates;
        std::set<int> boardIdentifiers;
        std::set<int> protocolIdentifiers;
        std::map<int, juce::String> bootIDs;
        std::vector<std::pair<juce::String, juce::String>> modelNames;
        std::vector<std::pair<juce::String, juce::String>> boardTypes;

        struct Exclusion { juce::String text; int module; int excluded; };
        // Maps a module's identifier to the modules it excludes. The later pass looks up the other
        // side of each pair here.
        std::map<int, std::set<int>> exclusions;
        std::vector<Exclusion> exclusionReferences;
    };
}

//==============================================================================
const juce::StringArray& XDefinitionCatalogueLint::getCategoryKeys()
{
    // In the component library's order; VESKO and LENNA_RUSK are the two
    // product lines that sort with the maker's own series.
    static const juce::StringArray keys {
        "Tavrin", "DRAVIK", "VESKO", "TAVRIN_IO", "HALVORAN", "ZUV", "KIV", "LENNA_RUSK", "PROCESSOR",
        "AUDIO_PROCESSOR", "VIDEO_PROCESSOR", "DANTE_INTERFACE", "MIXING_DEVICE", "AMPLIFIER", "MIC", "SPEAKER",
        "MEDIA_CENTER", "CONTROL", "NETWORK", "CONFERENCING", "SPECIAL_PURPOSE", "SIGNALS", "AUDIO_METERS", "DELAYS",
        "EQUALIZERS", "FILTERS", "MIXERS", "DYNAMICS", "GENERATORS", "LOGICS", "CONTROLS", "SLIDERS", "TOGGLES",
        "METERS", "DIALS", "3RD_PARTY_CONTROL", "CTL_NETWORKIO", "CTL_LOGICS", "CTL_PERCENTS", "CTL_NUMERICS",
        "CTL_BINARYS", "CTL_CONVERTORS", "CTL_FEEDBACK", "CTL_UI", "CTL_SCRIPT", "USER_DEFINED", "DRAWING_ELEMENTS",
        "IMAGE_ELEMENTS", "OTHERS", "HIDDEN"
    };

    return keys;
}

// Loads each library document from the embedded resources and takes the order and the library
// kinds from the manager's table.
std::vector<XDefinitionCatalogueLint::Document> XDefinitionCatalogueLint::getShippedDocuments()
{
    std::vector<Document> documents;

    for (const auto& entry : Manager::XgetLibraryDocuments())
    {
        std::int32_t size = 0;
        const auto* data = XEmbeddedResources::XgetNamedResource (entry.resourceName, size);
        // A missing resource becomes a document with empty bytes instead of being dropped.
        // checkFrame then refuses it, so the gap shows up among the breaches.
        documents.push_back ({ entry.resourceName, entry.kind, data != nullptr ? std::string (data, (size_t) size) : std::string() });
    }

    return documents;
}

juce::StringArray XDefinitionCatalogueLint::lint (const std::vector<Document>& documents, const ResourceCheck& resourceExists)
{
    // For callers that have no layouts to offer: this reader finds nothing, so a CHILD that would
    // need its resource is reported. The temporary reader lives until the call returns, as long as
    // the Linter refers to it.
    return lint (documents, resourceExists, [] (const juce::String&) { return std::optional<std::string>(); });
}

juce::StringArray XDefinitionCatalogueLint::lint (const std::vector<Document>& documents, const ResourceCheck& resourceExists,
                                                  const ResourceReader& readResource)
{
    // A new Linter for each call, so nothing that one run remembers can turn up as a repeat in the
    // next.
    Linter linter (resourceExists, readResource);

    for (const auto& document : documents)
        linter.lintDocument (document);

    // Must stay behind the loop. Run any earlier, it would report references to definitions in
    // documents not yet read.
    linter.lintAcrossLibraries();
    return linter.breaches;
}

juce::StringArray XDefinitionCatalogueLint::lint (const std::vector<Document>& documents)
{
    // Connects both callbacks to the embedded resources. The first asks only whether a name exists
    // and ignores the size that the lookup fills in.
    return lint (documents, [] (const juce::String& resourceName)
    {
        std::int32_t size = 0;
        return XEmbeddedResources::XgetNamedResource (resourceName.toRawUTF8(), size) != nullptr;
    },
    [] (const juce::String& resourceName)
    {
        std::int32_t size = 0;
        const auto* data = XEmbeddedResources::XgetNamedResource (resourceName.toRawUTF8(), size);
        // Copies the bytes by their size, so the result doesn't depend on a terminating zero. A
        // missing resource gives nothing, which checkChild can tell from one that exists but is
        // empty.
        return data != nullptr ? std::optional<std::string> (std::string (data, (size_t) size)) : std::nullopt;
    });
}
