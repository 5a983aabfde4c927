// Building and ordering a large control schematic: 4,096 logic gates added to
// a control schematic one by one, and the compile order of a chain of 4,096
// gates (each gate feeding the next). The baseline of each is the same work
// done on schematics of 256 gates, sixteen times over: a time_ratio near 1
// means the cost grows with the number of gates alone, near 16 that it grows
// with their square.

#include "support/PairedTiming.h"

#include "controllogic/XCTLCompilableComponent.h"
#include "controllogic/XControlLogicClasses.h"
#include "controllogic/XControlSchematicContainer.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XIO.h"
#include "model/XModelClasses.h"
#include "schematic/XSchematicClasses.h"

#include <memory>
#include <vector>

namespace
{
    // largeCount has to stay a multiple of smallCount: 4,096 / 256 = 16 small schematics then hold
    // exactly as many gates as the large one.
    constexpr int largeCount = 4096;
    constexpr int smallCount = 256;
    constexpr int gateTypeID = 800100;
    constexpr int controlSchematicTypeID = 130022;

    // Both benchmarks here call this through a static of their own, so it can run twice. Each step
    // first tests whether its result is already there, so a call after a successful one neither
    // registers nor loads again.
    bool prepareGates()
    {
        // The round benchmark may have registered the classes already, with a button of its own.
        if (XBaseObject::XcreateObject (gateTypeID) == nullptr)
        {
            XregisterModelClasses();
            XregisterSchematicClasses();
            XregisterControlLogicClasses();
        }

        auto& manager = XDefinitionLibraryManager::XgetInstance();

        if (! manager.XgetLibraryDefinitionList (XDefinitionLibraryManager::XkindCTL).contains (gateTypeID))
        {
            manager.XsetDocumentSource (XDefinitionDocumentSource::XgetEmbeddedDocuments());
            manager.XloadDefinitionLibraries();
        }

        // The load's own answer is not used; what counts is whether the gate's definition is in
        // the list afterwards.
        return manager.XgetLibraryDefinitionList (XDefinitionLibraryManager::XkindCTL).contains (gateTypeID);
    }

    template <typename Type>
    std::unique_ptr<Type> create (int typeID, XBaseObject* parent)
    {
        auto created = XBaseObject::XcreateObject (typeID, parent);

        if (dynamic_cast<Type*> (created.get()) == nullptr)
            return {};

        return std::unique_ptr<Type> (static_cast<Type*> (created.release()));
    }

    /** A control schematic and gates made for it, not yet added, laid out in rows. */
    struct PreparedGates
    {
        // Stops at the first gate that cannot be made and leaves gates short, which isReady() then
        // shows; without a schematic the loop does not run at all.
        explicit PreparedGates (int count)
        {
            schematic = create<XControlSchematicContainer> (controlSchematicTypeID, nullptr);

            for (int i = 0; schematic != nullptr && i < count; ++i)
            {
                auto gate = create<XCTLCompilableComponent> (gateTypeID, schematic.get());

                if (gate == nullptr)
                    return;

                // Rows of 64: gate 65 falls in column 1 of row 1, at (220, 190). Placing a gate
                // and building its points happen here, so that timing addAll() covers the adding
                // alone.
                gate->setPosition (100 + (i % 64) * 120, 100 + (i / 64) * 90);
                gate->XreConstructIOPointsFromDefinition();
                gates.push_back (std::move (gate));
            }
        }

        bool isReady (int count) const { return schematic != nullptr && (int) gates.size() == count; }

        // Works once: the gates are moved into the schematic, and only empty pointers stay behind
        // in the vector. Its size does not change, so isReady() still answers true after this.
        void addAll()
        {
            for (auto& gate : gates)
                schematic->XaddChild (std::move (gate));
        }

        /** Output 0 of each added gate feeds input 0 of the next. */
        bool chain()
        {
            // Has to follow addAll(), because it walks the schematic's children rather than the
            // gates vector; with no children it links nothing and still answers true. The first
            // gate has no predecessor, so 4,096 gates get 4,095 links.
            XCTLCompilableComponent* previous = nullptr;

            int index = 0;

            while (auto* child = schematic->XgetNextChild (index))
            {
                auto* gate = dynamic_cast<XCTLCompilableComponent*> (child);

                if (gate == nullptr)
                    return false;

                if (previous != nullptr && previous->XgetOutputPoint (0)->XcreateNewOutputLink (
                                               previous->XgetComponentID(), 0, gate->XgetComponentID(), 0) == nullptr)
                    return false;

                previous = gate;
            }

            return true;
        }

        bool order()
        {
            int level = 0;
            juce::String errors;
            return schematic->XvalidateControlSchematic (level, errors);
        }

        std::unique_ptr<XControlSchematicContainer> schematic;
        std::vector<std::unique_ptr<XCTLCompilableComponent>> gates;
    };

    void controlSchematicAdd (benchmark::State& state)
    {
        static const bool prepared = prepareGates();

        if (! prepared)
            return HarborlineBench::failBenchmark (state, "the block definitions did not load");

        PairedTiming timing (state);

        // Adding uses the gates up, so each iteration makes fresh ones. Making and destroying them
        // stays outside the two timed calls.
        for (auto _ : state)
        {
            std::vector<std::unique_ptr<PreparedGates>> small;

            for (int k = 0; k < largeCount / smallCount; ++k)
                small.push_back (std::make_unique<PreparedGates> (smallCount));

            PreparedGates large (largeCount);

            if (! large.isReady (largeCount) || ! small.back()->isReady (smallCount))
                return HarborlineBench::failBenchmark (state, "the gates could not be made");

            timing.baseline ([&] { for (auto& s : small) s->addAll(); });
            timing.measure ([&] { large.addAll(); });
        }

        state.SetItemsProcessed (state.iterations() * largeCount);
        timing.reportTime();
    }

    void controlSchematicOrder (benchmark::State& state)
    {
        static const bool prepared = prepareGates();

        if (! prepared)
            return HarborlineBench::failBenchmark (state, "the block definitions did not load");

        // Ordering does not use the schematics up, so one set, made and linked before the timing
        // starts, serves all iterations.
        std::vector<std::unique_ptr<PreparedGates>> small;

        for (int k = 0; k < largeCount / smallCount; ++k)
            small.push_back (std::make_unique<PreparedGates> (smallCount));

        PreparedGates large (largeCount);
        bool ready = large.isReady (largeCount);

        for (auto& s : small)
        {
            // ready also guards chain(), which needs a schematic: && skips the call once anything
            // is missing. addAll() needs no such test, as gates is empty when there is no
            // schematic.
            ready = ready && s->isReady (smallCount);
            s->addAll();
            ready = ready && s->chain();
        }

        large.addAll();

        if (! ready || ! large.chain())
            return HarborlineBench::failBenchmark (state, "the chains could not be made");

        PairedTiming timing (state);
        bool ordered = true;

        for (auto _ : state)
        {
            // order() stands before && so that it runs for each schematic even after a failure;
            // the other way round, a failure would cut the timed work short.
            timing.baseline ([&] { for (auto& s : small) ordered = s->order() && ordered; });
            timing.measure ([&] { ordered = large.order() && ordered; });

            if (! ordered)
                return HarborlineBench::failBenchmark (state, "a chain could not be ordered");
        }

        // Items count the large schematic's gates alone, not the baseline's.
        state.SetItemsProcessed (state.iterations() * largeCount);
        timing.reportTime();
    }
}

BENCHMARK (controlSchematicAdd)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (controlSchematicOrder)->UseManualTime()->Unit (benchmark::kMillisecond);
