// One round of a compiled control schematic through the runtime driver: a
// button toggled every round feeds a chain of 256 two-input AND gates, so every
// block is processed and reports each round; beside the same block calls made
// by a bare loop over the compile order, which is the least any driver does.

#include "support/PairedTiming.h"

#include "controllogic/ControlSchematicRunner.h"
#include "controllogic/XCTLCompilableComponent.h"
#include "controllogic/XCTLLogicGateComponents.h"
#include "controllogic/XControlLogicClasses.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XDSPTargetPath.h"
#include "model/XModelClasses.h"
#include "model/XObjectClassRegistry.h"
#include "schematic/XSchematicClasses.h"

#include <vector>

namespace
{
    // The button writes buffer 1 and the last gate writes buffer 257, so arrays indexed by buffer
    // need chainLength + 2 = 258 entries, with entry 0 unused.
    constexpr int chainLength = 256;
    constexpr int gateTypeID = 800100;
    constexpr int buttonTypeID = 800702;

    /** A button: each parameter set becomes its output. */
    class BenchButton final : public XCTLCompilableComponent
    {
    public:
        void XinitializeProcessControl() override
        {
            // The path includes the component ID, so XsetComponentID has to come before
            // initialisation, as it does in build(). The last four numbers, 9/255/0/0, also end
            // the path by which controlRound addresses the button.
            outputPath = XUtility::XgenerateDSPTargetPath (1, XgetModuleDefinitionName(), XgetComponentID(), 9, 255, 0, 0);
            XCTLCompilableComponent::XinitializeProcessControl();
        }

        void XupdateControlParameter (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterId,
                                      const juce::String& value) override
        {
            // Only the exact text "1" switches the button on; any other value switches it off.
            state = value == "1";
            XCTLCompilableComponent::XupdateControlParameter (channel, aux, parameterId, value);
        }

        // Reports in every round, whether or not the state moved. One path and one text are added
        // together, so that equal indexes belong to each other. The path is added as a pointer to
        // the member, so the block must outlive the use of the list.
        void XprocessControlModule (juce::var* const* values, juce::uint8* valid, juce::uint8* changed,
                                    juce::int32 reserved, juce::Array<const juce::String*>& paths,
                                    juce::StringArray& texts) override
        {
            const juce::ScopedLock lock (getBlockLock());
            const auto buffer = getOutputBuffer (0);
            *values[buffer] = state;
            valid[buffer] = 1;
            changed[buffer] = 1;
            paths.add (&outputPath);
            texts.add (state ? "1" : "0");
            XCTLCompilableComponent::XprocessControlModule (values, valid, changed, reserved, paths, texts);
        }

        bool state = false;
        juce::String outputPath;
    };

    // Gives null when the type ID yields no object or one of another class. Ownership is released
    // only after the cast has been checked, so a rejected object is still deleted by created.
    template <typename BlockType>
    std::unique_ptr<BlockType> make (int typeID)
    {
        auto created = XBaseObject::XcreateObject (typeID);

        if (dynamic_cast<BlockType*> (created.get()) == nullptr)
            return {};

        return std::unique_ptr<BlockType> (static_cast<BlockType*> (created.release()));
    }

    /** The button (buffer 1) and the chain: gate k reads buffer k twice and writes k + 1. */
    struct Schematic
    {
        bool build()
        {
            auto source = make<BenchButton> (buttonTypeID);

            if (source == nullptr)
                return false;

            source->XreConstructIOPointsFromDefinition();
            source->XsetComponentID (1);
            source->setOutputBuffer (0, 1);
            // The raw pointer is taken before release() empties source; from then on blocks owns
            // the button, and the pointer is good for as long as blocks keeps it.
            button = source.get();
            blocks.add (source.release());

            // The blocks are stored in the order the signal flows, so a toggle crosses the whole
            // chain in one pass. Gate 1 gets component ID 2, since the button has 1, reads buffer
            // 1 and writes buffer 2; gate 256 gets ID 257 and writes buffer 257.
            for (int k = 1; k <= chainLength; ++k)
            {
                auto gate = make<XCTLAND____CComponent> (gateTypeID);

                if (gate == nullptr)
                    return false;

                gate->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 2);
                gate->XsetComponentID ((juce::uint16) (k + 1));
                gate->setDynamicID ((juce::uint16) k);
                // With both inputs on one buffer an AND gate passes its input on, so a toggle
                // reaches the end of the chain.
                gate->setInputBuffer (0, k);
                gate->setInputBuffer (1, k);
                gate->setOutputBuffer (0, k + 1);
                blocks.add (gate.release());
            }

            return true;
        }

        juce::Array<XCTLCompilableComponent*> pointers() const
        {
            return juce::Array<XCTLCompilableComponent*> (blocks.begin(), blocks.size());
        }

        juce::OwnedArray<XCTLCompilableComponent> blocks;
        BenchButton* button = nullptr;
    };

    /** The bare loop: the same calls in compile order over arrays of its own. */
    struct BareLoop
    {
        explicit BareLoop (const Schematic& schematicToRun) : schematic (schematicToRun)
        {
            // The addresses stay good because store gets its full size before this body runs and
            // is never resized.
            for (auto& value : store)
                pointers.push_back (&value);

            for (auto* block : schematic.blocks)
                block->XinitializeProcessControl();
        }

        void round (bool state)
        {
            schematic.button->XupdateControlParameter (255, 0, 0, state ? "1" : "0");
            // clearQuick keeps the storage for the next round; without clearing, the lists would
            // grow with each round.
            paths.clearQuick();
            texts.clearQuick();

            for (auto* block : schematic.blocks)
                block->XprocessControlModule (pointers.data(), valid.data(), changed.data(), 0, paths, texts);

            // The change marks last one round, so they are wiped for the next; the valid marks are
            // kept.
            std::fill (changed.begin(), changed.end(), (juce::uint8) 0);
        }

        const Schematic& schematic;
        std::vector<juce::var> store = std::vector<juce::var> (chainLength + 2);
        std::vector<juce::var*> pointers;
        std::vector<juce::uint8> valid = std::vector<juce::uint8> (chainLength + 2, 0);
        std::vector<juce::uint8> changed = std::vector<juce::uint8> (chainLength + 2, 0);
        juce::Array<const juce::String*> paths;
        juce::StringArray texts;
    };

    bool prepareClasses()
    {
        XregisterModelClasses();
        XregisterSchematicClasses();
        XregisterControlLogicClasses();
        // build() depends on this factory: make<BenchButton> gives null unless creating
        // buttonTypeID yields a BenchButton.
        XObjectClassRegistry::XregisterClass ("XCTLUIMBTN_CComponent", [] (XBaseObject*, void*) -> std::unique_ptr<XBaseObject>
        {
            return std::make_unique<BenchButton>();
        });

        // Without the user's custom protocol file the load answers false; the
        // block library loads all the same.
        auto& manager = XDefinitionLibraryManager::XgetInstance();
        manager.XsetDocumentSource (XDefinitionDocumentSource::XgetEmbeddedDocuments());
        manager.XloadDefinitionLibraries();
        return manager.XgetLibraryDefinitionList (XDefinitionLibraryManager::XkindCTL).contains (gateTypeID);
    }

    void controlRound (benchmark::State& state)
    {
        // Runs once per process, however often the library calls this function to settle its
        // iteration count; a failure is remembered too.
        static const bool loaded = prepareClasses();
        Schematic measured, baseline;

        if (! loaded || ! measured.build() || ! baseline.build())
        {
            HarborlineBench::failBenchmark (state, "the block definitions did not load");
            return;
        }

        int reports = 0;
        ControlSchematicRunner runner (measured.pointers(), chainLength + 1,
                                       [&reports] (const juce::StringArray& paths, const juce::StringArray&) { reports += paths.size(); });

        if (runner.prepare().failed())
        {
            HarborlineBench::failBenchmark (state, "the runner refused the schematic");
            return;
        }

        BareLoop bare (baseline);
        PairedTiming timing (state);
        bool on = false;

        for (auto _ : state)
        {
            // Toggled before both rounds, so the two drivers get the same new value: true in the
            // first iteration, false in the second.
            on = ! on;
            runner.setParameter ("/CTL/UIMBTN_C/1/9/255/0/0", on ? "1" : "0");
            timing.measure ([&runner] { runner.runRound(); });
            timing.baseline ([&bare, on] { bare.round (on); });
        }

        if (reports == 0)
            HarborlineBench::failBenchmark (state, "no round reported anything");

        runner.stop();
        timing.reportTime();
        // An item is one block processed: 256 gates and the button make 257 an iteration.
        state.SetItemsProcessed (state.iterations() * (chainLength + 1));
    }
}

BENCHMARK (controlRound)->UseManualTime()->Unit (benchmark::kMicrosecond);
