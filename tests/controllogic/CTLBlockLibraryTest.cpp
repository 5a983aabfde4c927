/*
 * Compares the shipped control-block definitions with two hand-written tables, one row per block
 * and one per parameter. The first test loads the definitions step by step and checks the set of
 * identifiers and a silent log; the others hold a scoped load and look definitions up by
 * identifier. Counts, labels, ranges, defaults and value texts are compared in loops over the
 * tables, so a changed definition needs its row changed too. Two values too large for the tables,
 * the terminate-byte texts and the script template, have tests of their own.
 */
#include "foundation/XHexAndVariant.h"
#include "foundation/XLog.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDefinitionLibraryManager.h"
#include "model/XTypeIdentifiers.h"

#include "XLogCapture.h"
#include "XScopedShippedDefinitions.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using Manager = XDefinitionLibraryManager;

    // Number of connection points for one combination of group, signal type and direction. Types
    // are 17 for logic, 18 for numeric and 19 for binary; direction is 0 for in and 1 for out. A
    // combination without a row is expected to have no points. AND, for example, has { 1, 17, 0, 1
    // }, one logic input in group 1, and { 2, 17, 1, 1 }, one logic output in group 2.
    struct IOCount  { int group, type, direction, count; };
    // The text of one point, with the index counted from 0 inside its group, type and direction.
    // Points without a row are expected to return an empty label, so a label added to a definition
    // fails the test until it is listed here.
    struct IOLabel  { int group, type, direction, index; const char* text; };
    // The channel counts a user may pick, both ends included. { 2, 64 } stands for the 63 numbers
    // from 2 to 64, { 1, 1 } for a single choice and { 0, 0 } for no choices at all; choices()
    // turns the pair into the list that is compared.
    struct Choices  { int first, last; };

    // The expected data of one block. The rows are filled by position, so a new field belongs at
    // the same place in each row, and two neighbouring fields of the same type can be swapped
    // without the compiler noticing.
    struct Block
    {
        // Keys the definition, the row in XTypeIdentifiers and the block's parameter rows, so all
        // three have to agree on it.
        int id;
        const char* name;
        // Checked against the type identifier row and not against the definition, as is
        // canvasTypeID.
        const char* className;
        const char* description;
        const char* category;
        // Neither unique nor in step with the identifiers: two of the hidden IO blocks share 100,
        // and 800314 with 1312 sorts before 800312 with 1313.
        int displayOrder;
        // Stated for each block because the points do not imply them. The logic timer has no
        // inputs and still is not a signal source, while the feedback blocks are source and output
        // at once.
        bool signalSource, signalOutput;
        int canvasTypeID;
        std::vector<IOCount> counts;
        std::vector<IOLabel> labels;
        Choices inputs, outputs;
    };

    // The expected data of one parameter, identified by block and id together. Ids may have gaps:
    // the flip-flop has 0, 1, 2 and 4, the feedback and storage blocks 0 and 2.
    struct Parameter
    {
        int block, id;
        const char* name;
        // The value type also decides how defaultText is read. In these rows 1 is used for states,
        // 2 for numbers, 3 for text such as an IP address, 4 for byte streams and 0 for settings
        // with a range of whole numbers. The range and step carry information for type 0; the rows
        // of other types hold 0, 1 and 1 throughout.
        int valueType, minimum, maximum, step;
        const char* defaultText;    // null: the script template
        const char* unit;
        // Precision goes with the unit: 3 in the rows measured in seconds, 1 in the percentage
        // rows and 0 in the rest.
        int precision, moduleType, policy;
        // The text at position i belongs to value i, so a list has to start at value 0 and leave
        // no gaps: an operator with the range 0 to 5 has six texts. An empty list means that the
        // parameter has no value map, with the terminate byte as the one exception.
        std::vector<const char*> texts;
    };

    // Canvas kinds: 500004 module, 500005 IO module, 500006 feedback.
    const std::vector<Block>& blocks()
    {
        // Built once, on the first call, and shared by the tests from then on. The order of the
        // rows does not affect a result, since the identifiers are sorted before they are
        // compared. Adding or removing a row does: the first test also checks the number of rows.
        static const std::vector<Block> table {
        { 800000, "LIN____C", "XCTLLogicIOModuleComponent", "Logic Input/Output", "HIDDEN", 100, false, false, 500005,
          { { 1, 17, 0, 1 }, { 1, 17, 1, 1 } },
          { { 1, 17, 0, 0, "Control" }, { 1, 17, 1, 0, "Read" } },
          { 1, 1 }, { 0, 0 } },
        { 800001, "NIN____C", "XCTLNumericIOModuleComponent", "Numeric Input/Output", "HIDDEN", 101, false, false, 500005,
          { { 1, 18, 0, 1 }, { 1, 18, 1, 1 } },
          { { 1, 18, 0, 0, "Control" }, { 1, 18, 1, 0, "Read" } },
          { 1, 1 }, { 0, 0 } },
        { 800002, "BTCPIN_C", "XCTLBTCPIN_CComponent", "TCP Server (Binary Input)", "CTL_NETWORKIO", 104, false, false, 500004,
          { { 1, 19, 0, 1 }, { 1, 19, 1, 1 } },
          { { 1, 19, 0, 0, "Tx" }, { 1, 19, 1, 0, "Rx" } },
          { 1, 1 }, { 0, 0 } },
        { 800003, "BUDPIN_C", "XCTLBUDPIN_CComponent", "UDP Server (Binary Input)", "CTL_NETWORKIO", 105, true, false, 500004,
          { { 1, 19, 0, 0 }, { 1, 19, 1, 1 } },
          {  },
          { 1, 1 }, { 0, 0 } },
        { 800004, "BTCPOUTC", "XCTLBTCPOUTCComponent", "TCP Client Connection (Input/Output)", "CTL_NETWORKIO", 124, false, false, 500004,
          { { 0, 19, 0, 1 }, { 0, 19, 1, 1 }, { 1, 17, 1, 2 } },
          { { 0, 19, 0, 0, "Tx" }, { 0, 19, 1, 0, "Rx" }, { 1, 17, 1, 0, "Connecting" }, { 1, 17, 1, 1, "Connected" } },
          { 1, 1 }, { 0, 0 } },
        { 800005, "BUDPOUTC", "XCTLBUDPOUTCComponent", "UDP Client (Binary Output)", "CTL_NETWORKIO", 125, false, true, 500004,
          { { 1, 19, 0, 1 }, { 1, 19, 1, 0 } },
          {  },
          { 1, 1 }, { 0, 0 } },
        { 800006, "BIN____C", "XCTLBinaryIOModuleComponent", "Binary Input/Output", "HIDDEN", 100, false, false, 500005,
          { { 1, 19, 0, 1 }, { 1, 19, 1, 1 } },
          { { 1, 19, 0, 0, "Control" }, { 1, 19, 1, 0, "Read" } },
          { 1, 1 }, { 0, 0 } },
        { 800100, "AND____C", "XCTLAND____CComponent", "Logic AND", "CTL_LOGICS", 1000, false, false, 500004,
          { { 1, 17, 0, 1 }, { 2, 17, 1, 1 } },
          {  },
          { 2, 64 }, { 1, 1 } },
        { 800101, "OR_____C", "XCTLOR_____CComponent", "Logic OR", "CTL_LOGICS", 1001, false, false, 500004,
          { { 1, 17, 0, 1 }, { 2, 17, 1, 1 } },
          {  },
          { 2, 64 }, { 1, 1 } },
        { 800102, "NOT____C", "XCTLNOT____CComponent", "Logic NOT", "CTL_LOGICS", 1002, false, false, 500004,
          { { 1, 17, 0, 1 }, { 1, 17, 1, 1 } },
          {  },
          { 1, 64 }, { 1, 1 } },
        { 800103, "XOR____C", "XCTLXOR____CComponent", "Logic Exclusive OR", "CTL_LOGICS", 1003, false, false, 500004,
          { { 1, 17, 0, 1 }, { 2, 17, 1, 1 } },
          {  },
          { 2, 64 }, { 1, 1 } },
        { 800104, "LDELAY_C", "XCTLLDELAY_CComponent", "Logic Delay", "CTL_LOGICS", 1004, false, false, 500004,
          { { 1, 17, 0, 1 }, { 1, 17, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800105, "LTIMER_C", "XCTLLTIMER_CComponent", "Logic Timer", "CTL_LOGICS", 1005, false, false, 500004,
          { { 1, 17, 1, 1 } },
          { { 1, 17, 1, 0, "Timer Out" } },
          { 1, 1 }, { 0, 0 } },
        { 800106, "LTRIG__C", "XCTLLTRIG__CComponent", "Logic Trigger Queue", "CTL_LOGICS", 1006, false, false, 500004,
          { { 1, 17, 0, 1 }, { 2, 17, 1, 1 } },
          {  },
          { 1, 64 }, { 1, 1 } },
        { 800107, "LFLICK_C", "XCTLLFLICK_CComponent", "Logic Flickering Filter", "CTL_LOGICS", 1007, false, false, 500004,
          { { 1, 17, 0, 1 }, { 1, 17, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800108, "LFLIPF_C", "XCTLLFLIPF_CComponent", "Logic SR-FlipFlop (Persistent)", "CTL_LOGICS", 1008, false, false, 500004,
          { { 1, 17, 0, 3 }, { 1, 17, 1, 1 } },
          { { 1, 17, 0, 0, "Set" }, { 1, 17, 0, 1, "Reset" }, { 1, 17, 0, 2, "Trigger" } },
          { 1, 1 }, { 0, 0 } },
        { 800300, "NCONST_C", "XCTLNCONST_CComponent", "Numeric Constant", "CTL_NUMERICS", 1300, true, false, 500004,
          { { 1, 18, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800301, "NRCONV_C", "XCTLNRCONV_CComponent", "Numeric Value Range Convertor", "CTL_NUMERICS", 1301, false, false, 500004,
          { { 1, 18, 0, 1 }, { 1, 18, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800302, "NIF____C", "XCTLNIF____CComponent", "Numeric Value If Statement", "CTL_NUMERICS", 1302, false, false, 500004,
          { { 0, 18, 0, 1 }, { 0, 18, 1, 1 }, { 1, 17, 1, 1 } },
          { { 0, 18, 0, 0, "In Value" }, { 0, 18, 1, 0, "Condition #" } },
          { 1, 64 }, { 0, 0 } },
        { 800303, "NDELAY_C", "XCTLNDELAY_CComponent", "Numeric Value Delay", "CTL_NUMERICS", 1303, false, false, 500004,
          { { 1, 18, 0, 1 }, { 1, 18, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800304, "NADD___C", "XCTLNADD___CComponent", "Numeric Value Add", "CTL_NUMERICS", 1304, false, false, 500004,
          { { 0, 18, 1, 1 }, { 1, 18, 0, 1 } },
          { { 0, 18, 1, 0, "Result" }, { 1, 18, 0, 0, "Value" } },
          { 1, 64 }, { 0, 0 } },
        { 800305, "NSUB___C", "XCTLNSUB___CComponent", "Numeric Value Subtract", "CTL_NUMERICS", 1305, false, false, 500004,
          { { 0, 18, 0, 1 }, { 0, 18, 1, 1 }, { 1, 18, 0, 1 } },
          { { 0, 18, 0, 0, "Value" }, { 0, 18, 1, 0, "Result" }, { 1, 18, 0, 0, "Subtract" } },
          { 1, 64 }, { 0, 0 } },
        { 800306, "NMULT__C", "XCTLNMULT__CComponent", "Numeric Value Multiply", "CTL_NUMERICS", 1306, false, false, 500004,
          { { 0, 18, 1, 1 }, { 1, 18, 0, 1 } },
          { { 0, 18, 1, 0, "Result" }, { 1, 18, 0, 0, "Value" } },
          { 1, 64 }, { 0, 0 } },
        { 800307, "NDIV___C", "XCTLNDIV___CComponent", "Numeric Value Division", "CTL_NUMERICS", 1307, false, false, 500004,
          { { 0, 18, 0, 1 }, { 0, 18, 1, 2 }, { 1, 18, 0, 1 } },
          { { 0, 18, 0, 0, "Dividend" }, { 0, 18, 1, 0, "Result" }, { 0, 18, 1, 1, "Remainder" }, { 1, 18, 0, 0, "Divisor" } },
          { 1, 64 }, { 0, 0 } },
        { 800309, "NINC___C", "XCTLNINC___CComponent", "Numeric Value Increment / Decrement", "CTL_NUMERICS", 1309, false, false, 500004,
          { { 0, 17, 0, 3 }, { 0, 18, 1, 1 } },
          { { 0, 17, 0, 0, "Reset" }, { 0, 17, 0, 1, "Inc" }, { 0, 17, 0, 2, "Dec" }, { 0, 18, 1, 0, "Output" } },
          { 1, 1 }, { 0, 0 } },
        { 800311, "NBUFFERC", "XCTLNBUFFERCComponent", "Numeric Value Holder", "CTL_NUMERICS", 1311, false, false, 500004,
          { { 0, 17, 0, 1 }, { 1, 18, 0, 1 }, { 1, 18, 1, 1 } },
          { { 0, 17, 0, 0, "Enable Output" } },
          { 1, 64 }, { 0, 0 } },
        { 800312, "NINSEL_C", "XCTLNINSEL_CComponent", "Numeric Value Input Selector", "CTL_NUMERICS", 1313, false, false, 500004,
          { { 0, 18, 0, 1 }, { 0, 18, 1, 1 }, { 1, 18, 0, 1 } },
          { { 0, 18, 0, 0, "Select Input" }, { 0, 18, 1, 0, "Output" } },
          { 1, 64 }, { 0, 0 } },
        { 800313, "NOUTSELC", "XCTLNOUTSELCComponent", "Numeric Value Output Selector", "CTL_NUMERICS", 1314, false, false, 500004,
          { { 0, 18, 0, 2 }, { 1, 18, 1, 1 } },
          { { 0, 18, 0, 0, "Select Output" }, { 0, 18, 0, 1, "Input" } },
          { 1, 64 }, { 0, 0 } },
        { 800314, "NQUEUE_C", "XCTLNQUEUE_CComponent", "Numeric Value Queue", "CTL_NUMERICS", 1312, false, false, 500004,
          { { 0, 18, 1, 1 }, { 1, 18, 0, 1 } },
          { { 0, 18, 1, 0, "Output" }, { 1, 18, 0, 0, "Input" } },
          { 1, 64 }, { 0, 0 } },
        { 800400, "BCONST_C", "XCTLBCONST_CComponent", "Binary Data Constant", "CTL_BINARYS", 1400, true, false, 500004,
          { { 1, 19, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800401, "BEXTRA_C", "XCTLBEXTRA_CComponent", "Binary Data Extractor (Fixed Length)", "CTL_BINARYS", 1401, false, false, 500004,
          { { 0, 19, 0, 1 }, { 1, 19, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800402, "BCOMB__C", "XCTLBCOMB__CComponent", "Binary Data Combiner", "CTL_BINARYS", 1403, false, false, 500004,
          { { 1, 19, 0, 1 }, { 0, 19, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800403, "BIF____C", "XCTLBIF____CComponent", "Binary Data If Statement", "CTL_BINARYS", 1404, false, false, 500004,
          { { 0, 19, 0, 1 }, { 0, 18, 1, 1 }, { 1, 17, 1, 1 } },
          { { 0, 19, 0, 0, "In Data" }, { 0, 18, 1, 0, "Condition #" } },
          { 1, 64 }, { 0, 0 } },
        { 800404, "BDELAY_C", "XCTLBDELAY_CComponent", "Binary Data Delay", "CTL_BINARYS", 1405, false, false, 500004,
          { { 1, 19, 0, 1 }, { 1, 19, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800405, "BBUFFERC", "XCTLBBUFFERCComponent", "Binary Data Holder", "CTL_BINARYS", 1406, false, false, 500004,
          { { 0, 17, 0, 1 }, { 1, 19, 0, 1 }, { 1, 19, 1, 1 } },
          { { 0, 17, 0, 0, "Enable Output" } },
          { 1, 64 }, { 0, 0 } },
        { 800406, "BINSEL_C", "XCTLBINSEL_CComponent", "Binary Data Input Selector", "CTL_BINARYS", 1408, false, false, 500004,
          { { 0, 18, 0, 1 }, { 0, 19, 1, 1 }, { 1, 19, 0, 1 } },
          { { 0, 18, 0, 0, "Select Input" }, { 0, 19, 1, 0, "Output" } },
          { 1, 64 }, { 0, 0 } },
        { 800407, "BOUTSELC", "XCTLBOUTSELCComponent", "Binary Data Output Selector", "CTL_BINARYS", 1409, false, false, 500004,
          { { 0, 18, 0, 1 }, { 0, 19, 0, 1 }, { 1, 19, 1, 1 } },
          { { 0, 18, 0, 0, "Select Output" }, { 0, 19, 0, 0, "Input" } },
          { 1, 64 }, { 0, 0 } },
        { 800408, "BEXVAR_C", "XCTLBEXVAR_CComponent", "Binary Data Extractor (Variable Length)", "CTL_BINARYS", 1402, false, false, 500004,
          { { 0, 19, 0, 1 }, { 1, 19, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800409, "BQUEUE_C", "XCTLBQUEUE_CComponent", "Binary Data Queue", "CTL_BINARYS", 1407, false, false, 500004,
          { { 0, 19, 1, 1 }, { 1, 19, 0, 1 } },
          { { 0, 19, 1, 0, "Output" }, { 1, 19, 0, 0, "Input" } },
          { 1, 64 }, { 0, 0 } },
        { 800501, "LTON___C", "XCTLLTON___CComponent", "Logic to Numeric Value Convertor", "CTL_CONVERTORS", 1501, false, false, 500004,
          { { 1, 17, 0, 1 }, { 1, 18, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800502, "LTOB___C", "XCTLLTOB___CComponent", "Logic to Binary Data Convertor", "CTL_CONVERTORS", 1502, false, false, 500004,
          { { 1, 17, 0, 1 }, { 1, 19, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800503, "NTOL___C", "XCTLNTOL___CComponent", "Numeric Value to Logic Convertor", "CTL_CONVERTORS", 1505, false, false, 500004,
          { { 1, 18, 0, 1 }, { 1, 17, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800504, "NTOB___C", "XCTLNTOB___CComponent", "Numeric Value to Binary Data Convertor", "CTL_CONVERTORS", 1507, false, false, 500004,
          { { 1, 18, 0, 1 }, { 1, 19, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800505, "NTOBS__C", "XCTLNTOBS__CComponent", "Numeric Value to Binary String Convertor", "CTL_CONVERTORS", 1508, false, false, 500004,
          { { 1, 18, 0, 1 }, { 1, 19, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800506, "BTOL___C", "XCTLBTOL___CComponent", "Binary Data to Logic Convertor", "CTL_CONVERTORS", 1509, false, false, 500004,
          { { 1, 19, 0, 1 }, { 1, 17, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800507, "BTON___C", "XCTLBTON___CComponent", "Binary to Numeric Value Convertor", "CTL_CONVERTORS", 1510, false, false, 500004,
          { { 1, 19, 0, 1 }, { 1, 18, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800508, "BSTON__C", "XCTLBSTON__CComponent", "Binary String to Numeric Value Convertor", "CTL_CONVERTORS", 1511, false, false, 500004,
          { { 1, 19, 0, 1 }, { 1, 18, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800600, "LFB____C", "XCTLLFB____CComponent", "Logic Data Feedback", "CTL_FEEDBACK", 1600, true, true, 500006,
          { { 1, 17, 0, 1 }, { 1, 17, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800601, "NFB____C", "XCTLNFB____CComponent", "Numeric Data Feedback", "CTL_FEEDBACK", 1602, true, true, 500006,
          { { 1, 18, 0, 1 }, { 1, 18, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800602, "BFB____C", "XCTLBFB____CComponent", "Binary Data Feedback", "CTL_FEEDBACK", 1604, true, true, 500006,
          { { 1, 19, 0, 1 }, { 1, 19, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800603, "LSTORE_C", "XCTLLSTORE_CComponent", "Logic Data Persistent Storage", "CTL_FEEDBACK", 1601, false, false, 500004,
          { { 1, 17, 0, 1 }, { 1, 17, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800604, "NSTORE_C", "XCTLNSTORE_CComponent", "Numeric Data Persistent Storage", "CTL_FEEDBACK", 1603, false, false, 500004,
          { { 1, 18, 0, 1 }, { 1, 18, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800605, "BSTORE_C", "XCTLBSTORE_CComponent", "Binary Data Persistent Storage", "CTL_FEEDBACK", 1605, false, false, 500004,
          { { 1, 19, 0, 1 }, { 1, 19, 1, 1 } },
          {  },
          { 1, 64 }, { 0, 0 } },
        { 800700, "UIBTN__C", "XCTLUIBTN__CComponent", "Toggle ON/OFF Button", "CTL_UI", 1702, false, false, 500004,
          { { 1, 17, 0, 1 }, { 1, 17, 1, 1 } },
          {  },
          { 1, 1 }, { 0, 0 } },
        { 800701, "UISLID_C", "XCTLUISLID_CComponent", "Slider", "CTL_UI", 1704, false, false, 500004,
          { { 1, 18, 0, 1 }, { 1, 18, 1, 1 } },
          {  },
          { 1, 1 }, { 0, 0 } },
        { 800702, "UIMBTN_C", "XCTLUIMBTN_CComponent", "Momentary ON/OFF Button", "CTL_UI", 1700, false, false, 500004,
          { { 1, 17, 1, 1 } },
          {  },
          { 1, 1 }, { 0, 0 } },
        { 800703, "UIRBTN_C", "XCTLUIRBTN_CComponent", "Radio Button", "CTL_UI", 1703, false, false, 500004,
          { { 1, 18, 0, 1 }, { 1, 18, 1, 1 } },
          {  },
          { 1, 1 }, { 0, 0 } },
        { 800800, "ULUA___C", "XCTLULUA___CComponent", "Lua Script", "CTL_SCRIPT", 1800, false, false, 500004,
          {  },
          {  },
          { 0, 0 }, { 0, 0 } },
        };

        // The table is static, so the returned reference stays valid for the whole run, and the
        // loops can walk it without a copy.
        return table;
    }

    // Policies: 1 MODULE, 2 CHANNEL.
    const std::vector<Parameter>& parameters()
    {
        // The rows of one block have to stand in the order in which the definition lists its
        // parameters, because the ids are collected from top to bottom and compared as a sequence.
        // Exchanging two rows of a block would fail the test even with correct values.
        static const std::vector<Parameter> table {
        { 800000, 0, "State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800001, 0, "Numeric Value", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800002, 0, "Tx Byte Stream Value", 4, 0, 1, 1, "", "", 0, 9, 1, {  } },
        { 800002, 1, "Rx Byte Stream Value", 4, 0, 1, 1, "", "", 0, 9, 1, {  } },
        { 800002, 2, "TCP Port", 0, 1024, 49151, 1, "0", "", 0, 0, 1, {  } },
        { 800002, 3, "Tx Dest.", 0, 0, 1, 1, "0", "", 0, 0, 1, { "To all connected client", "To last received client" } },
        { 800002, 4, "Connection Timeout", 0, 0, 3, 1, "0", "", 0, 0, 1, { "10 sec", "1 min", "5 min", "Never" } },
        { 800003, 0, "Byte Stream Value", 4, 0, 1, 1, "", "", 0, 9, 1, {  } },
        { 800003, 1, "UDP Port", 2, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800004, 0, "Tx Stream Value", 4, 0, 1, 1, "", "", 0, 9, 1, {  } },
        { 800004, 1, "Rx Stream Value", 4, 0, 1, 1, "", "", 0, 9, 1, {  } },
        { 800004, 2, "Connecting", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800004, 3, "Connected", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800004, 4, "IP Address", 3, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800004, 5, "TCP Port", 2, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800004, 6, "Keep Connected", 1, 0, 1, 1, "1", "", 0, 0, 1, { "Disconnect when idle", "Keep Connected" } },
        { 800005, 0, "Byte Stream Value", 4, 0, 1, 1, "", "", 0, 9, 1, {  } },
        { 800005, 1, "IP Address", 3, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800005, 2, "UDP Remote Port", 2, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800005, 3, "UDP Local Port", 2, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800006, 0, "Byte Stream", 4, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800100, 0, "In State", 1, 0, 1, 1, "0", "", 0, 9, 2, {  } },
        { 800100, 1, "Out State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800101, 0, "In State", 1, 0, 1, 1, "0", "", 0, 9, 2, {  } },
        { 800101, 1, "Out State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800102, 0, "In State", 1, 0, 1, 1, "0", "", 0, 9, 2, {  } },
        { 800102, 1, "Out State", 1, 0, 1, 1, "0", "", 0, 9, 2, {  } },
        { 800103, 0, "In State", 1, 0, 1, 1, "0", "", 0, 9, 2, {  } },
        { 800103, 1, "Out State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800104, 0, "In State", 1, 0, 1, 1, "0", "", 0, 9, 2, {  } },
        { 800104, 1, "Out State", 1, 0, 1, 1, "0", "", 0, 9, 2, {  } },
        { 800104, 2, "On Time", 0, 200, 600000, 200, "200", "s", 3, 0, 1, {  } },
        { 800104, 3, "Off Time", 0, 200, 600000, 200, "200", "s", 3, 0, 1, {  } },
        { 800105, 0, "Out State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800105, 1, "Start Timer", 1, 0, 1, 1, "0", "", 0, 0, 1, {  } },
        { 800105, 2, "Trigger Time", 0, 200, 600000, 200, "200", "s", 3, 0, 1, {  } },
        { 800106, 0, "In State", 1, 0, 1, 1, "0", "", 0, 9, 2, {  } },
        { 800106, 1, "Out State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800106, 2, "Pulse Width", 0, 200, 60000, 200, "200", "s", 3, 0, 1, {  } },
        { 800107, 0, "In State", 1, 0, 1, 1, "0", "", 0, 9, 2, {  } },
        { 800107, 1, "Out State", 1, 0, 1, 1, "0", "", 0, 9, 2, {  } },
        { 800107, 2, "Filter Delay Time (s)", 0, 200, 30000, 200, "200", "s", 3, 0, 1, {  } },
        { 800108, 0, "Set State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800108, 1, "Reset State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800108, 2, "Trigger State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800108, 4, "State", 1, 0, 1, 1, "0", "", 0, 5, 1, {  } },
        { 800300, 0, "Numeric Constant Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800301, 0, "In Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800301, 1, "Out Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800301, 2, "Input Range High Value", 2, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800301, 3, "Input Range Low Value", 2, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800301, 4, "Output Range High Value", 2, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800301, 5, "Output Range Low Value", 2, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800302, 0, "In Value", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800302, 1, "Matched Condition #", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800302, 2, "Out State", 1, 0, 1, 1, "0", "", 0, 9, 2, {  } },
        { 800302, 3, "Operator", 0, 0, 5, 1, "0", "", 0, 0, 2, { "Equal", "Not Equal", "Great Than", "Great Than or Equal", "Less Than", "Less Than or Equal" } },
        { 800302, 4, "Constant Value", 2, 0, 1, 1, "0.0", "", 0, 0, 2, {  } },
        { 800303, 0, "In Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800303, 1, "Out Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800303, 2, "Delay", 0, 200, 600000, 200, "200", "s", 3, 0, 1, {  } },
        { 800304, 0, "Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800304, 1, "Result", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800305, 0, "Value", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800305, 1, "Subtract", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800305, 2, "Result", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800306, 0, "Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800306, 1, "Result", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800307, 0, "Dividend", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800307, 1, "Divisor", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800307, 2, "Result", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800307, 3, "Remainder", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800309, 0, "Reset Value State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800309, 1, "Increment State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800309, 2, "Decrement State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800309, 3, "Result", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800309, 4, "Inc Step", 2, 0, 1, 1, "0.0", "", 0, 0, 1, {  } },
        { 800309, 5, "Lower Limit", 2, 0, 1, 1, "0.0", "", 0, 0, 1, {  } },
        { 800309, 6, "Upper Limit", 2, 0, 1, 1, "0.0", "", 0, 0, 1, {  } },
        { 800309, 7, "Init Value", 2, 0, 1, 1, "0.0", "", 0, 0, 1, {  } },
        { 800311, 0, "Enable State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800311, 1, "In Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800311, 2, "Out Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800311, 3, "Trigger Mode", 1, 0, 1, 1, "0", "", 0, 0, 1, { "Rising Edge Trigger", "Level Trigger" } },
        { 800312, 0, "Select Input", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800312, 1, "In Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800312, 2, "Out Value", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800313, 0, "Select Input", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800313, 1, "In Value", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800313, 2, "Out Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800314, 0, "In Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800314, 1, "Out Value", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800400, 0, "Byte Constant Value", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800401, 0, "Input Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 1, {  } },
        { 800401, 1, "Output Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800401, 2, "From Byte", 0, 0, 1024, 1, "0", "", 0, 0, 2, {  } },
        { 800401, 3, "To Byte", 0, 0, 1024, 1, "0", "", 0, 0, 2, {  } },
        { 800402, 0, "Input Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800402, 1, "Output Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 1, {  } },
        { 800403, 0, "Input Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 1, {  } },
        { 800403, 1, "Matched Condition #", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800403, 2, "Out State", 1, 0, 1, 1, "0", "", 0, 9, 2, {  } },
        { 800403, 3, "Byte Constant Value", 4, 0, 1, 1, "", "", 0, 0, 2, {  } },
        { 800404, 0, "Input Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800404, 1, "Output Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800404, 2, "Delay", 0, 200, 600000, 200, "200", "s", 3, 0, 1, {  } },
        { 800405, 0, "Enable State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800405, 1, "Input Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800405, 2, "Output Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800405, 3, "Trigger Mode", 1, 0, 1, 1, "0", "", 0, 0, 1, { "Rising Edge Trigger", "Level Trigger" } },
        { 800406, 0, "Select Input", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800406, 1, "Input Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800406, 2, "Output Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 1, {  } },
        { 800407, 0, "Select Input", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800407, 1, "Input Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 1, {  } },
        { 800407, 2, "Output Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800408, 0, "Input Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 1, {  } },
        { 800408, 1, "Output Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800408, 2, "Fixed/Variable", 1, 0, 1, 1, "0", "", 0, 0, 2, { "Fixed Width", "Variable Length" } },
        { 800408, 3, "Data Width", 0, 1, 100, 1, "1", "", 0, 0, 2, {  } },
        { 800408, 4, "Terminate Byte", 0, 0, 255, 1, "0", "", 0, 0, 2, {  } },
        { 800409, 0, "Input Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800409, 1, "Output Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 1, {  } },
        { 800501, 0, "In State", 1, 0, 1, 1, "0", "", 0, 9, 2, {  } },
        { 800501, 1, "Out Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800501, 2, "On Numeric Value", 2, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800501, 3, "Off Numeric Value", 2, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800502, 0, "In State", 1, 0, 1, 1, "0", "", 0, 9, 2, {  } },
        { 800502, 1, "Output Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800502, 2, "On Byte Data", 4, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800502, 3, "Off Byte Data", 4, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800503, 0, "In Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800503, 1, "Out State", 1, 0, 1, 1, "0", "", 0, 9, 2, {  } },
        { 800503, 2, "Operator", 0, 0, 5, 1, "0", "", 0, 0, 1, { "Equal", "Not Equal", "Great Than", "Great Than or Equal", "Less Than", "Less Than or Equal" } },
        { 800503, 3, "Constant Value", 2, 0, 1, 1, "0.0", "", 0, 0, 1, {  } },
        { 800504, 0, "In Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800504, 1, "Output Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800504, 2, "Input Data Type", 0, 0, 4, 1, "", "", 0, 0, 1, { "8bit integer", "16bit integer", "32 bit integer", "32 bit float", "64bit double" } },
        { 800504, 3, "Output Swap Byte Order", 0, 0, 1, 1, "", "", 0, 0, 1, { "Do Not Swap", "Swap byte Order" } },
        { 800505, 0, "In Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800505, 1, "Output Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800505, 2, "# of Decimal Points", 0, 0, 10, 1, "", "", 0, 0, 1, {  } },
        { 800505, 3, "Output # of Bytes", 0, 0, 20, 1, "", "", 0, 0, 1, { "Variable (value width)", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "20" } },
        { 800505, 4, "Left Justification", 1, 0, 1, 1, "0", "", 0, 0, 1, { "Right Justify", "Left Justify" } },
        { 800506, 0, "Input Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800506, 1, "Out State", 1, 0, 1, 1, "0", "", 0, 9, 2, {  } },
        { 800506, 2, "Byte Constant Value", 4, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800507, 0, "Input Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800507, 1, "Out Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800507, 2, "Input Swap Byte Order", 0, 0, 1, 1, "", "", 0, 0, 1, { "Do Not Swap", "Swap byte Order" } },
        { 800507, 3, "Input Data Type", 0, 0, 4, 1, "", "", 0, 0, 1, { "8bit Integer", "16bit Integer", "32 bitInteger", "32 bit float", "64bit double" } },
        { 800508, 0, "Input Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800508, 1, "Out Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800508, 2, "Input Data Type", 0, 0, 4, 1, "", "", 0, 0, 1, { "8bit Integer", "16bit Integer", "32 bitInteger", "32 bit float", "64bit double" } },
        { 800600, 0, "In State", 1, 0, 1, 1, "0", "", 0, 9, 2, {  } },
        { 800600, 2, "Initial State", 1, 0, 1, 1, "0", "", 0, 0, 2, {  } },
        { 800601, 0, "In Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800601, 2, "Initial Value", 2, 0, 1, 1, "0.0", "", 0, 0, 2, {  } },
        { 800602, 0, "Input Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800602, 2, "Byte Initial Value", 4, 0, 1, 1, "", "", 0, 0, 2, {  } },
        { 800603, 0, "In State", 1, 0, 1, 1, "0", "", 0, 9, 2, {  } },
        { 800603, 2, "Stored State", 1, 0, 1, 1, "0", "", 0, 5, 2, {  } },
        { 800604, 0, "In Value", 2, 0, 1, 1, "0.0", "", 0, 9, 2, {  } },
        { 800604, 2, "Stored Value", 2, 0, 1, 1, "0.0", "", 0, 5, 2, {  } },
        { 800605, 0, "Input Byte Stream", 4, 0, 1, 1, "", "", 0, 9, 2, {  } },
        { 800605, 2, "Stored Value", 4, 0, 1, 1, "", "", 0, 5, 2, {  } },
        { 800700, 0, "In State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800700, 1, "Out State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800700, 2, "Button Type", 0, 0, 1, 1, "0", "", 0, 0, 1, { "Toggle", "Action" } },
        { 800700, 3, "Current State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800700, 4, "Pass through", 1, 0, 1, 1, "0", "", 0, 0, 1, { "Input Pass to Output", "Input update UI only" } },
        { 800701, 0, "In Value", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800701, 1, "Out Value", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800701, 2, "Range High Value", 2, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800701, 3, "Range Low Value", 2, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800701, 4, "Current Value", 0, 0, 1000, 1, "0", "%", 1, 9, 1, {  } },
        { 800701, 5, "Pass through", 1, 0, 1, 1, "0", "", 0, 0, 1, { "Input Pass to Output", "Input update UI only" } },
        { 800702, 0, "Out State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800702, 1, "Current State", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800703, 0, "In Value", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800703, 1, "Out Value", 2, 0, 1, 1, "0.0", "", 0, 9, 1, {  } },
        { 800703, 2, "Range High Value", 2, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800703, 3, "Range Low Value", 2, 0, 1, 1, "", "", 0, 0, 1, {  } },
        { 800703, 4, "Current Value", 0, 0, 1000, 1, "0", "%", 1, 9, 1, {  } },
        { 800703, 5, "Pass through", 1, 0, 1, 1, "0", "", 0, 0, 1, { "Input Pass to Output", "Input update UI only" } },
        { 800800, 0, "Script Body", 3, 0, 1, 1, nullptr, "", 0, 0, 1, {  } },
        { 800800, 1, "Script Error", 1, 0, 1, 1, "0", "", 0, 9, 1, {  } },
        { 800800, 2, "Debug Log", 3, 0, 1, 1, "", "", 0, 9, 1, {  } },
        };

        return table;
    }

    // Finds a definition through the manager's single instance, so definitions have to be loaded
    // first, and the pointer is used just while they stay loaded.
    XDSPModuleDefinition* module (int id)
    {
        // The cast gives null for a definition of another kind. Callers therefore assert on the
        // result before they use it, which turns a wrong identifier into a test failure and not a
        // crash.
        return dynamic_cast<XDSPModuleDefinition*> (Manager::XgetInstance().XgetDefinition (id));
    }

    // Spreads a pair into the list form that the definition returns, so that the two can be
    // compared whole: { 1, 3 } would give 1, 2, 3.
    juce::Array<int> choices (Choices range)
    {
        juce::Array<int> numbers;

        // The test for 0 is what makes { 0, 0 } an empty list; without it the loop would run once
        // and add the number 0.
        for (int n = range.first; n != 0 && n <= range.last; ++n)
            numbers.add (n);

        return numbers;
    }

    // The signal types asked for in every group and direction, whether or not a block declares
    // them. That way points of an unexpected type are found as well.
    constexpr int ioTypes[] = { 17, 18, 19 };
}

//==============================================================================
TEST (CTLBlockLibrary, LoadsFiftyEightBlocksAndTheHardwareTwinWithoutAnErrorLine)
{
    // The log file opens before the sandbox, so that the capture outlives it.
    { XLogCapture opener (1); }
    // Created before the manager is touched, so that the load works with an application folder of
    // the test's own.
    XSettingsSandbox sandbox;
    // Has to be written before the load, because this test accepts no log line from it.
    XScopedShippedDefinitions::writeEmptyCustomProtocolFile (sandbox.getApplicationFolder());
    auto& manager = Manager::XgetInstance();
    // Selects the embedded documents as the source. This has to precede the load, which takes its
    // definitions from the source that is set at that time.
    manager.XsetDocumentSource (XDefinitionDocumentSource::XgetEmbeddedDocuments());

    // The capture starts after the preparations, so just the lines of the load and of the probe
    // below are judged.
    XLogCapture log (1);
    const bool loaded = manager.XloadDefinitionLibraries();
    // The probe shows that the capture works. An empty list alone would also result from a log
    // that records nothing, so the test expects exactly this one line and thereby proves that the
    // load wrote none.
    XUtility::XlogMessageString (XUtility::XlogError, "probe");
    EXPECT_TRUE (loaded);
    EXPECT_EQ (log.getMessages(), juce::StringArray ({ "probe" })) << "no line but the test's own";

    juce::Array<int> expected;

    for (const auto& block : blocks())
        expected.add (block.id);

    // The twin has no row in the table, because its hidden definition is checked separately below;
    // it still has to appear in the list of the library.
    expected.add (850000);
    auto listed = Manager::XgetInstance().XgetLibraryDefinitionList (Manager::XkindCTL);
    // Both lists are sorted, so the comparison covers which identifiers exist and how often, but
    // not the order in which the library returns them.
    listed.sort();
    expected.sort();
    // A fixed number beside the list comparison: if a block vanished from both the definitions and
    // the table, the lists would still match and just this line would fail.
    EXPECT_EQ (blocks().size(), 58u);
    EXPECT_EQ (listed, expected);

    auto* twin = module (850000);
    ASSERT_NE (twin, nullptr);
    EXPECT_EQ (twin->XgetName(), "DRVANLG0");
    EXPECT_TRUE (twin->XisHidden());
    // No group may be in use, so the twin offers no points to connect.
    EXPECT_FALSE (twin->XisGroupUsed (0) || twin->XisGroupUsed (1) || twin->XisGroupUsed (2));
    // The numbering starts at 3, and the sequence is compared as it stands.
    EXPECT_EQ (twin->XgetParameterIDs(), juce::Array<int> ({ 3, 4, 5, 6 }));
    // Undoes the load made by hand above. The tests that follow hold an XScopedShippedDefinitions
    // object instead.
    manager.XreleaseDefinitionLibraries();
}

TEST (CTLBlockLibrary, EveryBlockHasItsAttributesClassAndPoints)
{
    XScopedShippedDefinitions definitions;
    // Ends the test at once when the load failed; otherwise each row would report the same cause
    // again.
    ASSERT_TRUE (definitions.isLoaded());

    for (const auto& block : blocks())
    {
        // Adds the block's name to each failure inside this iteration, since the comparisons
        // themselves show just the values.
        SCOPED_TRACE (block.name);
        auto* definition = module (block.id);
        ASSERT_NE (definition, nullptr);

        EXPECT_EQ (definition->XgetName(), block.name);
        EXPECT_EQ (definition->XgetDescription(), block.description);
        EXPECT_EQ (definition->XgetCategory1(), block.category);
        EXPECT_EQ (definition->XgetDisplayOrder(), block.displayOrder);
        // Image, cursor and drag type are the same for all blocks, so they are written here once
        // and have no field in the table.
        EXPECT_EQ (definition->XgetImage(), "comp_tavrin.png");
        EXPECT_EQ (definition->XgetDragCursor(), "cursor_dsp.cur");
        EXPECT_EQ (definition->XgetDragType(), "TavrinDSPTreeItem");
        EXPECT_EQ (definition->XisSignalSource(), block.signalSource);
        EXPECT_EQ (definition->XisSignalOutput(), block.signalOutput);

        // A second source besides the definition: the type identifier table links the same number
        // to a class and a canvas kind. Both must know the block, as a definition alone does not
        // say which class to create.
        auto* row = XTypeIdentifiers::XfindTypeIdentifier (block.id);
        ASSERT_NE (row, nullptr);
        // Compares the characters. EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ (row->className, block.className);
        EXPECT_EQ (row->guiTypeID, block.canvasTypeID);

        // Visits all 3 * 3 * 2 = 18 combinations, not just those listed, so that a point which the
        // table does not mention shows up as a wrong count.
        for (int group = 0; group < 3; ++group)
        {
            for (auto type : ioTypes)
            {
                for (int direction = 0; direction < 2; ++direction)
                {
                    // Stays 0 when no row matches, which is the expected count of an unlisted
                    // combination. Listing the same combination twice would let the later row win.
                    int count = 0;

                    for (const auto& c : block.counts)
                        if (c.group == group && c.type == type && c.direction == direction)
                            count = c.count;

                    EXPECT_EQ (definition->XgetIOCount (group, type, direction), count)
                        << "G" << group << " T" << type << (direction == 0 ? " IN" : " OUT");

                    // Asks for at least three labels, even where fewer points exist, to make sure
                    // that surplus indices return an empty text. With more than three points the
                    // loop would follow the count.
                    for (int index = 0; index < juce::jmax (count, 3); ++index)
                    {
                        // Remains empty when no row names the point. The AND block has no labels
                        // at all, so its indices 0, 1 and 2 are expected to be blank in every
                        // combination.
                        juce::String label;

                        for (const auto& l : block.labels)
                            if (l.group == group && l.type == type && l.direction == direction && l.index == index)
                                label = l.text;

                        EXPECT_EQ (definition->XgetIOLabel (group, type, direction, index), label)
                            << "G" << group << " T" << type << " point " << index;
                    }
                }
            }
        }

        // AND offers 2 to 64 inputs and exactly one output choice, while the Lua script, with { 0,
        // 0 } for both, must return two empty lists.
        EXPECT_EQ (definition->XgetInputChannelChoices(), choices (block.inputs));
        EXPECT_EQ (definition->XgetOutputChannelChoices(), choices (block.outputs));
    }
}

TEST (CTLBlockLibrary, EveryParameterHasItsTypeRangeDefaultAddressAndTexts)
{
    XScopedShippedDefinitions definitions;
    ASSERT_TRUE (definitions.isLoaded());

    // This first loop is the one that finds parameters which a definition has and the table lacks.
    // The second loop starts from the table and would pass over them.
    for (const auto& block : blocks())
    {
        // Collects the ids of this block in table order. For the flip-flop that gives 0, 1, 2, 4,
        // so the gap is checked too.
        juce::Array<int> expected;

        for (const auto& parameter : parameters())
            if (parameter.block == block.id)
                expected.add (parameter.id);

        auto* definition = module (block.id);
        ASSERT_NE (definition, nullptr) << block.name;
        EXPECT_EQ (definition->XgetParameterIDs(), expected) << block.name << ": the parameters in order";
    }

    for (const auto& p : parameters())
    {
        // The trace names block, parameter id and name, for example "800108 P4 State", because
        // many parameters share a name and a value alone would not identify the row.
        SCOPED_TRACE (juce::String (p.block) + " P" + juce::String (p.id) + " " + p.name);
        auto* definition = module (p.block);
        ASSERT_NE (definition, nullptr);
        // Looked up by the parameter's id, not by its position: the flip-flop's fourth parameter
        // is found with 4. The cast is needed for the duplicate policy and the other properties of
        // the control kind.
        auto* parameter = dynamic_cast<XCTLParameterDefinition*> (definition->xfindParameterDefinitionByIndex (p.id));
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->XgetName(), p.name);
        EXPECT_EQ (parameter->XgetValueType(), p.valueType);
        EXPECT_EQ (parameter->XgetMinimum(), p.minimum);
        EXPECT_EQ (parameter->XgetMaximum(), p.maximum);
        EXPECT_EQ (parameter->XgetStep(), p.step);
        EXPECT_EQ (parameter->XgetUnit(), p.unit);
        // Cast to int so that the comparison and a failure message work with plain numbers,
        // whatever type the getter returns.
        EXPECT_EQ ((int) parameter->XgetPrecision(), p.precision);
        EXPECT_EQ ((int) parameter->XgetModuleType(), p.moduleType);
        EXPECT_EQ (parameter->XgetDuplicatePolicy(), p.policy);
        // Holds for every parameter of the library, so the table has no field for it; the same
        // goes for the next check.
        EXPECT_TRUE (parameter->XisPresettable());
        EXPECT_TRUE (parameter->XisCurrentValueParameter());

        // Null marks the script template, which is too long for a row and is examined in a test of
        // its own.
        if (p.defaultText != nullptr)
        {
            // The default is compared after a round trip. The text of the table is read as the
            // parameter's value type, and both values are then written as text again, so "0.0" in
            // the table matches a stored number however the document spells it.
            juce::var expected;
            XUtility::XstringToVariant (expected, p.valueType, p.defaultText);
            EXPECT_EQ (XUtility::XvariantToString (parameter->XgetDefaultValue(), p.valueType),
                       XUtility::XvariantToString (expected, p.valueType));
        }

        // This parameter has a value map with one text for each byte value. The row leaves its
        // list empty, as 256 texts would swamp the table, and the next test checks them. Without
        // the exception the check below would demand that it has no map.
        const bool terminateByte = p.block == 800408 && p.id == 4;
        EXPECT_EQ (parameter->XisValueMapped(), ! p.texts.empty() || terminateByte);

        // Placed after the check of XisValueMapped, so that rows without texts are still checked
        // for having no map.
        if (p.texts.empty())
            continue;

        // Builds the map that the parameter should return, with the position as the key: "Toggle"
        // becomes 0 and "Action" becomes 1. Comparing whole maps also catches surplus entries and
        // shifted keys, which a look-up of single texts would pass.
        std::map<int, juce::String> texts;

        for (size_t i = 0; i < p.texts.size(); ++i)
            texts.emplace ((int) i, p.texts[i]);

        EXPECT_EQ (parameter->XgetValueMap(), texts);
    }
}

TEST (CTLBlockLibrary, TheTerminateByteShowsEveryByteInHexWithItsPrintableCharacter)
{
    XScopedShippedDefinitions definitions;
    auto* extractor = module (800408);
    ASSERT_NE (extractor, nullptr);
    auto* terminator = extractor->xfindParameterDefinitionByIndex (4);
    ASSERT_NE (terminator, nullptr);
    // Checked first, since the texts below mean something just for a parameter with a value map.
    ASSERT_TRUE (terminator->XisValueMapped());

    // A reference into the definition, so the scoped definitions have to live until the last loop
    // is done.
    const auto& texts = terminator->XgetValueMap();
    // One text for each value of the parameter's range from 0 to 255.
    ASSERT_EQ (texts.size(), 256u);

    // Samples of each form a text can take. Line feed, carriage return and null have a name, and
    // printable characters such as A stand in brackets. The quotes, the ampersand and the round
    // brackets show the hex number alone, as do tab, 127 and 255.
    const std::pair<int, const char*> named[] =
    {
        { 0, "0x00 (null)" }, { 10, "0x0a (<LF>)" }, { 13, "0x0d (<CR>)" }, { 32, "0x20 ( )" }, { 34, "0x22" },
        { 38, "0x26" }, { 39, "0x27" }, { 40, "0x28" }, { 41, "0x29" }, { 60, "0x3c (<)" }, { 62, "0x3e (>)" },
        { 65, "0x41 (A)" }, { 126, "0x7e (~)" }, { 127, "0x7f" }, { 9, "0x09" }, { 255, "0xff" }
    };

    // A value without an entry makes at() throw, which fails the test instead of adding an empty
    // text as the index operator of a map would.
    for (const auto& [value, text] : named)
        EXPECT_EQ (texts.at (value), text) << value;

    // Covers all the values that the samples leave out, but just the hex part: 10 becomes "a", is
    // padded to "0a" and must lead the text as "0x0a". What follows the number is left to the
    // samples above.
    for (const auto& [value, text] : texts)
        EXPECT_TRUE (text.startsWith ("0x" + juce::String::toHexString (value).paddedLeft ('0', 2))) << value;
}

TEST (CTLBlockLibrary, TheScriptTemplateCopiesThreePinsAndReturnsBothTables)
{
    XScopedShippedDefinitions definitions;
    auto* script = module (800800);
    ASSERT_NE (script, nullptr);
    auto* body = script->xfindParameterDefinitionByIndex (0);
    ASSERT_NE (body, nullptr);

    // The template is the default value of parameter 0, the one whose row holds null.
    const auto text = body->XgetDefaultValue().toString();
    // If the line breaks were lost on the way through the document, the script would arrive as a
    // single line. Lua would then read everything after a "--" comment as part of that comment.
    EXPECT_GT (juce::StringArray::fromLines (text).size(), 10) << "line breaks survive the document";
    // The script receives its inputs as the argument of the chunk, which Lua writes as "...", and
    // fills the two locals that are checked next.
    EXPECT_TRUE (text.contains ("local InTable = ..."));
    EXPECT_TRUE (text.contains ("local OutTable = {}"));
    EXPECT_TRUE (text.contains ("local DebugMessage = ''"));

    // Builds the full assignment for each pin, for example OutTable['1_Logic'] =
    // InTable['1_Logic'], so the same key has to stand on both sides. One pin of each signal type
    // is covered.
    for (auto pin : { "1_Logic", "2_Numeric", "3_Binary" })
        EXPECT_TRUE (text.contains (juce::String ("OutTable['") + pin + "'] = InTable['" + pin + "']")) << pin;

    // Trailing white space is removed first, so a final line break in the document does not
    // matter. The order of the two returned values does: the table comes first, then the debug
    // text.
    EXPECT_TRUE (text.trimEnd().endsWith ("return OutTable, DebugMessage;"));
    // Agrees with the block's row, which lists no counts, no labels and no channel choices: the
    // definition itself fixes no points for a script.
    EXPECT_FALSE (script->XisGroupUsed (0) || script->XisGroupUsed (1) || script->XisGroupUsed (2)) << "no IO";
}
