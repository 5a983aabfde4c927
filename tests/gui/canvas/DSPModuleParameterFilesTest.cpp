/*
 * Tests saving a module's parameter values to a file, reading them back, and loading filter
 * coefficients from a text file. File choosers and message boxes are scripted: a test queues its
 * answers in `boxes`, triggers the action on the view, and then checks the boxes shown, the stored
 * values and the undo buffer. Menu items 85 and 86 export and import, while the coefficient load
 * is started by writing a property of the view. A load or import that succeeds must be revertible
 * by one undo.
 */
#include "SchematicBlockTestObjects.h"

#include "XTemporaryFolder.h"

#include "foundation/XFileHelpers.h"

using namespace SchematicTestModules;

namespace
{
    constexpr juce::uint32 levelKey = 2u << 24;

    class DSPModuleFiles : public DSPBlockFixture
    {
    protected:
        int levelOf (XDSPModuleComponent& module)
        {
            juce::var value;
            EXPECT_TRUE (module.XgetCurrentValue (levelKey, value));
            return (int) value;
        }

        /** A file of that many comma-separated numbers. */
        juce::File numbersFile (int count)
        {
            // The values run 0, 0.25, 0.5 and so on, joined without a trailing comma, so the
            // number of entries is exactly `count`. The count is also in the file name: 100 gives
            // taps100.txt.
            juce::StringArray numbers;

            for (int i = 0; i < count; ++i)
                numbers.add (juce::String (0.25 * i));

            auto file = folder.getFolder().getChildFile ("taps" + juce::String (count) + ".txt");
            EXPECT_TRUE (file.replaceWithText (numbers.joinIntoString (",")));
            return file;
        }

        /** A loader whose FIR size index is 1 (128 taps). */
        XDSPModuleComponent& loaderOfSizeOne()
        {
            auto& loader = addModule (coefficientLoader, 1);
            EXPECT_TRUE (loader.XsetPropertyValue (XDSPModuleComponent::coefficientFrequencyRow, 1));
            // Setting the size may leave an undo step; clearing the buffer here lets the tests
            // take an empty buffer as proof that a load was one step, or none.
            project->XclearUndoBuffer();
            return loader;
        }

        // Returns -1 when there is no binary block, which keeps that case apart from an empty
        // block of 0 bytes.
        static juce::int64 storedBytes (XDSPModuleComponent& module)
        {
            juce::var block;

            if (! module.XgetCurrentValue (XCompilableComponent::moduleDataBlockKey, block) || block.getBinaryData() == nullptr)
                return -1;

            return (juce::int64) block.getBinaryData()->getSize();
        }

        XTemporaryFolder folder;
    };
}

//==============================================================================
TEST_F (DSPModuleFiles, ExportAddsTheExtensionWritesTheModulesValuesAndSaysWhere)
{
    auto& module = addModule (gain, 1);
    ASSERT_TRUE (module.XsetCurrentValue (levelKey, 33));
    auto& view = show (module);
    // The chosen name has no extension, so the file found below as mod.dspxml shows that the
    // export added it.
    boxes.fileAnswers.push_back (folder.getFolder().getChildFile ("mod"));

    view.XperformPopupAction (85);

    ASSERT_EQ (boxes.fileChoices.size(), 1u);
    EXPECT_EQ (boxes.fileChoices[0].mode, XMessageBoxPresenter::FileMode::save);
    EXPECT_EQ (boxes.fileChoices[0].title, messageRow (288));
    EXPECT_EQ (boxes.fileChoices[0].pattern, "*.dspxml");

    const auto written = folder.getFolder().getChildFile ("mod.dspxml");
    ASSERT_TRUE (written.existsAsFile());
    const auto text = written.loadFileAsString();
    EXPECT_TRUE (text.contains ("XML_TYPE=\"12\""));
    EXPECT_TRUE (text.contains ("<DSP_PARAMETER "));
    EXPECT_TRUE (text.contains ("DSP_DEF_NAME=\"Gain\""));
    EXPECT_TRUE (text.contains ("ID=\"1000\""));

    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::information);
    EXPECT_EQ (boxes.shown[0].message, messageRow (289) + written.getFullPathName());
}

TEST_F (DSPModuleFiles, ImportTellsTheEditorFirstAndTakesTheValuesOfTheSameKindOfModule)
{
    auto& source = addModule (gain, 1);
    ASSERT_TRUE (source.XsetCurrentValue (levelKey, 61));
    const auto file = folder.getFolder().getChildFile ("same.dspxml");
    juce::String error;
    // Exports straight from the model and not through a view, so that the boxes and the journal
    // hold just what the import causes.
    ASSERT_TRUE (source.XexportCurrentValueToFile (file, error)) << error;

    auto& target = addModule (gain, 1);
    auto& view = show (target);
    boxes.fileAnswers.push_back (file);
    // The hook runs while the editor is being told. The target must still have its starting value
    // 5 at that moment and 61 after the action, which fixes the order of the two steps.
    listener.duringCall = [&] (const juce::String& call)
    {
        if (call == "edit")
        {
            EXPECT_EQ (levelOf (target), 5) << "the editor hears of the import before the file is read";
        }
    };

    view.XperformPopupAction (86);

    EXPECT_EQ (journal, juce::StringArray { "editor edit" });
    EXPECT_EQ (boxes.fileChoices.at (0).mode, XMessageBoxPresenter::FileMode::open);
    EXPECT_EQ (levelOf (target), 61);
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, messageRow (290));
    project->XperformUndoAction();
    EXPECT_EQ (levelOf (target), 5) << "the import undone in one step";
    EXPECT_TRUE (project->XisUndoBufferEmpty());
}

TEST_F (DSPModuleFiles, AFileOfAModuleWithOtherGroupsIsRefusedAndChangesNothing)
{
    auto& source = addModule (gain, 1);
    const auto file = folder.getFolder().getChildFile ("two.dspxml");
    // Changed before the export, so the file describes 2 input channels while the target keeps its
    // default shape.
    ASSERT_TRUE (source.XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 2));
    juce::String error;
    ASSERT_TRUE (source.XexportCurrentValueToFile (file, error)) << error;

    auto& target = addModule (gain, 1);
    // 17 differs from the default 5 and was not given to the source, so an overwritten value and a
    // reset one would both be noticed.
    ASSERT_TRUE (target.XsetCurrentValue (levelKey, 17));
    auto& view = show (target);
    boxes.fileAnswers.push_back (file);

    view.XperformPopupAction (86);

    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::warning);
    EXPECT_EQ (boxes.shown[0].message, messageRow (292));
    EXPECT_EQ (levelOf (target), 17);
}

TEST_F (DSPModuleFiles, NoChosenFileDoesNothing)
{
    auto& view = show (addModule (gain, 1));

    // No file answer is queued, which stands for a cancelled chooser. Neither action may then show
    // a box or tell the editor.
    view.XperformPopupAction (85);
    view.XperformPopupAction (86);

    EXPECT_TRUE (boxes.shown.empty());
    EXPECT_TRUE (journal.isEmpty());
}

//==============================================================================
TEST_F (DSPModuleFiles, CoefficientsUpToTheSizesTapsAreStoredAsOneUndoStep)
{
    auto& loader = loaderOfSizeOne();
    auto& view = show (loader);
    boxes.fileAnswers.push_back (numbersFile (100));

    // Writing this property works as a command: it asks the question, opens the chooser and reads
    // the file.
    view.XsetPropertyValue (XGUIDSPModuleComponent::loadCoefficientsProperty, 0);

    // The question comes first, then the chooser, then the result. No answer is queued for the
    // question, and the load goes on, so the scripted presenter takes that as a yes.
    ASSERT_EQ (boxes.shown.size(), 2u);
    EXPECT_EQ (boxes.shown[0].icon, XMessageBoxPresenter::Icon::question);
    EXPECT_EQ (boxes.shown[0].message, messageRow (405) + "128" + messageRow (406));
    EXPECT_EQ (boxes.fileChoices.at (0).title, guiRow (847));
    EXPECT_EQ (boxes.fileChoices.at (0).pattern, "*");
    EXPECT_EQ (boxes.shown[1].icon, XMessageBoxPresenter::Icon::information);
    EXPECT_EQ (boxes.shown[1].message, messageRow (408) + "100");
    // 100 coefficients in 400 bytes are 4 bytes each. The file's own count is stored, with no
    // padding up to the 128 taps.
    EXPECT_EQ (storedBytes (loader), 400);
    project->XperformUndoAction();
    EXPECT_NE (storedBytes (loader), 400) << "the load undone in one step";
    EXPECT_TRUE (project->XisUndoBufferEmpty());
}

TEST_F (DSPModuleFiles, TooManyCoefficientsShowTheReadersMessageAndStoreNothing)
{
    auto& loader = loaderOfSizeOne();
    const auto before = storedBytes (loader);
    auto& view = show (loader);
    // One number more than the 128 taps that size index 1 allows.
    const auto file = numbersFile (129);
    boxes.fileAnswers.push_back (file);

    view.XsetPropertyValue (XGUIDSPModuleComponent::loadCoefficientsProperty, 0);

    juce::MemoryBlock unused;
    juce::String readerMessage;
    // Calls the reader directly with the same file and limit to obtain its message, so the test
    // checks that the text is passed on unchanged without repeating its wording.
    ASSERT_FALSE (XUtility::XloadFIRCoefficientsFile (file, unused, 128, readerMessage));
    ASSERT_EQ (boxes.shown.size(), 2u);
    EXPECT_EQ (boxes.shown[1].icon, XMessageBoxPresenter::Icon::warning);
    EXPECT_EQ (boxes.shown[1].message, readerMessage);
    EXPECT_EQ (storedBytes (loader), before);
    EXPECT_TRUE (project->XisUndoBufferEmpty());
}

TEST_F (DSPModuleFiles, CancellingTheQuestionOrASizeOutsideTheTableLoadsNothing)
{
    auto& loader = loaderOfSizeOne();
    auto& view = show (loader);

    // Declines the question, so that one box is shown and no chooser opens.
    boxes.answers.push_back (false);
    view.XsetPropertyValue (XGUIDSPModuleComponent::loadCoefficientsProperty, 0);
    EXPECT_EQ (boxes.shown.size(), 1u);
    EXPECT_TRUE (boxes.fileChoices.empty());

    // One index above the size table and one below it. The question names a tap count, and there
    // is none for these, so not even the question may appear.
    for (int sizeIndex : { 12, -1 })
    {
        boxes.shown.clear();
        // The model accepts an index outside the table, so the check has to happen when the load
        // is started.
        ASSERT_TRUE (loader.XsetPropertyValue (XDSPModuleComponent::coefficientFrequencyRow, sizeIndex));
        view.XsetPropertyValue (XGUIDSPModuleComponent::loadCoefficientsProperty, 0);
        EXPECT_TRUE (boxes.shown.empty()) << sizeIndex;
    }
}
