/*
 * Drives copy, comparison and save paths with byte blocks of size zero, whose data pointer is
 * null. Each scenario is a free function that builds its own objects and checks its own outcome,
 * and the test at the end runs them in order from a table. Several of them fill the target first
 * or repeat the operation, because dropping held bytes and copying nothing onto nothing are two
 * different cases for the block code.
 */
#include "containers/XControlPanelContainer.h"
#include "foundation/XFileSaving.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "panels/PanelImage.h"
#include "panels/XControlGraphComponent.h"
#include "protocol/XGenericFieldDescription.h"
#include "protocol/XGenericFieldTypes.h"
#include "protocol/XGenericProtocolDescription.h"

#include "XComponentTestObjects.h"
#include "XPanelsTestObjects.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>

// The framework's block copy assignment and comparison hand an empty block's
// null data to memcpy and memcmp: in the sanitizer build each row below that
// reaches one of them ends the process instead of failing quietly.
namespace
{
    constexpr int pcPanelType = 130003;

    // The non-empty counterpart of the empty blocks; the explicit length 3 leaves out the
    // terminating zero of the literal.
    const juce::MemoryBlock someBytes ("\x01\x02\x03", 3);

    // With `{}` as the argument this gives a var that holds a binary block of size zero, which is
    // not the same as a void var.
    juce::var blockValue (const juce::MemoryBlock& bytes)
    {
        return juce::var (bytes);
    }

    /** A PC panel, with a background image when bytes are given. */
    std::unique_ptr<XControlPanelContainer> makePanel (const juce::MemoryBlock& imageBytes = {})
    {
        auto panel = createObjectAs<XControlPanelContainer> (pcPanelType);

        // A null panel is passed on so that the caller can assert on it, and without bytes the
        // panel never goes through XloadXML.
        if (panel != nullptr && ! imageBytes.isEmpty())
        {
            // toBase64Encoding writes JUCE's own form, the byte count, a dot and then the
            // characters, so three bytes start with "3.". Standard base64 text would not fit here.
            auto element = juce::parseXML ("<PC_PANEL BG_IMAGE=\"a.png\" BG_IMAGE_DATA=\""
                                           + imageBytes.toBase64Encoding() + "\"></PC_PANEL>");
            EXPECT_TRUE (panel->XloadXML (*element));
        }

        return panel;
    }

    void copyPanelWithoutImage()
    {
        auto panel = makePanel();
        auto fresh = makePanel();
        auto withImage = makePanel (someBytes);
        ASSERT_TRUE (panel != nullptr && fresh != nullptr && withImage != nullptr);
        // Without this check the emptiness tested at the end could come from an image that was
        // never loaded.
        ASSERT_EQ (withImage->getBackgroundImageData().getSize(), someBytes.getSize());

        // The argument is the target. The first call copies nothing onto nothing, the second has
        // to drop the three bytes already held.
        panel->XobjectClone (*fresh, true);
        panel->XobjectClone (*withImage, true);

        EXPECT_TRUE (fresh->getBackgroundImageData().isEmpty());
        EXPECT_TRUE (withImage->getBackgroundImageData().isEmpty());
    }

    void giveGraphPointEmptyBlocks()
    {
        XControlGraphComponent graph;
        graph.XobjectInitialize();
        const int curve = 9, kind = 11, band = 0;

        // The result tells whether the cell changed: empty onto unset is false, bytes onto empty
        // is true, empty onto bytes is true, and empty onto empty is false again.
        EXPECT_FALSE (graph.XsetGraphPointBlock (curve, kind, band, blockValue ({}))) << "an empty cell stays empty";
        EXPECT_TRUE (graph.XsetGraphPointBlock (curve, kind, band, blockValue (someBytes)));
        EXPECT_TRUE (graph.XsetGraphPointBlock (curve, kind, band, blockValue ({})));
        EXPECT_TRUE (graph.getCellBlock (curve, kind, band)->isEmpty());
        EXPECT_FALSE (graph.XsetGraphPointBlock (curve, kind, band, blockValue ({})));
    }

    void giveControlTheSameEmptyBlockTwice()
    {
        XTestControl control;
        control.XobjectInitialize();
        control.XaddThirdPartyParameterID();
        control.XupdateDSPParameterCache();

        control.XsetControlValue (blockValue ({}));
        // getBinaryData gives null for a var that is not binary, so this tells a kept empty block
        // from a lost value.
        ASSERT_NE (control.XgetDeviceValue().getBinaryData(), nullptr) << "the block is kept as the device value";

        // The held and the new value are now both empty blocks, so this call meets the comparison
        // of two null pointers.
        control.XsetControlValue (blockValue ({}));
        EXPECT_TRUE (control.XgetDeviceValue().getBinaryData()->isEmpty());

        // Real bytes must still get through after the empty ones, or the comparison would be
        // treating blocks of different sizes as equal.
        control.XsetControlValue (blockValue (someBytes));
        EXPECT_EQ (control.XgetDeviceValue().getBinaryData()->getSize(), someBytes.getSize());
    }

    void saveEmptyBlockAsFile()
    {
        XTemporaryFolder folder;
        const auto file = folder.getFolder().getChildFile ("empty.bin");
        const juce::MemoryBlock contents;

        // The writer passes a null pointer with length 0 to the stream, and its bool result is
        // handed back to the save function.
        EXPECT_TRUE (XUtility::XsaveFileAtomically (file, [&contents] (juce::OutputStream& stream)
        {
            return stream.write (contents.getData(), contents.getSize());
        }));

        // getSize also gives 0 for a missing file, so existence needs a check of its own.
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (file.getSize(), 0);
    }

    void copyProtocolWithoutFrameBytes()
    {
        XGenericProtocolDescription source, target;
        juce::String message;
        // The target is filled first, so its emptiness afterwards can only come from the copy.
        ASSERT_TRUE (target.XsetStartBytes ("02", message) && target.XsetStopBytes ("03", message));

        source.XcopyTo (target);
        source.XcopyTo (target);

        EXPECT_TRUE (target.getStartBytes().isEmpty());
        EXPECT_TRUE (target.getStopBytes().isEmpty());
    }

    void copyFieldWithoutDefinedValue()
    {
        XGenericFieldDescription source, target;
        target.XsetFieldType (X_FIELD_UINT8);
        target.XsetDefinedValue ("7");
        ASSERT_FALSE (target.getDefinedValue().isEmpty());

        source.XcopyTo (&target);

        EXPECT_TRUE (target.getDefinedValue().isEmpty());
    }

    void copyThirdPartyParameterWithoutCommands()
    {
        XDSP3rdPartyParameterID source, target;

        target.XcopyFrom (source);
        target.XcopyFrom (source);

        EXPECT_TRUE (target.getWriteBytes().isEmpty());
        EXPECT_TRUE (target.getReadBytes().isEmpty());
        EXPECT_TRUE (target.getReadResultBytes().isEmpty());
    }

    void copyPanelImageWithoutBytes()
    {
        PanelImage empty, held;
        held.data = someBytes;

        held = empty;
        EXPECT_TRUE (held.data.isEmpty());

        held.data = someBytes;
        // Going through a reference makes this a self-assignment that compilers do not warn about
        // as they may for `held = held`.
        const auto& same = held;
        held = same;
        EXPECT_EQ (held.data, someBytes) << "a copy onto itself keeps the bytes";
    }
}

//==============================================================================
TEST (EmptyByteBlocks, EveryCopyAndComparisonOfAnEmptyBlockGoesThrough)
{
    struct Case { const char* name; std::function<void()> run; };
    const Case cases[] =
    {
        { "a panel copied without a background image (a device's Copy)", copyPanelWithoutImage },
        { "a graph point given empty blocks from the device", giveGraphPointEmptyBlocks },
        { "a control given the same empty block twice by the device", giveControlTheSameEmptyBlockTwice },
        { "an empty block saved as a file", saveEmptyBlockAsFile },
        { "a protocol copied without start and stop bytes", copyProtocolWithoutFrameBytes },
        { "a message field copied without a defined value", copyFieldWithoutDefinedValue },
        { "a third-party parameter copied without command bytes", copyThirdPartyParameterWithoutCommands },
        { "a panel image copied without bytes", copyPanelImageWithoutBytes },
    };

    for (const auto& c : cases)
    {
        // The trace adds the row's name to failures inside the scenario. A failed ASSERT leaves
        // only that scenario's function, so the next row still runs.
        SCOPED_TRACE (c.name);
        c.run();
    }
}
