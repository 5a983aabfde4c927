/*
 * Checks how numeric and logic module components take their range from a control that is bound to
 * a library parameter. BoundControl installs a one-module library, fills in an identifier and
 * binds it to a test control. Each test then passes that control to a module component and reads
 * back the UI range as reals and the DSP range as raw integers.
 */
#include "controllogic/XCTLIOModuleComponent.h"
#include "model/XDSPTavrinParameterID.h"
#include "panels/XControlBaseComponent.h"

#include "XPanelsTestObjects.h"
#include "XScopedDefinitionLibraries.h"

#include <gtest/gtest.h>

namespace
{
    // Module GAIN___0: 1 "Gain" -20.0..10.0 dB in tenths, 2 "Mode" 0..1, 3 "Range" 0..2.
    const juce::String moduleLibrary =
        "<DEFINITION ID=\"70\" NAME=\"GAIN___0\" DESC=\"Gain\">"
        "<DSP_PARAMETER ID=\"1\" NAME=\"Gain\" DEFAULT=\"-15\" D_MIN=\"-200\" D_MAX=\"100\" D_STEP=\"1\""
        " PRECISION=\"1\" UNIT=\"dB\" MODTYPE=\"1\"/>"
        "<DSP_PARAMETER ID=\"2\" NAME=\"Mode\" DEFAULT=\"1\" D_MIN=\"0\" D_MAX=\"1\" D_STEP=\"1\"/>"
        "<DSP_PARAMETER ID=\"3\" NAME=\"Range\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"2\" D_STEP=\"1\"/>"
        "</DEFINITION>";

    struct BoundControl
    {
        explicit BoundControl (int parameter)
        {
            control.XobjectInitialize();
            std::unique_ptr<XDSPParameterID> id = std::make_unique<XDSPTavrinParameterID>();
            id->XsetModuleName ("GAIN___0");
            id->XsetParamID ((juce::uint8) parameter);
            id->XsetModType (3);
            // The result is kept for the tests to assert, because a fatal gtest assertion cannot
            // be used in a constructor.
            bound = control.XupdateDSPParameterCache (id);
        }

        // Declared before the control, so the definitions are installed before it is built and
        // outlive it.
        XScopedDefinitionLibraries libraries { std::map<juce::String, juce::String> {
            { "TavrinDSPComponentConf_xml", moduleLibrary } } };
        XTestControl control;
        bool bound = false;
    };
}

//==============================================================================
TEST (ControlBaseIOModuleRange, NumericModuleTakesTheControlsNarrowedRangeAsReals)
{
    BoundControl f (1);
    ASSERT_TRUE (f.bound);
    // In tenths, the maximum is the smaller of 100 and 50, giving 5.0; the minimum is the larger
    // of -200 and -300, giving -20.0; the step is the larger of 1 and 2, giving 0.2. The DSP
    // limits stay at the definition's 100 and -200.
    f.control.XsetMaximumValue (50);
    f.control.XsetMinimumValue (-300);
    f.control.XsetStepValue (2);

    XCTLNumericIOModuleComponent module;
    ASSERT_TRUE (module.XsetRangeFromControl (&f.control));
    EXPECT_DOUBLE_EQ (module.getUIMaximum(), 5.0) << "the smaller of the definition's and the control's maximum";
    EXPECT_DOUBLE_EQ (module.getUIMinimum(), -20.0) << "the larger of the two minimums";
    EXPECT_DOUBLE_EQ (module.getUIStep(), 0.2) << "the control's step when it is the larger";
    EXPECT_EQ (module.getDSPMaximum(), 100);
    EXPECT_EQ (module.getDSPMinimum(), -200);
}

TEST (ControlBaseIOModuleRange, LogicModuleTakesOnlyAOneStepDefinition)
{
    // Parameter 3 runs 0..2, two steps, and parameter 2 runs 0..1, the single step that a logic
    // module accepts.
    BoundControl threeValues (3), twoValues (2);
    ASSERT_TRUE (threeValues.bound);
    ASSERT_TRUE (twoValues.bound);

    XCTLLogicIOModuleComponent module;
    EXPECT_FALSE (module.XisControlCompatible (&threeValues.control)) << "0..2";
    EXPECT_FALSE (module.XsetRangeFromControl (&threeValues.control));
    EXPECT_TRUE (module.XisControlCompatible (&twoValues.control)) << "0..1";
    ASSERT_TRUE (module.XsetRangeFromControl (&twoValues.control));
    EXPECT_EQ (module.getUIMaximum(), 1.0);
    EXPECT_EQ (module.getUIMinimum(), 0.0);
    EXPECT_EQ (module.getDSPMaximum(), 1);
    EXPECT_EQ (module.getDSPMinimum(), 0);
}
